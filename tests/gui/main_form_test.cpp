#include "gui/forms/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "app/engine_wnd.h"
#include "support/recording_message_box_view.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"

namespace tunevale {
namespace {

class MainFormTest : public testing::Test {
 protected:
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
  engine_.ShowErrorMessage(1014, "");
  EXPECT_EQ(messages_.boxes.size(), 1u);
}

TEST_F(MainFormTest, ExitRequestClosesTheWindow) {
  TfrmMainForm form(settings_, engine_, loop_);
  form.show();
  ASSERT_TRUE(form.isVisible());
  EXPECT_FALSE(form.ExitRequested());
  form.WMAppExit();
  EXPECT_TRUE(form.ExitRequested());
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace tunevale
