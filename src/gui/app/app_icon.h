#pragma once

#include <QIcon>

namespace tunevale {

// The program's icon (window, task bar, tray): a note on a blue rounded square.
QIcon AppIcon();

}  // namespace tunevale
