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

// Tells the user why this start ends without a window (one line; the front end may also show
// it where a person started from the desktop looks).
using StartRefusalReporter = std::function<void(const std::string& reason)>;
void TellOnStandardError(const std::string& reason);

inline constexpr std::chrono::milliseconds kRestartPause{2000};
// How long `-s` waits for a question in the running window to be answered.
inline constexpr std::chrono::milliseconds kStopAnswerLimit{120000};

// Decides what this start is: a stop request, a restart, the running instance, or a second
// start that hands over to the running one and ends. The exit code is 0, unless the folder of
// the instance lock is not this user's alone (1, nothing started) or a stop request leaves the
// running instance going (1, the reason on standard error).
int RunProgramEntry(const std::vector<std::string>& params, const TSettings& settings,
                    const FirstInstanceRunner& runFirstInstance,
                    const StartRefusalReporter& tellRefusal = TellOnStandardError,
                    std::chrono::milliseconds restartPause = kRestartPause,
                    std::chrono::milliseconds stopLimit = kStopAnswerLimit);

}  // namespace tunevale
