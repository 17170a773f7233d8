#include "forms/main_form_controller.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "config/key_access.h"
#include "i18n/lang_keys.h"
#include "pipeline/temp_folder.h"
#include "support/recording_main_form_views.h"
#include "unit/app/engine_fixture.h"

namespace tunevale {
namespace {

using test::EngineListTest;
using test::ReadFile;
using test::RecordingMainFormViews;
using test::WriteFile;

// The main window's life cycle as every front end runs it.
class MainFormLifeTest : public EngineListTest {
 protected:
  MainFormLifeTest() { views_.form.caption = "Main"; }

  std::string TempFile() { return GetTempDir(settings_) + "song.mp3.mtd"; }

  TSettings settings_{Folders()};
  TfrmEngineWnd engine_{settings_, view_, loop_};
  RecordingMainFormViews views_;
  MainFormController form_{engine_, views_.Views(), loop_};
};

TEST_F(MainFormLifeTest, CreationAppliesTheSettingsEmptiesTheTemporaryFolderAndLoadsTheList) {
  SaveList({Task("a", KFinished)});
  ASSERT_TRUE(Write(settings_, key::MaxTasks, 2));
  ASSERT_TRUE(Write(settings_, key::MaxConversions, 1));
  WriteFile(TempFile(), "left over");
  EXPECT_FALSE(form_.FormCreate());
  EXPECT_EQ(engine_.md().GetMaxTasks(), 2);
  EXPECT_EQ(engine_.Converter().MaxConversions(), 1);
  EXPECT_FALSE(std::filesystem::exists(TempFile()));
  EXPECT_EQ(engine_.md().DownloadList().Count(), 1);

  ASSERT_TRUE(Write(settings_, key::DLVisible, true));
  ASSERT_TRUE(Write(settings_, key::MaxConversions, 0));
  TSettings again(Folders());
  TfrmEngineWnd next(again, view_, loop_);
  RecordingMainFormViews nextViews;
  MainFormController nextForm(next, nextViews.Views(), loop_);
  EXPECT_TRUE(nextForm.FormCreate());
  EXPECT_EQ(next.Converter().MaxConversions(), 0);  // one per processor core
}

TEST_F(MainFormLifeTest, CloseNeedsAnExitRequestAndConfirmsRunningTasks) {
  struct Case {
    const char* what;
    bool exitRequested;
    bool busy;
    int answer;
    bool closes;
    bool asked;
  };
  const Case cases[] = {
      {"closed by the user: hides", false, true, kResultOk, false, false},
      {"exit, nothing running", true, false, kResultCancel, true, false},
      {"exit while busy, OK", true, true, kResultOk, true, true},
      {"exit while busy, Cancel", true, true, kResultCancel, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine_.md().DownloadList().Clear();
    if (c.busy) {
      ASSERT_TRUE(engine_.md().AddTask("http://127.0.0.1:1/a", "/nonexistent/a.mtd", false, 0, ""));
      engine_.md().DownloadList().Items(0)->SetState(KBeforeConnecting);
    }
    ASSERT_EQ(engine_.md().IsBusy(), c.busy);
    WriteFile(TempFile(), "partial download");
    view_.boxes.clear();
    view_.answer = {c.answer, false};
    EXPECT_EQ(form_.FormCloseQuery(c.exitRequested), c.closes);
    ASSERT_EQ(view_.boxes.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(view_.boxes[0].text, engine_.GetLangText(langkey::MSGBOX_TerminateDown));
      EXPECT_EQ(view_.boxes[0].kind, MessageKind::kConfirmation);
      EXPECT_FALSE(view_.boxes[0].showAgainText.has_value());
    }
    // Only an exit confirmed over running tasks empties the temporary folder.
    EXPECT_EQ(std::filesystem::exists(TempFile()), !(c.busy && c.closes));
    EXPECT_EQ(engine_.md().IsBusy(), c.busy);
  }

  // Only failed tasks left: nothing downloads, so the exit asks nothing.
  engine_.md().DownloadList().Clear();
  ASSERT_TRUE(engine_.md().AddTask("http://127.0.0.1:1/a", "/nonexistent/a.mtd", false, 0, ""));
  engine_.md().DownloadList().Items(0)->SetState(KFailed);
  view_.boxes.clear();
  EXPECT_TRUE(form_.FormCloseQuery(true));
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(MainFormLifeTest, DestructionSavesTheListAndTellsWhenItCannot) {
  SaveList({Task("a", KFinished)});
  ASSERT_FALSE(form_.FormCreate());
  ASSERT_TRUE(engine_.md().AddTask("http://127.0.0.1:1/b", "/nonexistent/b.mtd", false, 0, ""));
  form_.FormDestroy();
  EXPECT_EQ(ParseSavedList(ReadFile(CommonDir() + "downloadlist.sav")).size(), 2u);
  EXPECT_TRUE(view_.plainMessages.empty());

  // A folder where the file should go: the save fails, and the user is told where.
  std::filesystem::remove(CommonDir() + "downloadlist.sav");
  std::filesystem::create_directories(CommonDir() + "downloadlist.sav/x");
  form_.FormDestroy();
  ASSERT_EQ(view_.plainMessages.size(), 1u);
  EXPECT_NE(view_.plainMessages[0].second.find(TfrmEngineWnd::SavedListPath(settings_)),
            std::string::npos);
}

}  // namespace
}  // namespace tunevale
