#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace tunevale {

// Programs are always started from an argument vector, never through a shell, so no text in
// an argument can run anything else. Open descriptors are not inherited.

// Starts argv[0] (looked up in PATH) with the program's folder and environment. With wait set
// it waits up to timeoutMs for the process to end. True when the process was started.
bool RunProgram(const std::vector<std::string>& argv, bool wait, int timeoutMs);

struct ProgramOutput {
  bool started = false;   // false: argv[0] could not be run (not found, not executable)
  bool timedOut = false;  // killed, with everything it started, at the time limit
  int exitCode = -1;      // -1 when it ended by a signal or was killed
  std::string out;        // its standard output and error, each cut at the byte limit
  std::string err;
};

// Runs argv (looked up in PATH) to its end with nothing on its standard input, collecting
// what it writes. A program that is not done within the time is killed with its children.
ProgramOutput RunProgramCollecting(const std::vector<std::string>& argv,
                                   std::chrono::milliseconds timeout, size_t maxBytes);

// A program started to outlive this one, and the lines it printed first.
struct DetachedStart {
  int pid = -1;
  int error = 0;          // errno when it could not be run
  bool timedOut = false;  // killed: the lines did not come in time
  int exitCode = -1;      // when it ended before printing them (-1: by a signal)
  std::vector<std::string> lines;
};

// Starts the program in a session of its own, reading /dev/null, its standard error going to
// errorFile (made with mode 0600, or emptied), and reads the first lineCount lines of its
// standard output. One that does not print them within the time is killed.
DetachedStart StartDetachedProgram(const std::vector<std::string>& argv,
                                   const std::string& errorFile, size_t lineCount,
                                   std::chrono::milliseconds timeout);

// Opens a file (relative names are below the program folder) with the desktop's handler for
// it, in the file's folder.
bool ShellOpenFile(const std::string& file);

// Opens the address in the user's browser: $BROWSER when set (its "%s" or "%1" replaced by the
// address, or the address appended), else xdg-open. An address that begins with "-" is
// refused, since a browser would read it as an option.
bool OpenUrlInBrowser(const std::string& url);

}  // namespace tunevale
