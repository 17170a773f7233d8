#pragma once

#include <QWidget>

#include "views/folder_picker_view.h"

namespace tunevale {

// The desktop's folder picker, over the owner (the main window or the dialog that asks).
class QtFolderPickerView final : public FolderPickerView {
 public:
  explicit QtFolderPickerView(QWidget* owner) : owner_(owner) {}
  std::string BrowseForFolder(const std::string& startFolder, const std::string& title) override;

 private:
  QWidget* owner_;
};

}  // namespace tunevale
