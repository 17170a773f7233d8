/*
 * Carries out the download list panel's popup actions on the multi-downloader's list. Task maps a
 * row to its task and returns null for any row outside the view. The actions that change which
 * tasks may run (restart, remove, pause, resume) end with md_.Schedule, so freed or new slots are
 * filled. The constructor subscribes to the downloader's row changes so the panel refreshes
 * itself, while pmDLPopup and actClearAllUpdate only read state to enable menu items.
 */
#include "forms/download_list_actions.h"

#include <numeric>
#include <set>

#include "download/task_params.h"
#include "i18n/lang_keys.h"
#include "pipeline/task_row.h"
#include "platform/process.h"
#include "util/paths.h"

namespace tunevale {

// ShellOpen starts as ShellOpenFile and is a public member, so another opener can take its place.
DownloadListActions::DownloadListActions(TMultiDownloader& md, MessageBoxes& boxes,
                                         DownloadListPanelView& view)
    : ShellOpen(ShellOpenFile),
      md_(md),
      boxes_(boxes),
      view_(view),
      rowsFollow_(md.OnRowsChanged.Subscribe([this] { view_.RefreshList(); })) {}

TDownloadItem* DownloadListActions::Task(int row) const {
  // Rows are bounded by the view's row count, then looked up in the downloader's list by the same
  // index.
  if (row < 0 || row >= view_.RowCount()) return nullptr;
  return md_.DownloadList().Items(row);
}

DownloadListActions::Rows DownloadListActions::AllRows() const {
  Rows rows(md_.DownloadList().Count());
  std::iota(rows.begin(), rows.end(), 0);
  return rows;
}

TaskActionStates DownloadListActions::pmDLPopup(int current, const Rows& rows) const {
  TaskActionStates states;
  states.openFile = Task(current) && view_.RowImage(current) == kImageFinished;
  for (const int row : rows) {
    const TDownloadItem* task = Task(row);
    if (!task) continue;
    states.openContainingFolder = true;
    states.removeTask = true;
    states.moveUp = true;
    states.moveDown = true;
    states.restart = states.restart || view_.RowStatus(row) == "Failed";
    const bool ended =
        task->State() == KFinished || task->State() == KFailed || task->State() == KConverting;
    states.pauseTask = states.pauseTask || (!ended && !task->Paused);
    states.resumeTask = states.resumeTask || task->Paused;
  }
  return states;
}

bool DownloadListActions::actClearAllUpdate() const { return view_.RowCount() > 0; }

void DownloadListActions::actOpenFile(int row) {
  const TDownloadItem* task = Task(row);
  if (!task || task->State() != KFinished) return;
  const std::string file = Read(task->Comment, taskparam::SavePath);
  if (!file.empty()) ShellOpen(file);
}

void DownloadListActions::actOpenContainingFolder(const Rows& rows) {
  std::set<std::string> opened;
  for (const int row : rows) {
    if (!Task(row)) continue;
    const std::string folder = ExtractFilePath(view_.RowSaveLocation(row));
    // insert's second is false for a folder already in the set, so a folder shared by many rows
    // opens once.
    if (!folder.empty() && opened.insert(folder).second) ShellOpen(folder);
  }
}

void DownloadListActions::actRestart(const Rows& rows) {
  for (const int row : rows) {
    TDownloadItem* task = Task(row);
    if (!task || task->State() != KFailed) continue;
    task->Reset();
    // Only the picture changes here; the task starts, if at all, through the Schedule call after
    // the loop.
    view_.SetImage(row, kImageWaiting);
  }
  md_.Schedule();
}

void DownloadListActions::actRemoveTask(const Rows& rows) {
  bool transferring = false;
  std::vector<uint64_t> chosen;
  for (const int row : rows) {
    if (const TDownloadItem* task = Task(row)) {
      transferring |= task->State() == KDownloading;
      chosen.push_back(task->Id());
    }
  }
  // No question is asked when none of the chosen tasks is downloading.
  if (transferring &&
      boxes_.ShowMessageBox(langkey::MSGBOX_RemoveTask, {}, 0, MessageKind::kInformation,
                            MessageButtons::kYesNo, kResultNone) != kResultYes) {
    return;
  }
  // The tasks chosen, wherever the question's wait has moved them; in one pass, since
  // removing thousands one by one would take minutes.
  TDownloadList& list = md_.DownloadList();
  std::set<int> doomed;
  for (const uint64_t id : chosen) {
    // A task removed in the meantime is not found and is skipped; the set keeps the indices unique
    // and sorted for DeleteRows.
    if (const TDownloadItem* task = list.FindById(id)) doomed.insert(list.IndexOf(*task));
  }
  list.DeleteRows(doomed);
  md_.Schedule();
}

void DownloadListActions::actMoveUp(const Rows& rows) {
  TDownloadList& list = md_.DownloadList();
  int top = 0;  // the first place above that no moved task has taken
  for (const int row : rows) {
    if (!Task(row)) continue;
    // A row already at or above top stays put, so a block at the head keeps its place. Rows
    // {0,1,3}: 0 and 1 stay (top becomes 2), then 3 moves to 2.
    const int to = row > top ? row - 1 : row;
    list.Exchange(row, to);
    top = to + 1;
  }
}

void DownloadListActions::actMoveDown(const Rows& rows) {
  TDownloadList& list = md_.DownloadList();
  int bottom = list.Count() - 1;  // the last place below that no moved task has taken
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (!Task(*row)) continue;
    // Walks from the last row, so a block at the tail stays. With 5 rows and {1,3,4}: 4 and 3
    // stay, bottom becomes 2, and 1 moves to 2.
    const int to = *row < bottom ? *row + 1 : *row;
    list.Exchange(*row, to);
    bottom = to - 1;
  }
}

void DownloadListActions::actPauseTask(const Rows& rows) {
  for (const int row : rows) {
    if (TDownloadItem* task = Task(row)) task->Pause();
  }
  // The slots given up go to the next waiting tasks.
  md_.Schedule();
}

void DownloadListActions::actResumeTask(const Rows& rows) {
  for (const int row : rows) {
    if (TDownloadItem* task = Task(row)) task->Resume();
  }
  md_.Schedule();
}

void DownloadListActions::actPauseAll() { actPauseTask(AllRows()); }

void DownloadListActions::actResumeAll() { actResumeTask(AllRows()); }

void DownloadListActions::actClearFinishedTask() { md_.DownloadList().ClearFinished(); }

void DownloadListActions::actClearAll() {
  if (boxes_.ShowMessageBox(langkey::MSGBOX_ClearAllDownloadList, {}, 0, MessageKind::kConfirmation,
                            MessageButtons::kOkCancel, kResultOk) != kResultOk) {
    return;
  }
  md_.DownloadList().Clear();
}

}  // namespace tunevale
