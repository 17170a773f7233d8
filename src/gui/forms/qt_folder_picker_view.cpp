#include "gui/forms/qt_folder_picker_view.h"

#include <QApplication>
#include <QFileDialog>

#include "gui/i18n/qt_text.h"

namespace tunevale {

std::string QtFolderPickerView::BrowseForFolder(const std::string& startFolder,
                                                const std::string& title) {
  // A modal dialog asking is the owner while it is open.
  QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : owner_;
  return QFileDialog::getExistingDirectory(owner, ToQString(title), ToQString(startFolder))
      .toStdString();
}

}  // namespace tunevale
