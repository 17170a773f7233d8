/*
 * Opens the desktop's folder picker through QFileDialog and returns the chosen path as a
 * std::string, empty when cancelled.
 */
#include "gui/forms/folder_browser.h"

#include <QFileDialog>

#include "gui/i18n/qt_text.h"

namespace tunevale {

std::string BrowseForFolderDialog(QWidget* owner, const std::string& title,
                                  const std::string& start) {
  return QFileDialog::getExistingDirectory(owner, ToQString(title), ToQString(start)).toStdString();
}

}  // namespace tunevale
