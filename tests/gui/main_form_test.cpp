/*
 * Tests TfrmMainForm against an engine whose program folder holds const.dat and two language
 * files. The caption is built from the language's app name and the version, and message boxes take
 * that caption only while a form exists. A saved list's continue question waits until the form is
 * shown, and an exit request hides the form.
 */
#include "gui/forms/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include "app/engine_wnd.h"
#include "download/saved_list.h"
#include "gui/widgets/download_list_panel.h"
#include "support/recording_message_box_view.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"

namespace tunevale {
namespace {

class MainFormTest : public testing::Test {
 protected:
  // Static so it can run inside settings_'s initializer, writing the files before TSettings is
  // built from the folders it returns.
  static SettingsFolders WriteProgramFiles(const test::TempDir& dir) {
    test::WriteFile(dir.Path("program/const.dat"), "[const]\nApp.Ver=2.5.0.1 beta\nApp.ID=77\n");
    test::WriteFile(dir.Path("program/langs/English.lan"), "[ResString]\nstrAppName=Tunevale\n");
    test::WriteFile(dir.Path("program/langs/German.lan"),
                    "[ResString]\nstrAppName=Tunevale DE\n"
                    "[TfrmMainForm]\nfrmMainForm.Caption=ignored, the handler has the last word\n");
    return {dir.Path("program"), dir.Path("user"), dir.Path("common")};
  }

  test::TempDir dir_;
  TSettings settings_{WriteProgramFiles(dir_)};
  test::RecordingMessageBoxView messages_;
  EventLoop loop_;
  TfrmEngineWnd engine_{settings_, messages_, loop_};
};

TEST_F(MainFormTest, CaptionIsTheLanguagesAppNameTwoBlanksAndTheVersion) {
  TfrmMainForm form(settings_, engine_, loop_);
  EXPECT_EQ(form.objectName(), "TfrmMainForm");
  // The app name from the language, two blanks, then App.Ver from const.dat; WMAppQueryId gives
  // App.ID, 77.
  EXPECT_EQ(form.windowTitle(), "Tunevale  2.5.0.1 beta");
  EXPECT_EQ(form.WMAppQueryId(), 77);

  engine_.SetLanguage("German");
  EXPECT_EQ(form.windowTitle(), "Tunevale DE  2.5.0.1 beta");
}

TEST_F(MainFormTest, MessageBoxesTakeTheCaptionWhileTheWindowExists) {
  {
    TfrmMainForm form(settings_, engine_, loop_);
    engine_.ShowErrorMessage(1014, "");
    ASSERT_EQ(messages_.boxes.size(), 1u);
    EXPECT_EQ(messages_.boxes[0].caption, "Tunevale  2.5.0.1 beta");
    EXPECT_EQ(messages_.boxes[0].text, "ERRORMSG_1014");
  }
  // After the form is destroyed the same call shows no box, so the count stays at one.
  engine_.ShowErrorMessage(1014, "");
  EXPECT_EQ(messages_.boxes.size(), 1u);
}

// Creation asks nothing: the saved list's tasks wait, held, until the shown window asks.
TEST_F(MainFormTest, TheContinueQuestionComesOverTheShownWindow) {
  // One saved task in state KReady is written before the form is built, and the form is built
  // without asking about it.
  test::WriteFile(TfrmEngineWnd::SavedListPath(settings_),
                  SerializeSavedList(
                      {{"http://127.0.0.1:1/a", dir_.Path("a.mtd"), "", {"Title=A"}, KReady, {}}}));
  TfrmMainForm form(settings_, engine_, loop_);
  EXPECT_TRUE(messages_.boxes.empty());
  const TDownloadList& list = engine_.md().DownloadList();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0)->State(), KReady);

  // The recorded message box returns Cancel when the question is asked.
  messages_.answer = {kResultCancel, false};
  form.show();
  QElapsedTimer clock;
  clock.start();
  // Pumps events in 20 ms slices for up to 5 s, because the question comes through the event loop
  // after show rather than inside it.
  while (messages_.boxes.empty() && clock.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].caption, "Tunevale  2.5.0.1 beta");
  EXPECT_TRUE(messages_.boxes[0].showAgainText.has_value());
  EXPECT_EQ(list.Count(), 0) << "Cancel discards";
  const auto* panel = form.findChild<DownloadListPanel*>();
  ASSERT_NE(panel, nullptr);
  // One more pump lets the panel's rows catch up with the emptied queue.
  QApplication::processEvents();
  EXPECT_EQ(panel->ShownRows().rowCount(), 0) << "the list shows what the queue holds";
}

TEST_F(MainFormTest, ExitRequestClosesTheWindow) {
  TfrmMainForm form(settings_, engine_, loop_);
  form.show();
  ASSERT_TRUE(form.isVisible());
  EXPECT_FALSE(form.ExitRequested());
  // This call sets ExitRequested and also hides the shown window.
  form.WMAppExit();
  EXPECT_TRUE(form.ExitRequested());
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace tunevale
