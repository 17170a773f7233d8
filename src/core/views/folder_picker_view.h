#pragma once

#include <string>

namespace tunevale {

// The system's folder picker, which a front end implements.
class FolderPickerView {
 public:
  // Modal, opened at startFolder. The chosen folder; the empty text when the user cancels.
  virtual std::string BrowseForFolder(const std::string& startFolder, const std::string& title) = 0;

 protected:
  ~FolderPickerView() = default;
};

}  // namespace tunevale
