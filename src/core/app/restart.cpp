/*
 * Keeps this start's arguments and builds from them a restarted copy's command line, with the role
 * switches dropped and "-r" added.
 */
#include "app/restart.h"

#include "app/command_line.h"
#include "platform/process.h"
#include "platform/program_files.h"

namespace tunevale {

namespace {

// A function-local static, built on first use.
std::vector<std::string>& StartArguments() {
  static std::vector<std::string> args;
  return args;
}

// Checks one argument by wrapping it in a one-element list. Only autorun also accepts a backslash
// prefix.
bool IsRoleSwitch(const std::string& param) {
  const std::vector<std::string> one{param};
  return FindCmdLineSwitch(one, "s", "-/") || FindCmdLineSwitch(one, "r", "-/") ||
         FindCmdLineSwitch(one, "autorun", "-/\\");
}

}  // namespace

void KeepStartArguments(std::vector<std::string> args) { StartArguments() = std::move(args); }

const std::vector<std::string>& KeptStartArguments() { return StartArguments(); }

std::vector<std::string> RestartCommandLine(const std::string& program,
                                            const std::vector<std::string>& startArgs) {
  std::vector<std::string> argv{program};
  for (const std::string& arg : startArgs) {
    if (!IsRoleSwitch(arg)) argv.push_back(arg);
  }
  argv.push_back("-r");
  return argv;
}

// A failed scope write is ignored, and the new copy starts anyway.
void RestartWithScope(TSettings& settings, bool allUsers) {
  // Unrecorded, the new start keeps the scope it finds usable.
  static_cast<void>(settings.SetAllUsersFlag(allUsers));
  RunProgram(RestartCommandLine(GetExeFileName(), StartArguments()), false, 0);
}

}  // namespace tunevale
