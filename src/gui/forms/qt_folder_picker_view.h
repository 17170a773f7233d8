#pragma once

#include <QWidget>

#include "views/folder_picker_view.h"

namespace tunevale {

// The desktop's folder and file pickers, over the owner (the main window or the dialog that
// asks).
class QtFolderPickerView final : public FolderPickerView {
 public:
  explicit QtFolderPickerView(QWidget* owner) : owner_(owner) {}
  std::string BrowseForFolder(const std::string& startFolder, const std::string& title) override;
  std::string BrowseForFile(const std::string& startFile, const std::string& title) override;

 private:
  // A modal dialog asking is the owner while it is open.
  QWidget* Owner() const;

  QWidget* owner_;
};

}  // namespace tunevale
