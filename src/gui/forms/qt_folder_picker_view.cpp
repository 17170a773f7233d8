/*
 * Shows the desktop's folder and file pickers, each over a modal dialog that is open at the time,
 * else over the window given at construction. The chosen path comes back as a UTF-8 string, and an
 * empty one when the user cancels.
 */
#include "gui/forms/qt_folder_picker_view.h"

#include <QApplication>
#include <QFileDialog>

#include "gui/i18n/qt_text.h"

namespace tunevale {

// A picker opened from inside a modal dialog has to sit over that dialog, or it could open behind
// it.
QWidget* QtFolderPickerView::Owner() const {
  return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : owner_;
}

std::string QtFolderPickerView::BrowseForFolder(const std::string& startFolder,
                                                const std::string& title) {
  return QFileDialog::getExistingDirectory(Owner(), ToQString(title), ToQString(startFolder))
      .toStdString();
}

std::string QtFolderPickerView::BrowseForFile(const std::string& startFile,
                                              const std::string& title) {
  return QFileDialog::getOpenFileName(Owner(), ToQString(title), ToQString(startFile))
      .toStdString();
}

}  // namespace tunevale
