/*
 * Tests MultiLang, which holds a current and a default LangData. It answers text lookups from the
 * current data, then the default, and finally with the key itself. It merges a section's texts
 * into a name-value list, and on Load it replaces the current data and calls ApplyLanguage on each
 * registered target in registration order.
 */
#include "i18n/multi_lang.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "i18n/builtin_texts.h"

namespace tunevale {
namespace {

class RecordingTarget final : public LanguageTarget {
 public:
  // The shared calls vector records the order in which every target is translated.
  RecordingTarget(std::string name, std::vector<std::string>& calls) : name_(name), calls_(calls) {}
  void ApplyLanguage() override {
    calls_.push_back(name_);
    if (onApply) onApply();
  }
  // This hook runs inside ApplyLanguage, so a test can change the target list in the middle of a
  // Load.
  std::function<void()> onApply;

 private:
  std::string name_;
  std::vector<std::string>& calls_;
};

TEST(MultiLang, TextKeysComeFromCurrentThenDefaultDataElseReadAsThemselves) {
  MultiLang language(LangData::Parse("[ResString]\nboth=current\nonlyCurrent=c\n"),
                     LangData::Parse("[ResString]\nboth=default\nonlyDefault=d\n"));
  // The key matches without regard to case and the current data wins over the default.
  EXPECT_EQ(language.GetLangText("BOTH"), "current");
  EXPECT_EQ(language.GetLangText("onlyCurrent"), "c");
  EXPECT_EQ(language.GetLangText("onlyDefault"), "d");
  EXPECT_EQ(language.GetLangText("MSGBOX_Absent"), "MSGBOX_Absent");

  // The built-in data holds window texts only.
  const MultiLang builtIn(BuiltInLangData(), LangData());
  EXPECT_EQ(builtIn.GetLangText("strAppName"), "strAppName");
  EXPECT_EQ(builtIn.FindText("TfrmMainForm", "acExit.Caption"), "&Exit");
  EXPECT_EQ(builtIn.FindText("TfrmMainForm", "btnSearchNow.Caption"), "Search MP3 Now!");
}

TEST(MultiLang, LangStringsLetTheCurrentLanguageWinAndEmptyTextsRemoveNames) {
  const MultiLang language(
      LangData::Parse("[skinres]\nMSG_BTN_OK=&Okay\nMSG_CAP_SHOWFLAG=\n"),
      LangData::Parse("[skinres]\nMSG_BTN_OK=&OK default\nMSG_BTN_NO=&No default\n"));
  NameValueList texts({"MSG_BTN_YES=&Yes", "MSG_CAP_SHOWFLAG=Don't display this message again"});
  // The section name matches without regard to case, and the current language wins over the
  // default. Names found only in the default are appended after the existing lines, and an empty
  // current text removes its name from the list.
  language.GetLangStrings("SKINRES", texts);
  EXPECT_EQ(texts.Lines(), (std::vector<std::string>{"MSG_BTN_YES=&Yes", "MSG_BTN_OK=&Okay",
                                                     "MSG_BTN_NO=&No default"}));
}

TEST(MultiLang, LoadingReplacesTheWholeDataAndTranslatesEveryTargetInOrder) {
  MultiLang language(BuiltInLangData(), LangData());
  std::vector<std::string> calls;
  RecordingTarget engine("engine", calls), mainForm("main", calls), dialog("dialog", calls);
  language.AddTarget(engine);
  language.AddTarget(mainForm);
  language.AddTarget(dialog);
  // A handler that closes another window: that window is not called any more.
  mainForm.onApply = [&] { language.RemoveTarget(dialog); };

  // The dialog was removed by the main window's handler during this Load, so it is never called.
  language.Load(LangData::Parse("[ResString]\nstrAppName=Tunevale\n"));
  EXPECT_EQ(calls, (std::vector<std::string>{"engine", "main"}));
  EXPECT_EQ(language.GetLangText("strAppName"), "Tunevale");
  EXPECT_EQ(language.FindText("TfrmMainForm", "acExit.Caption"), std::nullopt)
      << "the built-in texts are replaced too";

  language.RemoveTarget(engine);
  calls.clear();
  // With the engine removed only the main window is called, and empty data makes strAppName read
  // as its own key again.
  language.Load(LangData());
  EXPECT_EQ(calls, (std::vector<std::string>{"main"}));
  EXPECT_EQ(language.GetLangText("strAppName"), "strAppName");
}

}  // namespace
}  // namespace tunevale
