#pragma once

#include "config/config_keys.h"

namespace tunevale::key {

// Notifications of saved songs, failed tasks and the queue's end.
inline constexpr SettingBool DesktopNotifications{"DesktopNotifications", true};
// The machine does not suspend while the queue runs.
inline constexpr SettingBool PreventSleep{"PreventSleep", true};

}  // namespace tunevale::key
