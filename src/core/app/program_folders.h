#pragma once

#include "config/settings.h"

namespace tunevale {

// The folders of this installation and this user, from the program's place and the
// environment (XDG_DATA_HOME, HOME, TUNEVALE_COMMON_DATA_DIR).
SettingsFolders DefaultSettingsFolders();

}  // namespace tunevale
