#pragma once

#include <functional>
#include <string>
#include <vector>

#include "download/multi_downloader.h"
#include "i18n/message_boxes.h"
#include "util/subscription.h"
#include "views/download_list_panel_view.h"

namespace tunevale {

// Which task actions the popup offers for the selected rows.
struct TaskActionStates {
  bool openFile = false;
  bool openContainingFolder = false;
  bool restart = false;
  bool removeTask = false;
  bool moveUp = false;
  bool moveDown = false;
  bool pauseTask = false;
  bool resumeTask = false;

  bool operator==(const TaskActionStates&) const = default;
};

// The task actions of the download list panel. They act on the selected rows (ascending, none
// when empty), except opening a file, which is for one row (-1: none). Whatever changes the
// queue's rows (these actions, the start question, a hand-over), the view follows at once.
class DownloadListActions {
 public:
  using Rows = std::vector<int>;

  DownloadListActions(TMultiDownloader& md, MessageBoxes& boxes, DownloadListPanelView& view);

  // Opens a file or a folder with the desktop's handler.
  std::function<bool(const std::string& path)> ShellOpen;

  // A finished current row (its picture) can be opened; the other actions are offered when
  // some selected row allows them: a failed one (its text) downloaded again, a waiting or
  // running one paused, a paused one resumed.
  TaskActionStates pmDLPopup(int current, const Rows& rows) const;
  // Both clear actions: the list has a row.
  bool actClearAllUpdate() const;

  void actOpenFile(int row);
  // Each folder once.
  void actOpenContainingFolder(const Rows& rows);
  void actRestart(const Rows& rows);
  // Asks once when a selected task is transferring data; only Yes removes them all.
  void actRemoveTask(const Rows& rows);
  // Each task one place, as a block that stops at the end.
  void actMoveUp(const Rows& rows);
  void actMoveDown(const Rows& rows);
  void actPauseTask(const Rows& rows);
  void actResumeTask(const Rows& rows);
  void actPauseAll();
  void actResumeAll();
  void actClearFinishedTask();
  // Asks first; OK empties the queue.
  void actClearAll();

 private:
  TDownloadItem* Task(int row) const;
  Rows AllRows() const;

  TMultiDownloader& md_;
  MessageBoxes& boxes_;
  DownloadListPanelView& view_;
  Subscription rowsFollow_;
};

}  // namespace tunevale
