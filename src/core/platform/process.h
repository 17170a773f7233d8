#pragma once

#include <string>
#include <vector>

namespace tunevale {

// Programs are always started from an argument vector, never through a shell, so no text in
// an argument can run anything else. Open descriptors are not inherited.

// Starts argv[0] (looked up in PATH) with the program's folder and environment. With wait set
// it waits up to timeoutMs for the process to end. True when the process was started.
bool RunProgram(const std::vector<std::string>& argv, bool wait, int timeoutMs);

// Opens a file (relative names are below the program folder) with the desktop's handler for
// it, in the file's folder.
bool ShellOpenFile(const std::string& file);

// Opens the address in the user's browser: $BROWSER when set (its "%s" or "%1" replaced by the
// address, or the address appended), else xdg-open. An address that begins with "-" is
// refused, since a browser would read it as an option.
bool OpenUrlInBrowser(const std::string& url);

}  // namespace tunevale
