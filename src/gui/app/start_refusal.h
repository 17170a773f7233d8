#pragma once

#include <string>

namespace tunevale {

// Tells why the program does not start: on standard error, and in a box for a start from the
// desktop, where nobody reads standard error. The box closes with OK or at the end of the
// session (SIGTERM). Without any display there is only the line.
void ShowStartRefusal(int& argc, char** argv, const std::string& reason);

// The browser engine ends a process of root that keeps its sandbox; the reason to start
// otherwise, or nothing when the pages can run (as another user, or without the sandbox).
std::string WebEngineRefusal(bool runsAsRoot);

}  // namespace tunevale
