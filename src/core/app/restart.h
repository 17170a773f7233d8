#pragma once

#include <string>
#include <vector>

#include "config/settings.h"

namespace tunevale {

// Remembers the arguments this start was given (without the program name), for a restart.
void KeepStartArguments(std::vector<std::string> args);
const std::vector<std::string>& KeptStartArguments();

// The new copy's command line: the program, the kept arguments (the stand-in site and the
// rest) without the switches of this start's own role -- stop, restart, start hidden: the
// user restarts from an open window -- and then "-r".
std::vector<std::string> RestartCommandLine(const std::string& program,
                                            const std::vector<std::string>& startArgs);

// Records the scope for the next start and starts a new copy of the program with "-r", which
// waits for this one to exit before it takes over.
void RestartWithScope(TSettings& settings, bool allUsers);

}  // namespace tunevale
