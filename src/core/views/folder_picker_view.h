#pragma once

#include <string>

namespace tunevale {

// The system's folder and file pickers, which a front end implements.
class FolderPickerView {
 public:
  // Modal, opened at startFolder. The chosen folder; the empty text when the user cancels.
  virtual std::string BrowseForFolder(const std::string& startFolder, const std::string& title) = 0;
  // Modal, opened at startFile (or its folder). The chosen file; empty when the user cancels.
  virtual std::string BrowseForFile(const std::string& startFile, const std::string& title) = 0;

 protected:
  ~FolderPickerView() = default;
};

}  // namespace tunevale
