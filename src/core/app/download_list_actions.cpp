/*
 * Task actions of the download list panel. Each action that takes a row first checks it against
 * the view's row count. It then uses the same index for the TMultiDownloader's queue item and for
 * the view row, so the two must stay in the same order. Actions that free or requeue a task call
 * Schedule, so that waiting tasks can start.
 */
#include "app/download_list_actions.h"

#include "download/task_params.h"
#include "i18n/lang_keys.h"
#include "pipeline/task_row.h"
#include "platform/process.h"
#include "util/paths.h"

namespace tunevale {

TDownloadListActions::TDownloadListActions(TMultiDownloader& md, TMessageBoxes& boxes,
                                           DownloadListPanelView& view)
    : ShellOpen(ShellOpenFile), md_(md), boxes_(boxes), view_(view) {}

TDownloadItem* TDownloadListActions::Task(int row) const {
  // The bound comes from the view, not from the queue.
  if (row < 0 || row >= view_.RowCount()) return nullptr;
  return md_.DownloadList().Items(row);
}

TaskActionStates TDownloadListActions::pmDLPopup(int row) const {
  if (row < 0 || row >= view_.RowCount()) return {};
  TaskActionStates states;
  // The popup reads the view's picture and status text, not the task's state. So actOpenFile
  // checks the state again itself.
  states.openFile = view_.RowImage(row) == kImageFinished;
  states.openContainingFolder = true;
  states.restart = view_.RowStatus(row) == "Failed";
  states.removeTask = true;
  states.moveUp = true;
  states.moveDown = true;
  return states;
}

bool TDownloadListActions::actClearAllUpdate() const { return view_.RowCount() > 0; }

void TDownloadListActions::actOpenFile(int row) {
  const TDownloadItem* task = Task(row);
  if (!task || task->State() != KFinished) return;
  // A finished task without a save path opens nothing.
  const std::string file = Read(task->Comment, taskparam::SavePath);
  if (!file.empty()) ShellOpen(file);
}

void TDownloadListActions::actOpenContainingFolder(int row) {
  if (row < 0 || row >= view_.RowCount()) return;
  // The folder comes from the view's save location; an empty result opens nothing.
  const std::string folder = ExtractFilePath(view_.RowSaveLocation(row));
  if (!folder.empty()) ShellOpen(folder);
}

void TDownloadListActions::actRestart(int row) {
  TDownloadItem* task = Task(row);
  if (!task) return;
  // The reset task is shown as waiting, and Schedule may start it at once.
  task->Reset();
  view_.SetImage(row, kImageWaiting);
  md_.Schedule();
}

void TDownloadListActions::actRemoveTask(int row) {
  const TDownloadItem* task = Task(row);
  if (!task) return;
  // Only a task in KDownloading needs confirmation. Any answer but Yes, including no answer
  // (kResultNone), keeps it.
  if (task->State() == KDownloading &&
      boxes_.ShowMessageBox(langkey::MSGBOX_RemoveTask, {}, 0, MessageKind::Information,
                            MessageButtons::YesNo, kResultNone) != kResultYes) {
    return;
  }
  // The queue entry goes before the view row. Schedule then lets a waiting task use the freed
  // slot.
  md_.DownloadList().Delete(row);
  view_.DeleteRow(row);
  md_.Schedule();
}

void TDownloadListActions::actMoveUp(int row) {
  if (!Task(row)) return;
  md_.DownloadList().MoveUp(row);
  view_.RefreshList();
}

void TDownloadListActions::actMoveDown(int row) {
  if (!Task(row)) return;
  md_.DownloadList().MoveDown(row);
  view_.RefreshList();
}

void TDownloadListActions::actClearFinishedTask() {
  md_.DownloadList().ClearFinished();
  view_.RefreshList();
}

void TDownloadListActions::actClearAll() {
  // OK is the default answer; anything else keeps the queue.
  if (boxes_.ShowMessageBox(langkey::MSGBOX_ClearAllDownloadList, {}, 0, MessageKind::Confirmation,
                            MessageButtons::OkCancel, kResultOk) != kResultOk) {
    return;
  }
  md_.DownloadList().Clear();
  view_.RefreshList();
}

}  // namespace tunevale
