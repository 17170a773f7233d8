#pragma once

#include <string>

namespace tunevale {

// The main window's download list as the queue's events see it: one row per task, by index.
class DownloadListView {
 public:
  virtual int RowCount() const = 0;
  virtual void SetStatus(int row, const std::string& text) = 0;
  // 0 running, 1 waiting or failed, 2 finished.
  virtual void SetImage(int row, int image) = 0;
  virtual void SetLength(int row, const std::string& text) = 0;
  // The row's hint (a tooltip in the window): why a failed task failed, empty otherwise.
  virtual void SetHint(int row, const std::string& text) = 0;
  // The label that tells how many tasks are transferring data.
  virtual void SetTaskLabel(const std::string& text) = 0;

 protected:
  ~DownloadListView() = default;
};

}  // namespace tunevale
