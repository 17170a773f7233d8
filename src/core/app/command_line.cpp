/*
 * Reads the start switches. FindCmdLineSwitch accepts a parameter made of one leading character
 * plus the name, compared case-insensitively. ParseStartSwitches uses it for stop, restart and
 * autorun, then takes the first parameter as a document unless IsDocument sees a switch in it.
 */
#include "app/command_line.h"

#include "util/text.h"

namespace tunevale {

bool FindCmdLineSwitch(const std::vector<std::string>& params, std::string_view name,
                       std::string_view leadingChars) {
  for (const std::string& param : params) {
    if (param.empty() || leadingChars.find(param.front()) == std::string_view::npos) continue;
    // Everything after the leading character must equal the name. So "--s" compares "-s" with "s"
    // and fails.
    if (SameText(std::string_view(param).substr(1), name)) return true;
  }
  return false;
}

namespace {

constexpr std::string_view kStop = "s";
constexpr std::string_view kRestart = "r";
constexpr std::string_view kAutorun = "autorun";

// "/" leads both switches and absolute paths here; only the known switch names are switches.
bool IsDocument(const std::string& param) {
  if (param.empty() || param.front() == '-') return false;
  // "/s" is a switch, but "/home/a.mp3" is a document.
  if (param.front() != '/') return true;
  for (std::string_view name : {kStop, kRestart, kAutorun}) {
    if (SameText(std::string_view(param).substr(1), name)) return false;
  }
  return true;
}

}  // namespace

StartSwitches ParseStartSwitches(const std::vector<std::string>& params) {
  StartSwitches switches;
  switches.stop = FindCmdLineSwitch(params, kStop, "-/");
  switches.restart = FindCmdLineSwitch(params, kRestart, "-/");
  // Only autorun also accepts a leading backslash.
  switches.autorun = FindCmdLineSwitch(params, kAutorun, "-/\\");
  // Only the first parameter can be a document: "-r x" gives none.
  if (!params.empty() && IsDocument(params.front())) switches.document = params.front();
  return switches;
}

}  // namespace tunevale
