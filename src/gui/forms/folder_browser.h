#pragma once

#include <QWidget>

#include <string>

namespace tunevale {

// The desktop's folder picker over the owner, starting at `start`; empty when nothing was
// chosen.
std::string BrowseForFolderDialog(QWidget* owner, const std::string& title,
                                  const std::string& start);

}  // namespace tunevale
