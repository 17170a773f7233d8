#pragma once

#include <functional>
#include <string>

#include "download/multi_downloader.h"
#include "i18n/message_boxes.h"
#include "views/download_list_panel_view.h"

namespace tunevale {

// Which task actions the popup offers for the selected row.
struct TaskActionStates {
  bool openFile = false;
  bool openContainingFolder = false;
  bool restart = false;
  bool removeTask = false;
  bool moveUp = false;
  bool moveDown = false;

  bool operator==(const TaskActionStates&) const = default;
};

// The task actions of the download list panel. They act on the selected row (-1: none) and
// keep the rows in step with the queue.
class TDownloadListActions {
 public:
  TDownloadListActions(TMultiDownloader& md, TMessageBoxes& boxes, DownloadListPanelView& view);

  // Opens a file or a folder with the desktop's handler.
  std::function<bool(const std::string& path)> ShellOpen;

  // A finished row (its picture) can be opened, a failed one (its text) downloaded again.
  TaskActionStates pmDLPopup(int row) const;
  // Both clear actions: the list has a row.
  bool actClearAllUpdate() const;

  void actOpenFile(int row);
  void actOpenContainingFolder(int row);
  void actRestart(int row);
  // A task that is transferring data goes only after the user said Yes.
  void actRemoveTask(int row);
  void actMoveUp(int row);
  void actMoveDown(int row);
  void actClearFinishedTask();
  // Asks first; OK empties the queue.
  void actClearAll();

 private:
  TDownloadItem* Task(int row) const;

  TMultiDownloader& md_;
  TMessageBoxes& boxes_;
  DownloadListPanelView& view_;
};

}  // namespace tunevale
