/*
 * Tests MessageBoxes, which builds a box request from a language key, its %n arguments, a kind and
 * a button set, and hands it to a view. It also keeps a per-identifier "don't show again" answer
 * in the settings. The fixture parses a small ResString section as the current language and takes
 * button and check-box captions from the built-in skin texts. It records every request in view_
 * and sets a main window whose caption becomes the box caption.
 */
#include "i18n/message_boxes.h"

#include <gtest/gtest.h>

#include "config/config_keys.h"
#include "i18n/builtin_texts.h"
#include "i18n/skin_texts.h"
#include "support/recording_message_box_view.h"
#include "support/temp_dir.h"

namespace tunevale {
namespace {

using test::ReadFile;

class MessageBoxesTest : public testing::Test {
 protected:
  MessageBoxesTest()
      : settings_({dir_.Path("program"), dir_.Path("user"), dir_.Path("common")}),
        language_(LangData::Parse("[ResString]\n"
                                  "MSGBOX_ContinueLastTask=Continue the last tasks?\n"
                                  "MSG_FILE=Cannot save %1 in %2 (%%).\n"
                                  "ERRORMSG_1011=Update check failed.%1\n"
                                  "ERRORMSG_7=Cannot open %1.\n"
                                  "ERRORMSG_8=\n"),
                  LangData()),
        skinTexts_(BuiltInSkinTexts()),
        boxes_(settings_, language_, skinTexts_, view_) {
    EXPECT_TRUE(settings_.SelectSettingsScope(false));
    // The caption is compared exactly, double blank included, which shows the window title is used
    // unchanged.
    boxes_.SetMainWindow([] { return std::string("Tunevale  1.0"); });
  }

  // Every call uses the continue-last-task identifier, so its remembered answer carries across
  // calls within one test.
  int AskContinue(int defaultResult = kResultNone) {
    return boxes_.ShowMessageBox("MSGBOX_ContinueLastTask", {}, kShowAgainContinueLastTask,
                                 MessageKind::kConfirmation, MessageButtons::kOkCancel,
                                 defaultResult);
  }

  test::TempDir dir_;
  TSettings settings_;
  MultiLang language_;
  NameValueList skinTexts_;
  test::RecordingMessageBoxView view_;
  MessageBoxes boxes_;
};

TEST_F(MessageBoxesTest, BoxCarriesTheTextCaptionKindAndButtons) {
  view_.answer = {kResultYes, false};
  // Arguments are filled once, in order, so the "%1" inside the first argument stays literal. The
  // text's own "%%" becomes a single "%".
  EXPECT_EQ(boxes_.ShowMessageBox("MSG_FILE", {"it's 100%1.mp3", "/music"}, 0, MessageKind::kError,
                                  MessageButtons::kYesNo, kResultNone),
            kResultYes);
  ASSERT_EQ(view_.boxes.size(), 1u);
  const MessageBoxRequest& box = view_.boxes[0];
  EXPECT_EQ(box.caption, "Tunevale  1.0");
  EXPECT_EQ(box.text, "Cannot save it's 100%1.mp3 in /music (%).");
  EXPECT_EQ(box.kind, MessageKind::kError);
  ASSERT_EQ(box.buttons.size(), 2u);
  EXPECT_EQ(box.buttons[0].result, kResultYes);
  EXPECT_EQ(box.buttons[0].caption, "&Yes");
  EXPECT_EQ(box.buttons[1].result, kResultNo);
  EXPECT_EQ(box.buttons[1].caption, "&No");
  EXPECT_FALSE(box.showAgainText.has_value()) << "identifier 0 never shows the check box";

  // A key the language lacks is shown as itself.
  boxes_.ShowMessageBox("MSGBOX_Unknown", {}, 0, MessageKind::kInformation, MessageButtons::kOk,
                        kResultNone);
  EXPECT_EQ(view_.boxes.back().text, "MSGBOX_Unknown");
  ASSERT_EQ(view_.boxes.back().buttons.size(), 1u);
  EXPECT_EQ(view_.boxes.back().buttons[0].caption, "&OK");
}

TEST_F(MessageBoxesTest, WithoutMainWindowNothingIsShownButARememberedAnswerHolds) {
  boxes_.SetMainWindow({});
  // Without a main window nothing is shown and the result is kResultNone, even with a default
  // result given. Error messages are dropped as well.
  EXPECT_EQ(AskContinue(kResultOk), kResultNone);
  boxes_.ShowErrorMessage(7, "x");
  EXPECT_TRUE(view_.boxes.empty());

  ASSERT_TRUE(settings_.SetShowAgain(kShowAgainContinueLastTask, false));
  ASSERT_TRUE(settings_.SetShowAgainResult(kShowAgainContinueLastTask, kResultCancel));
  // A remembered answer is still returned without a window, because it needs no box.
  EXPECT_EQ(AskContinue(), kResultCancel);
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(MessageBoxesTest, TickedBoxIsRememberedWithItsButtonUntilCleared) {
  // Closed by the program's end with the box ticked: no answer, so nothing is remembered.
  view_.answer = {kResultNone, true};
  EXPECT_EQ(AskContinue(), kResultNone);
  // Not ticked: asked again next time.
  view_.answer = {kResultCancel, false};
  EXPECT_EQ(AskContinue(), kResultCancel);
  EXPECT_EQ(view_.boxes.back().showAgainText, "Don't display this message again");
  EXPECT_EQ(view_.boxes.back().buttons[0].caption, "&OK");
  // The Cancel caption carries no "&", unlike OK, Yes and No.
  EXPECT_EQ(view_.boxes.back().buttons[1].caption, "Cancel");

  view_.answer = {kResultCancel, true};
  // A ticked box with a real answer stores that answer, so the third box is the last one shown.
  EXPECT_EQ(AskContinue(), kResultCancel);
  EXPECT_EQ(view_.boxes.size(), 3u);

  EXPECT_EQ(AskContinue(), kResultCancel);
  // Once the box is suppressed by a remembered answer, a default other than kResultNone is
  // returned in its place.
  EXPECT_EQ(AskContinue(kResultOk), kResultOk) << "a default result wins over the remembered one";
  EXPECT_EQ(view_.boxes.size(), 3u);
  const std::string stored = ReadFile(settings_.SettingsDir() + "Setting.dat");
  // The identifier's entry is written as 0 under [ShowAgain] and as the Cancel result under
  // [ShowAgainModuleResult], with CR LF line ends.
  EXPECT_NE(stored.find("[ShowAgain]\r\n24=0\r\n"), std::string::npos) << stored;
  EXPECT_NE(stored.find("[ShowAgainModuleResult]\r\n24=2\r\n"), std::string::npos) << stored;

  // Another identifier is not affected.
  boxes_.ShowMessageBox("MSG_FILE", {}, kShowAgainCannotCreateDir, MessageKind::kError,
                        MessageButtons::kOk, kResultNone);
  EXPECT_EQ(view_.boxes.size(), 4u);

  // Clearing the remembered answers brings the box back on the next call.
  ASSERT_TRUE(settings_.ClearShowAgain());
  view_.answer = {kResultOk, false};
  EXPECT_EQ(AskContinue(), kResultOk);
  EXPECT_EQ(view_.boxes.size(), 5u);
}

TEST_F(MessageBoxesTest, CheckBoxTakesTheSkinTextOrTheDialogsOwnWording) {
  // A non-empty skin text sets the check-box caption, and an empty one falls back to the wording
  // below, which differs from the built-in skin text.
  skinTexts_.SetValue("MSG_CAP_SHOWFLAG", "Nicht mehr anzeigen");
  AskContinue();
  EXPECT_EQ(view_.boxes.back().showAgainText, "Nicht mehr anzeigen");
  skinTexts_.SetValue("MSG_CAP_SHOWFLAG", "");
  AskContinue();
  EXPECT_EQ(view_.boxes.back().showAgainText, "Do not display this message again");
}

// ShowErrorMessage looks up ERRORMSG_ followed by the code and fills %1 with the argument once; an
// empty argument simply removes the %1. It always shows an error with a single OK button and no
// check box.
TEST_F(MessageBoxesTest, ErrorMessagesFillTheirArgumentOnce) {
  struct Case {
    int code;
    std::string argument;
    std::string text;
  };
  const Case cases[] = {
      {1011, "", "Update check failed."},
      {7, "/music/100%1 %% done.mp3", "Cannot open /music/100%1 %% done.mp3."},
      {8, "the argument alone", "the argument alone"},  // the language's text is empty
      {9, "unused", "ERRORMSG_9"},                      // absent: the key itself
      {7, "MSGBOX_ContinueLastTask", "Cannot open MSGBOX_ContinueLastTask."},
      {8, "MSGBOX_ContinueLastTask", "Continue the last tasks?"},  // a key is looked up again
  };
  for (const Case& c : cases) {
    boxes_.ShowErrorMessage(c.code, c.argument);
    ASSERT_FALSE(view_.boxes.empty());
    const MessageBoxRequest& box = view_.boxes.back();
    EXPECT_EQ(box.text, c.text) << c.code << " " << c.argument;
    EXPECT_EQ(box.kind, MessageKind::kError);
    ASSERT_EQ(box.buttons.size(), 1u);
    EXPECT_EQ(box.buttons[0].result, kResultOk);
    EXPECT_FALSE(box.showAgainText.has_value());
  }
}

}  // namespace
}  // namespace tunevale
