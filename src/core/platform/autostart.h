#pragma once

#include <string>
#include <string_view>

#include "util/status.h"

namespace tunevale {

// The log-on start entry: an XDG autostart file, $XDG_CONFIG_HOME/autostart (else
// ~/.config/autostart) + "/" + name + ".desktop", that starts the program without switches.
std::string AutostartEntryPath(std::string_view name);
Status SetAutoRun(bool enabled, std::string_view name, const std::string& programPath);

}  // namespace tunevale
