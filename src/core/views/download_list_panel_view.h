#pragma once

#include "views/download_list_view.h"

namespace tunevale {

// The download list as its task actions see it: the rows the queue's events update, made to
// follow the queue's tasks again whenever tasks were added, removed or moved.
class DownloadListPanelView : public DownloadListView {
 public:
  // Makes row i show task i again for every task, and every row's texts current
  // (`RefreshList`).
  virtual void RefreshList() = 0;
  virtual int RowImage(int row) const = 0;
  virtual std::string RowStatus(int row) const = 0;
  virtual std::string RowSaveLocation(int row) const = 0;

 protected:
  ~DownloadListPanelView() = default;
};

}  // namespace tunevale
