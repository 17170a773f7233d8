/*
 * Tests DownloadListPanel against a TDownloadList filled from SavedTask values: cell texts, the
 * popup's enabled actions, actions on the selection, sorting and filtering of the shown rows, and
 * the clear buttons. The fixture attaches the panel's model to the engine so that queue changes
 * reach the rows without a refresh. It sets the task limit to zero so no task starts and the
 * states a test sets stay put, and it replaces ShellOpen with a recorder writing to opened_. Rows
 * are addressed by queue index; ShownIndex maps a queue row to where the sorted or filtered view
 * shows it, and ShownRows gives that view's order.
 */
#include "gui/widgets/download_list_panel.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <map>

#include "config/key_access.h"
#include "gui/i18n/language_component.h"
#include "pipeline/task_row.h"
#include "support/recording_message_box_view.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"
#include "util/files.h"

namespace tunevale {
namespace {

// Task n gets its own URL and file name. The comment lines carry the title, length and save path,
// and the state defaults to ready.
SavedTask Task(int n, std::vector<std::string> comment, EDownloadState state = KReady) {
  return {"http://127.0.0.1:9/task" + std::to_string(n),
          "/nonexistent/task" + std::to_string(n),
          "",
          std::move(comment),
          state,
          {true, 2, ""}};
}

// The panel in a window named like the main window, whose language section holds its texts;
// the queue starts nothing, so that rows keep the states a test gives them.
class DownloadListPanelTest : public testing::Test {
 protected:
  DownloadListPanelTest() {
    host_.setObjectName(QStringLiteral("TfrmMainForm"));
    engine_.SetMainWindow([] { return std::string("Tunevale"); });
    engine_.md().SetMaxTasks(0);
    panel_.SetVisibilityHost(&host_);
    // Opening a file or folder only records the path and reports success.
    panel_.TaskActions().ShellOpen = [this](const std::string& path) {
      opened_.push_back(path);
      return true;
    };
    engine_.AttachDownloadListView(panel_.Model());
  }
  // Detaching stops the engine from updating the model of a panel that is being destroyed.
  ~DownloadListPanelTest() override { engine_.DetachDownloadListView(); }

  TDownloadList& List() { return engine_.md().DownloadList(); }
  // Tasks in the given states, titled "Song 0", "Song 1", ...
  void Fill(const std::vector<EDownloadState>& states) {
    std::vector<SavedTask> tasks;
    for (size_t i = 0; i < states.size(); ++i) {
      const std::string title = "Song " + std::to_string(i);
      tasks.push_back(Task(static_cast<int>(i),
                           {"Title=" + title, "Long=61", "SavePath=/music/" + title + ".mp3"}));
    }
    List().AddSavedTasks(tasks);
    // InitState puts each added task straight into the wanted state, and RefreshList then rebuilds
    // the rows.
    for (size_t i = 0; i < states.size(); ++i) List().Items(i)->InitState(states[i]);
    panel_.RefreshList();
  }
  QString Cell(int row, int column) { return panel_.Model().index(row, column).data().toString(); }
  std::vector<QString> Titles() {
    std::vector<QString> titles;
    for (int row = 0; row < panel_.Model().rowCount(); ++row) titles.push_back(Cell(row, 0));
    return titles;
  }
  // Rows by their place in the queue, wherever the list shows them.
  void Select(int row) { panel_.lvDL().setCurrentIndex(panel_.ShownIndex(row)); }
  void SelectRows(std::initializer_list<int> queueRows) {
    QItemSelection rows;
    for (const int row : queueRows) {
      const QModelIndex shown = panel_.ShownIndex(row);
      // Each range runs from column 0 to the status column, so whole rows are selected.
      // ClearAndSelect drops any earlier selection.
      rows.select(shown, shown.siblingAtColumn(DownloadListModel::kStatus));
    }
    panel_.lvDL().selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
  }
  // The titles in the order the list shows them.
  std::vector<QString> ShownTitles() {
    std::vector<QString> titles;
    for (int row = 0; row < panel_.ShownRows().rowCount(); ++row) {
      titles.push_back(panel_.ShownRows().index(row, 0).data().toString());
    }
    return titles;
  }
  // The label that reports the sort order and the filter count.
  QString OrderNote() { return panel_.findChild<QLabel*>("lbListOrder")->text(); }
  bool Visible(const char* button) { return !panel_.findChild<QPushButton*>(button)->isHidden(); }

  test::TempDir dir_;
  TSettings settings_{{TUNEVALE_DATA_DIR, dir_.Path("user"), dir_.Path("common")}};
  test::RecordingMessageBoxView boxes_;
  EventLoop loop_;
  TfrmEngineWnd engine_{settings_, boxes_, loop_};
  QWidget host_;
  DownloadListPanel panel_{engine_, &host_};
  LanguageComponent language_{host_, engine_.Language()};
  std::vector<std::string> opened_;
};

TEST_F(DownloadListPanelTest, RowsShowTitleSavePathLengthAndStatus) {
  struct Case {
    std::string longValue;
    const char* length;
  };
  // Long is in seconds and is shown as minutes:seconds. 61 gives 01:01, and 6000 gives 100:00
  // because minutes are not capped. A missing, negative, non-numeric or overlong value shows
  // 00:00.
  const std::vector<Case> cases = {{"59", "00:59"},
                                   {"61", "01:01"},
                                   {"", "00:00"},
                                   {"6000", "100:00"},
                                   {"-61", "00:00"},
                                   {"abc", "00:00"},
                                   {"99999999999999", "00:00"}};
  std::vector<SavedTask> tasks;
  for (size_t i = 0; i < cases.size(); ++i) {
    std::vector<std::string> comment = {"Title=Song", "SavePath=/music/Song.mp3"};
    if (!cases[i].longValue.empty()) comment.push_back("Long=" + cases[i].longValue);
    // Row 0 is finished and the rest are ready, for the status and image checks below.
    tasks.push_back(Task(static_cast<int>(i), comment, i == 0 ? KFinished : KReady));
  }
  List().AddSavedTasks(tasks);
  panel_.RefreshList();

  ASSERT_EQ(panel_.Model().rowCount(), static_cast<int>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Cell(i, DownloadListModel::kLength), cases[i].length) << cases[i].longValue;
    EXPECT_EQ(Cell(i, DownloadListModel::kTitle), "Song");
    // The file name first; the whole path for the tooltip and a screen reader.
    EXPECT_EQ(Cell(i, DownloadListModel::kSaveLocation), "Song.mp3 \u2014 /music");
    EXPECT_EQ(panel_.Model().index(i, DownloadListModel::kSaveLocation).data(Qt::ToolTipRole),
              "/music/Song.mp3");
  }
  EXPECT_EQ(Cell(0, DownloadListModel::kStatus), "Finished");
  EXPECT_EQ(panel_.Model().RowImage(0), kImageFinished);
  EXPECT_EQ(Cell(1, DownloadListModel::kStatus), "Ready");
  EXPECT_EQ(panel_.Model().RowImage(1), kImageWaiting);
  EXPECT_FALSE(panel_.Model().index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
}

TEST_F(DownloadListPanelTest, LongAndMultiLineTitlesStayOneShortLine) {
  List().AddSavedTasks(
      {Task(0, {"Title=" + std::string(5000, 'x')}), Task(1, {"Title=first\r\nsecond\nthird"})});
  panel_.RefreshList();
  // A 5000-character title is cut to at most 300 characters and keeps its start. Both \r\n and \n
  // become single spaces.
  EXPECT_LE(Cell(0, 0).size(), 300);
  EXPECT_TRUE(Cell(0, 0).startsWith("xxxx"));
  EXPECT_FALSE(Cell(1, 0).contains('\n'));
  EXPECT_TRUE(Cell(1, 0).startsWith("first second"));
}

TEST_F(DownloadListPanelTest, ColumnsAndButtonsCarryTheLanguageTexts) {
  QHeaderView* header = panel_.lvDL().header();
  EXPECT_EQ(header->sectionSize(1), 120);
  EXPECT_EQ(header->sectionSize(2), 60);
  EXPECT_GE(header->sectionSize(3), 60);
  // The status column is at least as wide as the word Downloading in the list's font.
  EXPECT_GE(header->sectionSize(3),
            panel_.lvDL().fontMetrics().horizontalAdvance(QStringLiteral("Downloading")));
  EXPECT_EQ(panel_.Model().headerData(1, Qt::Horizontal, Qt::DisplayRole), "Save Location");
  EXPECT_EQ(panel_.findChild<QPushButton*>("btnClearAll")->text(), "R&emove All");
  EXPECT_EQ(panel_.findChild<QPushButton*>("spSkinButton1")->text(), "Clear &Completed");
  // The second skin button is hidden.
  EXPECT_FALSE(Visible("spSkinButton2"));

  // A change of language retitles the header and the actions, and the Remove All button takes its
  // text from the action.
  engine_.SetLanguage("German");
  EXPECT_NE(panel_.Model().headerData(1, Qt::Horizontal, Qt::DisplayRole), "Save Location");
  EXPECT_NE(panel_.actClearAll->text(), "R&emove All");
  EXPECT_EQ(panel_.findChild<QPushButton*>("btnClearAll")->text(), panel_.actClearAll->text());
}

TEST_F(DownloadListPanelTest, ThePopupsAccessKeysAreUniqueInEveryLanguage) {
  for (const char* language : {"English", "German"}) {
    SCOPED_TRACE(language);
    engine_.SetLanguage(language);
    std::map<QChar, QString> taken;
    // Separators are skipped, since they have no text.
    for (const QAction* action : panel_.findChild<QMenu*>("pmDL")->actions()) {
      if (action->isSeparator()) continue;
      const QString text = action->text();
      // The character after the first & is the access key, compared in lower case because E and e
      // are the same key. A text without & fails at once.
      const qsizetype amp = text.indexOf(QLatin1Char('&'));
      ASSERT_GE(amp, 0) << text.toStdString() << " has no access key";
      const QChar key = text.at(amp + 1).toLower();
      EXPECT_FALSE(taken.contains(key))
          << text.toStdString() << " shares its key with " << taken[key].toStdString();
      taken[key] = text;
    }
  }
}

TEST_F(DownloadListPanelTest, PopupOffersWhatTheSelectedRowAllows) {
  Fill({KFinished, KFailed, KDownloading});
  struct Case {
    int row;
    TaskActionStates states;
  };
  // The fields follow the order of the braces below: open file, open folder, restart, remove, move
  // up, move down. Only the finished row can open its file, and only the failed row can restart.
  const std::vector<Case> cases = {
      {0, {true, true, false, true, true, true}},
      {1, {false, true, true, true, true, true}},
      {2, {false, true, false, true, true, true}},
  };
  for (const Case& c : cases) {
    Select(c.row);
    panel_.pmDLPopup();
    const TaskActionStates shown{
        panel_.actOpenFile->isEnabled(), panel_.actOpenContainingFolder->isEnabled(),
        panel_.actRestart->isEnabled(),  panel_.actRemoveTask->isEnabled(),
        panel_.actMoveUp->isEnabled(),   panel_.actMoveDown->isEnabled()};
    EXPECT_EQ(shown, c.states) << "row " << c.row;
  }
  // With nothing selected the row actions go off, while Remove All stays on.
  panel_.lvDL().clearSelection();
  panel_.pmDLPopup();
  EXPECT_FALSE(panel_.actOpenContainingFolder->isEnabled());
  EXPECT_FALSE(panel_.actRemoveTask->isEnabled());
  EXPECT_TRUE(panel_.actClearAll->isEnabled());
}

TEST_F(DownloadListPanelTest, DoubleClickOpensOnlyWhatThePopupLastAllowed) {
  Fill({KReady, KFinished});
  Select(0);
  // The popup is prepared for the ready row 0, so double-clicking the finished row 1 opens nothing
  // until the popup is prepared again for that row.
  panel_.pmDLPopup();
  Select(1);
  emit panel_.lvDL().doubleClicked(panel_.ShownIndex(1));
  EXPECT_TRUE(opened_.empty());

  panel_.pmDLPopup();
  emit panel_.lvDL().doubleClicked(panel_.ShownIndex(1));
  // The path is Fill's save path for task 1.
  EXPECT_EQ(opened_, std::vector<std::string>{"/music/Song 1.mp3"});

  panel_.actOpenContainingFolder->trigger();
  // The containing folder is the save path up to and including its last slash.
  EXPECT_EQ(opened_.back(), "/music/");
}

TEST_F(DownloadListPanelTest, RemovingARunningTaskAsksFirst) {
  Fill({KDownloading, KBeforeConnecting, KReady});
  // Answering No keeps the task: one box with two buttons, and three tasks remain.
  boxes_.answer = {kResultNo, false};
  Select(0);
  panel_.actRemoveTask->trigger();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].kind, MessageKind::kInformation);
  EXPECT_EQ(boxes_.boxes[0].buttons.size(), 2u);
  EXPECT_EQ(List().Count(), 3);

  boxes_.answer = {kResultYes, false};
  panel_.actRemoveTask->trigger();
  EXPECT_EQ(List().Count(), 2);
  EXPECT_EQ(Titles(), (std::vector<QString>{"Song 1", "Song 2"}));

  // Song 1 was BeforeConnecting and Song 2 Ready. The box count stays at two, so neither removal
  // asks.
  Select(0);
  panel_.actRemoveTask->trigger();
  Select(0);
  panel_.actRemoveTask->trigger();
  EXPECT_EQ(boxes_.boxes.size(), 2u);
  EXPECT_EQ(List().Count(), 0);
  EXPECT_EQ(panel_.Model().rowCount(), 0);
}

// Row i shows task i, for every row, without anyone asking the list to refresh.
std::string RowsAgainstQueue(const DownloadListModel& model, const TDownloadList& list) {
  // Returns "" when the model matches the queue, otherwise a note per difference, so a failed
  // expectation shows which rows are wrong. Only rows present in both are compared.
  std::string mismatches;
  if (model.rowCount() != list.Count()) {
    mismatches +=
        std::to_string(model.rowCount()) + " rows for " + std::to_string(list.Count()) + " tasks; ";
  }
  for (int row = 0; row < std::min(model.rowCount(), list.Count()); ++row) {
    const std::string shown = model.index(row, 0).data().toString().toStdString();
    const std::string title = list.Items(row)->Comment.Value("Title");
    if (shown != title) mismatches += "row " + std::to_string(row) + " shows " + shown + "; ";
  }
  return mismatches;
}

TEST_F(DownloadListPanelTest, EveryRowShowsTheTaskAtItsPlaceAfterEachChangeOfTheQueue) {
  Fill({KFinished, KReady, KReady, KFailed, KReady});
  const DownloadListModel& model = panel_.Model();
  // What the continue question's Cancel does: the saved tasks go, a paused one stays.
  List().DeleteRows({0, 2, 3});
  EXPECT_EQ(RowsAgainstQueue(model, List()), "");
  // Space on the first row now pauses the task it shows, not the one that was there.
  Select(0);
  // The Space action is found among the list's actions by its shortcut and triggered, just as
  // pressing the key would.
  for (QAction* action : panel_.lvDL().actions()) {
    if (action->shortcut() == QKeySequence(Qt::Key_Space)) action->trigger();
  }
  // Row 0 now holds Song 1, which was at queue index 1 before the deletion.
  EXPECT_TRUE(List().Items(0)->Paused);
  EXPECT_EQ(List().Items(0)->Comment.Value("Title"), "Song 1");
  EXPECT_FALSE(List().Items(1)->Paused);

  // A song handed over, a task moved, one removed, the finished ones cleared, all cleared.
  List().AddSavedTasks({Task(7, {"Title=Song 7"})});
  EXPECT_EQ(RowsAgainstQueue(model, List()), "");
  // After the add the queue is Song 1, Song 4, Song 7, and the exchange makes it Song 7, Song 4,
  // Song 1. Song 4 is then finished and Song 7 deleted, and ClearFinished leaves only Song 1.
  List().Exchange(0, 2);
  EXPECT_EQ(RowsAgainstQueue(model, List()), "");
  List().Items(1)->InitState(KFinished);
  List().Delete(0);
  EXPECT_EQ(RowsAgainstQueue(model, List()), "");
  List().ClearFinished();
  EXPECT_EQ(RowsAgainstQueue(model, List()), "");
  ASSERT_EQ(List().Count(), 1);
  // Delete on the row removes the task the row shows.
  Select(0);
  panel_.actRemoveTask->trigger();
  EXPECT_EQ(List().Count(), 0);
  EXPECT_EQ(RowsAgainstQueue(model, List()), "");
  Fill({KReady, KReady});
  List().Clear();
  EXPECT_EQ(RowsAgainstQueue(model, List()), "");
}

TEST_F(DownloadListPanelTest, MovesStopAtTheEndsAndTheMovedTasksStaySelected) {
  Fill({KReady, KFailed, KFinished});
  // Moving the first row up, or the last row down, leaves the order unchanged.
  Select(0);
  panel_.actMoveUp->trigger();
  EXPECT_EQ(Titles(), (std::vector<QString>{"Song 0", "Song 1", "Song 2"}));
  EXPECT_EQ(panel_.SelectedRow(), 0);

  Select(2);
  panel_.actMoveDown->trigger();
  EXPECT_EQ(Titles(), (std::vector<QString>{"Song 0", "Song 1", "Song 2"}));

  Select(1);
  // Song 1 moves up with its Failed status and stays selected at its new row; moving it down
  // brings it back to row 1.
  panel_.actMoveUp->trigger();
  EXPECT_EQ(Titles(), (std::vector<QString>{"Song 1", "Song 0", "Song 2"}));
  // A failed task stays failed through every move.
  EXPECT_EQ(Cell(0, DownloadListModel::kStatus), "Failed");
  EXPECT_EQ(panel_.SelectedRow(), 0);
  panel_.actMoveDown->trigger();
  EXPECT_EQ(Titles(), (std::vector<QString>{"Song 0", "Song 1", "Song 2"}));
  EXPECT_EQ(panel_.SelectedRow(), 1);
}

TEST_F(DownloadListPanelTest, ActionsActOnEverySelectedRow) {
  Fill({KFailed, KReady, KFailed, KFinished, KReady});
  EXPECT_EQ(panel_.lvDL().selectionMode(), QAbstractItemView::ExtendedSelection);
  panel_.lvDL().selectAll();
  EXPECT_EQ(panel_.SelectedRows(), (DownloadListActions::Rows{0, 1, 2, 3, 4}));
  panel_.pmDLPopup();
  EXPECT_TRUE(panel_.actRestart->isEnabled());
  EXPECT_TRUE(panel_.actPauseTask->isEnabled());
  EXPECT_FALSE(panel_.actResumeTask->isEnabled());

  // Failed and finished rows keep their status while ready ones become Paused. NextReadyIndex
  // returns -1 because no task is left to start.
  panel_.actPauseTask->trigger();
  const std::vector<QString> paused = {"Failed", "Paused", "Failed", "Finished", "Paused"};
  for (int row = 0; row < 5; ++row) EXPECT_EQ(Cell(row, DownloadListModel::kStatus), paused[row]);
  EXPECT_EQ(List().NextReadyIndex(), -1);
  panel_.pmDLPopup();
  EXPECT_FALSE(panel_.actPauseTask->isEnabled());
  EXPECT_TRUE(panel_.actResumeTask->isEnabled());

  // Space pauses what can be paused, else resumes.
  QAction* space = nullptr;
  for (QAction* action : panel_.lvDL().actions()) {
    if (action->shortcut() == QKeySequence(Qt::Key_Space)) space = action;
  }
  ASSERT_NE(space, nullptr);
  // All five rows are still selected. None can be paused, so the first press resumes rows 1 and 4,
  // and the second press pauses them again.
  space->trigger();
  EXPECT_EQ(Cell(1, DownloadListModel::kStatus), "Ready");
  EXPECT_EQ(Cell(4, DownloadListModel::kStatus), "Ready");
  space->trigger();
  EXPECT_TRUE(List().Items(4)->Paused);
  panel_.actResumeAll->trigger();
  EXPECT_FALSE(List().Items(4)->Paused);

  // The failed rows 0 and 2 go back to Ready; the finished row 3 stays Finished.
  panel_.actRestart->trigger();
  EXPECT_EQ(Cell(0, DownloadListModel::kStatus), "Ready");
  EXPECT_EQ(Cell(2, DownloadListModel::kStatus), "Ready");
  EXPECT_EQ(Cell(3, DownloadListModel::kStatus), "Finished");

  // All five rows share the folder /music/, which is opened once.
  panel_.actOpenContainingFolder->trigger();
  EXPECT_EQ(opened_, std::vector<std::string>{"/music/"}) << "each folder once";
}

TEST_F(DownloadListPanelTest, RemovingManyAsksOnceAndMovesGoAsABlock) {
  Fill({KDownloading, KReady, KDownloading, KReady, KReady});
  // Two of the three selected rows are downloading, yet a single question covers the whole
  // removal: No keeps all five, and Yes removes all three, with two boxes in all.
  SelectRows({0, 1, 2});
  boxes_.answer = {kResultNo, false};
  panel_.actRemoveTask->trigger();
  EXPECT_EQ(List().Count(), 5);
  boxes_.answer = {kResultYes, false};
  panel_.actRemoveTask->trigger();
  EXPECT_EQ(boxes_.boxes.size(), 2u);
  EXPECT_EQ(Titles(), (std::vector<QString>{"Song 3", "Song 4"}));

  List().Clear();
  Fill({KReady, KReady, KReady, KReady, KReady});
  SelectRows({0, 3, 4});
  panel_.actMoveUp->trigger();
  // The first stays at the top; the block of two moves past the one above it.
  EXPECT_EQ(Titles(), (std::vector<QString>{"Song 0", "Song 1", "Song 3", "Song 4", "Song 2"}));
}

// A click on a header sorts what the list shows, the next click the other way, the third
// back to the queue's order; the queue and its order of work stay as they were, and the
// actions act on the rows where they are shown.
TEST_F(DownloadListPanelTest, SortingChangesWhatIsShownNotTheQueue) {
  const std::vector<std::pair<std::string, std::string>> songs = {
      {"beta", "300"}, {"Alpha", "59"}, {"gamma", "61"}, {"Delta", "1000"}};
  std::vector<SavedTask> tasks;
  for (size_t i = 0; i < songs.size(); ++i) {
    tasks.push_back(Task(static_cast<int>(i), {"Title=" + songs[i].first, "Long=" + songs[i].second,
                                               "SavePath=/music/" + songs[i].first + ".mp3"}));
  }
  List().AddSavedTasks(tasks);
  // beta is ready, Alpha finished, gamma downloading and Delta failed.
  const EDownloadState states[] = {KReady, KFinished, KDownloading, KFailed};
  for (int i = 0; i < 4; ++i) List().Items(i)->InitState(states[i]);
  panel_.RefreshList();
  // The host is shown at a real size, so the header has sections to click on.
  host_.resize(800, 300);
  host_.show();
  QHeaderView& header = *panel_.lvDL().header();
  // Clicks 5 pixels inside the section's left edge, halfway down the header.
  const auto click = [&](int column) {
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                      QPoint(header.sectionViewportPosition(column) + 5, header.height() / 2));
  };
  const std::vector<QString> queue = {"beta", "Alpha", "gamma", "Delta"};

  click(DownloadListModel::kTitle);
  // The title sort ignores case: Alpha, beta, Delta, gamma.
  EXPECT_EQ(ShownTitles(), (std::vector<QString>{"Alpha", "beta", "Delta", "gamma"}));
  EXPECT_TRUE(header.isSortIndicatorShown());
  EXPECT_EQ(OrderNote(), "Sorted by Title; work keeps queue order.");
  click(DownloadListModel::kTitle);
  EXPECT_EQ(ShownTitles(), (std::vector<QString>{"gamma", "Delta", "beta", "Alpha"}));
  EXPECT_EQ(Titles(), queue) << "the queue, and so the order of work";
  click(DownloadListModel::kTitle);
  EXPECT_EQ(ShownTitles(), queue);
  EXPECT_FALSE(header.isSortIndicatorShown());
  EXPECT_EQ(OrderNote(), "");

  // By seconds, not by the words "5:00" and "16:40"; by state, not by the status's words.
  click(DownloadListModel::kLength);
  // Lengths 59, 61, 300 and 1000 seconds give Alpha, gamma, beta, Delta.
  EXPECT_EQ(ShownTitles(), (std::vector<QString>{"Alpha", "gamma", "beta", "Delta"}));
  click(DownloadListModel::kStatus);
  // The states sort as Downloading, Ready, Failed, Finished for these four.
  EXPECT_EQ(ShownTitles(), (std::vector<QString>{"gamma", "beta", "Delta", "Alpha"}));

  // A task whose state changes moves to its place; moves need the queue's order.
  List().Items(0)->SetState(KFinished);
  EXPECT_EQ(ShownTitles(), (std::vector<QString>{"gamma", "Delta", "Alpha", "beta"}));
  // Shown row 1 is Delta, which is fourth in the queue.
  panel_.lvDL().setCurrentIndex(panel_.ShownRows().index(1, 0));
  EXPECT_EQ(panel_.SelectedRow(), 3) << "Delta, fourth in the queue";
  panel_.pmDLPopup();
  EXPECT_TRUE(panel_.actRestart->isEnabled());
  EXPECT_FALSE(panel_.actMoveUp->isEnabled());
  EXPECT_FALSE(panel_.actMoveDown->isEnabled());
  // Delta is removed from the queue, and both orders lose it.
  panel_.actRemoveTask->trigger();
  EXPECT_EQ(Titles(), (std::vector<QString>{"beta", "Alpha", "gamma"}));
  EXPECT_EQ(ShownTitles(), (std::vector<QString>{"gamma", "Alpha", "beta"}));

  // The next start's list is sorted and filtered as this one was left.
  click(DownloadListModel::kStatus);
  QTest::keyClicks(&panel_.edFind(), "ph");
  ASSERT_EQ(ShownTitles(), std::vector<QString>{"Alpha"});
  // A new panel on the same engine starts from what this one left: the same filter text, the same
  // sort column and the descending order.
  QWidget nextHost;
  DownloadListPanel next(engine_, &nextHost);
  next.RefreshList();
  std::vector<QString> shown;
  for (int row = 0; row < next.ShownRows().rowCount(); ++row) {
    shown.push_back(next.ShownRows().index(row, 0).data().toString());
  }
  EXPECT_EQ(shown, std::vector<QString>{"Alpha"});
  EXPECT_EQ(next.edFind().text(), "ph");
  EXPECT_EQ(next.lvDL().header()->sortIndicatorSection(), DownloadListModel::kStatus);
  EXPECT_EQ(next.lvDL().header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

// The find box shows the titles that hold its text, in any case; the actions reach only what
// is shown; Escape shows the whole list again.
TEST_F(DownloadListPanelTest, TheFindBoxShowsOnlyTheTitlesThatHoldItsText) {
  Fill({KReady, KReady, KFailed, KFinished, KReady});
  host_.show();
  // The match ignores case, so SONG 3 finds Song 3: one of five rows is shown.
  QTest::keyClicks(&panel_.edFind(), "SONG 3");
  EXPECT_EQ(ShownTitles(), std::vector<QString>{"Song 3"});
  EXPECT_EQ(OrderNote(), "1 of 5 shown.");
  // Select-all reaches only the shown row, queue row 3, and moves are off while the list is
  // filtered.
  panel_.lvDL().selectAll();
  EXPECT_EQ(panel_.SelectedRows(), DownloadListActions::Rows{3});
  panel_.pmDLPopup();
  EXPECT_FALSE(panel_.actMoveUp->isEnabled());
  panel_.actRemoveTask->trigger();
  EXPECT_EQ(Titles(), (std::vector<QString>{"Song 0", "Song 1", "Song 2", "Song 4"}));
  // After the removal nothing matches, so the note reads 0 of 4.
  EXPECT_EQ(OrderNote(), "0 of 4 shown.");
  // Escape empties the find box and brings the list back to queue order.
  QTest::keyClick(&panel_.edFind(), Qt::Key_Escape);
  EXPECT_EQ(panel_.edFind().text(), "");
  EXPECT_EQ(ShownTitles(), Titles());
  EXPECT_EQ(OrderNote(), "");
  EXPECT_TRUE(panel_.InQueueOrder());
}

TEST_F(DownloadListPanelTest, ClearCompletedAndClearAllWithOkAndCancel) {
  Fill({KFinished, KReady, KFinished, KFailed});
  // Clear Completed asks nothing and removes the two finished tasks.
  panel_.actClearFinishedTask->trigger();
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(Titles(), (std::vector<QString>{"Song 1", "Song 3"}));

  // Cancel keeps both tasks, and the action stays enabled.
  boxes_.answer = {kResultCancel, false};
  panel_.actClearAll->trigger();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].kind, MessageKind::kConfirmation);
  EXPECT_EQ(List().Count(), 2);
  EXPECT_TRUE(panel_.actClearAll->isEnabled());

  // OK clears everything, and then every clear action and the button go off.
  boxes_.answer = {kResultOk, false};
  panel_.actClearAll->trigger();
  EXPECT_EQ(List().Count(), 0);
  EXPECT_EQ(panel_.Model().rowCount(), 0);
  EXPECT_FALSE(panel_.actClearAll->isEnabled());
  EXPECT_FALSE(panel_.actClearFinishedTask->isEnabled());
  EXPECT_FALSE(panel_.findChild<QPushButton*>("btnClearAll")->isEnabled());
}

TEST_F(DownloadListPanelTest, ShowingAndHidingRebuildsAndRemembers) {
  // The list starts hidden. A task added while it is hidden still appears once it is shown, which
  // gives two rows.
  host_.hide();
  std::vector<bool> shown;
  QObject::connect(&panel_, &DownloadListPanel::visibilityChanged,
                   [&](bool value) { shown.push_back(value); });
  Fill({KReady});
  List().AddSavedTasks({Task(7, {"Title=Added while hidden"})});

  panel_.btnDownloadListClick();
  EXPECT_TRUE(panel_.DownloadListVisible());
  EXPECT_TRUE(Read(settings_, key::DLVisible));
  EXPECT_EQ(panel_.Model().rowCount(), 2);
  // Asking to show the list while it is already shown emits nothing, so the signals are only true
  // and then false.
  panel_.ShowDownloadList(true);
  panel_.btnDownloadListClick();
  EXPECT_FALSE(Read(settings_, key::DLVisible));
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

TEST_F(DownloadListPanelTest, EventsUpdateSingleCellsAndTheTaskLabel) {
  Fill({KReady, KReady});
  QString label;
  QObject::connect(&panel_, &DownloadListPanel::taskLabelChanged,
                   [&](const QString& text) { label = text; });
  int changes = 0;
  // Each dataChanged must cover a single cell, with from equal to to.
  QObject::connect(&panel_.Model(), &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& from, const QModelIndex& to) {
                     EXPECT_EQ(from, to);
                     ++changes;
                   });
  List().Items(1)->SetState(KDownloading);
  EXPECT_EQ(Cell(1, DownloadListModel::kStatus), "Downloading");
  EXPECT_EQ(label, "1 task is running.");
  changes = 0;
  // With 600 and 300 the status reads 50%, and this single report changes exactly one cell.
  engine_.md().OnProgress(List(), 1, 600, 300);
  EXPECT_EQ(Cell(1, DownloadListModel::kStatus), "50%");
  EXPECT_EQ(changes, 1);
}

TEST_F(DownloadListPanelTest, ScreenReadersReadTheRowsAndHeaders) {
  Fill({KFinished});
  host_.show();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&panel_.lvDL());
  ASSERT_NE(list, nullptr);
  QAccessibleTableInterface* table = list->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 1);
  // Four columns: title, save location, length and status.
  EXPECT_EQ(table->columnCount(), 4);
  QAccessibleInterface* cell = table->cellAt(0, 3);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->text(QAccessible::Name), "Finished");
  QAccessibleInterface* button =
      QAccessible::queryAccessibleInterface(panel_.findChild<QPushButton*>("btnClearAll"));
  // The accessible name drops the & that marks the access key.
  EXPECT_EQ(button->text(QAccessible::Name), "Remove All");
}

}  // namespace
}  // namespace tunevale

namespace tunevale {
namespace {

TEST_F(DownloadListPanelTest, TheMainWindowsClearActionsFollowTheRowCountToo) {
  QAction clearFinished("Clear &Completed");
  QAction clearAll("R&emove All");
  // A panel given the main window's actions uses them as its own. Both start off with no rows and
  // then follow the row count.
  DownloadListPanel panel(engine_, &host_, &clearFinished, &clearAll);
  EXPECT_EQ(panel.actClearAll, &clearAll);
  EXPECT_FALSE(clearFinished.isEnabled());
  EXPECT_FALSE(clearAll.isEnabled());
  Fill({KFinished, KReady});
  // This panel is not the one attached to the engine, so RefreshList brings it up to date.
  panel.RefreshList();
  EXPECT_TRUE(clearAll.isEnabled());
  // Triggering the main window's action removes the finished task through the panel.
  clearFinished.trigger();
  EXPECT_EQ(List().Count(), 1) << "the main window's action clears through the panel";
}

}  // namespace
}  // namespace tunevale
