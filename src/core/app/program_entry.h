#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/instance_protocol.h"
#include "config/settings.h"

namespace tunevale {

// Runs the first instance: creates the windows, listens on the channel and runs the loop
// until the program exits.
using FirstInstanceRunner =
    std::function<void(const StartSwitches& switches, const InstanceChannel& channel)>;

inline constexpr std::chrono::milliseconds kRestartPause{2000};

// Decides what this start is: a stop request, a restart, the running instance, or a second
// start that hands over to the running one and ends. The exit code is 0, unless the folder of
// the instance lock is not this user's alone (1, nothing started).
int RunProgramEntry(const std::vector<std::string>& params, const TSettings& settings,
                    const FirstInstanceRunner& runFirstInstance,
                    std::chrono::milliseconds restartPause = kRestartPause);

}  // namespace tunevale
