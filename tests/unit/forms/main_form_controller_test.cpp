/*
 * Tests MainFormController over a TfrmEngineWnd engine. FormCreate applies the settings, empties
 * the temporary folder and loads the saved list. FormCloseQuery decides whether an exit goes ahead
 * and asks first when downloads run, SessionEnding closes an open question, and FormDestroy saves
 * the list. The fixtures record message boxes and window views instead of showing them, and one
 * fixture replaces the box view so a test can act while a question is open.
 */
#include "forms/main_form_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

  // Members initialise in declaration order: the engine needs the settings, and the controller
  // needs the engine and the views.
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
  // FormCreate returns false here, where DLVisible is unset, and true once it is written true.
  EXPECT_FALSE(form_.FormCreate());
  EXPECT_EQ(engine_.md().GetMaxTasks(), 2);
  EXPECT_EQ(engine_.Converter().MaxConversions(), 1);
  // The left-over temporary file is deleted on creation.
  EXPECT_FALSE(std::filesystem::exists(TempFile()));
  EXPECT_EQ(engine_.md().DownloadList().Count(), 1);

  ASSERT_TRUE(Write(settings_, key::DLVisible, true));
  ASSERT_TRUE(Write(settings_, key::MaxConversions, 0));
  // A second settings object, engine and form over the same folders behave as the next start.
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
  // Without an exit request the window only hides, whatever runs; an exit closes at once when
  // nothing is busy, and otherwise asks, closing only on OK.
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
      // The task never needs to connect; the state set by hand is what makes the manager busy.
      ASSERT_TRUE(engine_.md().AddTask("http://127.0.0.1:1/a", "/nonexistent/a.mtd", false, 0, ""));
      engine_.md().DownloadList().Items(0)->SetState(KBeforeConnecting);
    }
    ASSERT_EQ(engine_.md().IsBusy(), c.busy);
    WriteFile(TempFile(), "partial download");
    // Reset for each case, so the count of boxes belongs to this case alone.
    view_.boxes.clear();
    view_.answer = {c.answer, false};
    EXPECT_EQ(form_.FormCloseQuery(c.exitRequested), c.closes);
    ASSERT_EQ(view_.boxes.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(view_.boxes[0].text, engine_.GetLangText(langkey::MSGBOX_TerminateDown));
      EXPECT_EQ(view_.boxes[0].kind, MessageKind::kConfirmation);
      // The confirmation offers no option to stop showing it again.
      EXPECT_FALSE(view_.boxes[0].showAgainText.has_value());
    }
    // No exit empties the temporary folder: the next start continues what is in it.
    EXPECT_TRUE(std::filesystem::exists(TempFile()));
    // A cancelled or granted close leaves the tasks as they were.
    EXPECT_EQ(engine_.md().IsBusy(), c.busy);
  }

  // Only failed tasks left: nothing downloads, so the exit asks nothing.
  engine_.md().DownloadList().Clear();
  ASSERT_TRUE(engine_.md().AddTask("http://127.0.0.1:1/a", "/nonexistent/a.mtd", false, 0, ""));
  // A failed task does not count as busy.
  engine_.md().DownloadList().Items(0)->SetState(KFailed);
  view_.boxes.clear();
  EXPECT_TRUE(form_.FormCloseQuery(true));
  EXPECT_TRUE(view_.boxes.empty());
}

// A box that stays open while `whileOpen` runs, as a window's modal box does, and answers
// nothing once something closed it.
class OpenBoxView final : public MessageBoxView {
 public:
  // Records the text, runs whileOpen as the time the box stays open, and answers kResultNone if
  // CloseOpenBoxes ran meanwhile.
  MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request) override {
    shown.push_back(request.text);
    closed_ = false;
    // std::exchange empties whileOpen before calling it, so it runs once, even if it opens another
    // box from within.
    if (whileOpen) std::exchange(whileOpen, {})();
    return {closed_ ? kResultNone : answer, false};
  }
  void ShowPlainMessage(const std::string&, const std::string&) override {}
  void CloseOpenBoxes() override {
    closed_ = true;
    ++closeCalls;
  }

  std::function<void()> whileOpen;
  // The answer is Cancel unless a test sets another.
  int answer = kResultCancel;
  std::vector<std::string> shown;
  int closeCalls = 0;

 private:
  bool closed_ = false;
};

class MainFormExitTest : public EngineListTest {
 protected:
  MainFormExitTest() {
    views_.form.caption = "Main";
    // One downloading task and a partial file make every exit ask first.
    EXPECT_TRUE(engine_.md().AddTask("http://127.0.0.1:1/a", "/nonexistent/a.mtd", false, 0, ""));
    engine_.md().DownloadList().Items(0)->SetState(KDownloading);
    WriteFile(TempFile(), "partial download");
  }
  std::string TempFile() { return GetTempDir(settings_) + "song.mp3.mtd"; }

  TSettings settings_{Folders()};
  OpenBoxView boxes_;
  // The engine shows its boxes through boxes_, so a test can act while a question is open.
  TfrmEngineWnd engine_{settings_, boxes_, loop_};
  RecordingMainFormViews views_;
  MainFormController form_{engine_, views_.Views(), loop_};
};

TEST_F(MainFormExitTest, TheExitQuestionClosesByItselfWhenTheLastDownloadEnds) {
  // The last download ending while the question is open closes it, and the exit goes ahead without
  // an answer.
  boxes_.whileOpen = [&] { engine_.md().DownloadList().Items(0)->SetState(KFinished); };
  EXPECT_TRUE(form_.FormCloseQuery(true));
  EXPECT_EQ(boxes_.shown.size(), 1u);
  EXPECT_GE(boxes_.closeCalls, 1);
}

TEST_F(MainFormExitTest, AskedAgainWhileTheQuestionIsOpenItDoesNotAskTwice) {
  bool again = true;
  // The nested request returns false without a second box, and the outer one then gets the default
  // Cancel.
  boxes_.whileOpen = [&] { again = form_.FormCloseQuery(true); };
  EXPECT_FALSE(form_.FormCloseQuery(true));  // the person's Cancel
  EXPECT_FALSE(again);
  EXPECT_EQ(boxes_.shown.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(TempFile()));
}

TEST_F(MainFormExitTest, TheSessionsEndClosesTheQuestionAndEndsWithoutAsking) {
  // SIGTERM while the question is open: it closes, and the close goes ahead at once.
  boxes_.whileOpen = [&] { form_.SessionEnding(); };
  EXPECT_TRUE(form_.FormCloseQuery(true));
  EXPECT_EQ(boxes_.shown.size(), 1u);
  // The list is kept as it stands: the partial download stays for the next start.
  EXPECT_TRUE(std::filesystem::exists(TempFile()));
  EXPECT_EQ(engine_.md().DownloadList().Count(), 1);
  // And later it is never asked.
  EXPECT_TRUE(form_.FormCloseQuery(true));
  EXPECT_EQ(boxes_.shown.size(), 1u);
}

TEST_F(MainFormLifeTest, DestructionSavesTheListAndTellsWhenItCannot) {
  SaveList({Task("a", KFinished)});
  ASSERT_FALSE(form_.FormCreate());
  ASSERT_TRUE(engine_.md().AddTask("http://127.0.0.1:1/b", "/nonexistent/b.mtd", false, 0, ""));
  form_.FormDestroy();
  // The loaded task and the added one make two entries in the saved list.
  EXPECT_EQ(ParseSavedList(ReadFile(CommonDir() + "downloadlist.sav")).size(), 2u);
  EXPECT_TRUE(view_.plainMessages.empty());

  // A folder where the file should go: the save fails, and the user is told where.
  std::filesystem::remove(CommonDir() + "downloadlist.sav");
  // A directory with content at the file's path makes the save fail.
  std::filesystem::create_directories(CommonDir() + "downloadlist.sav/x");
  form_.FormDestroy();
  ASSERT_EQ(view_.plainMessages.size(), 1u);
  // The message's second part holds the list's path.
  EXPECT_NE(view_.plainMessages[0].second.find(TfrmEngineWnd::SavedListPath(settings_)),
            std::string::npos);
}

}  // namespace
}  // namespace tunevale
