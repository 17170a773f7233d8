#pragma once

#include <string>
#include <utility>
#include <vector>

#include "views/folder_picker_view.h"

namespace tunevale::test {

// Answers every folder and file picker with `answer` (empty: cancelled) and records how it was
// opened.
class RecordingFolderPickerView final : public FolderPickerView {
 public:
  std::string BrowseForFolder(const std::string& startFolder, const std::string& title) override {
    opened.emplace_back(startFolder, title);
    return answer;
  }
  std::string BrowseForFile(const std::string& startFile, const std::string& title) override {
    opened.emplace_back(startFile, title);
    return answer;
  }

  std::string answer;
  std::vector<std::pair<std::string, std::string>> opened;  // start folder or file, title
};

}  // namespace tunevale::test
