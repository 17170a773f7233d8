#pragma once

#include "views/download_list_view.h"

namespace tunevale {

// The download list as its task actions see it: the rows the queue's events update, rebuilt
// from the queue or shortened by one row.
class DownloadListPanelView : public DownloadListView {
 public:
  // Rebuilds every row from the queue (`RefreshList`).
  virtual void RefreshList() = 0;
  virtual void DeleteRow(int row) = 0;
  virtual int RowImage(int row) const = 0;
  virtual std::string RowStatus(int row) const = 0;
  virtual std::string RowSaveLocation(int row) const = 0;

 protected:
  ~DownloadListPanelView() = default;
};

}  // namespace tunevale
