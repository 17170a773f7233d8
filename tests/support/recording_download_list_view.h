#pragma once

#include <map>
#include <string>

#include "views/download_list_view.h"

namespace tunevale::test {

// A download list of `rows` rows that keeps the last text, image and hint of every cell.
class RecordingDownloadListView final : public DownloadListView {
 public:
  int RowCount() const override { return rows; }
  void SetStatus(int row, const std::string& text) override { status[row] = text; }
  void SetImage(int row, int image) override { images[row] = image; }
  void SetLength(int row, const std::string& text) override { lengths[row] = text; }
  void SetHint(int row, const std::string& text) override { hints[row] = text; }
  void SetTaskLabel(const std::string& text) override { label = text; }

  int rows = 0;
  std::map<int, std::string> status;
  std::map<int, int> images;
  std::map<int, std::string> lengths;
  std::map<int, std::string> hints;
  std::string label;
};

}  // namespace tunevale::test
