#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tunevale {

// A switch is present when any parameter is one of the leading characters followed by the
// name, compared without regard to case ("-S" and "/s" are switch s; "--s" is not).
bool FindCmdLineSwitch(const std::vector<std::string>& params, std::string_view name,
                       std::string_view leadingChars);

struct StartSwitches {
  bool stop = false;     // s: ask the running instance to exit, start nothing
  bool restart = false;  // r: ask it to exit, wait, then start
  bool autorun = false;  // start hidden in the tray
  // The first parameter when it is not a switch (it does not begin with "-", and begins with
  // "/" only as an absolute path): what a second start hands over.
  std::optional<std::string> document;
};

// params: the command line without the program name.
StartSwitches ParseStartSwitches(const std::vector<std::string>& params);

}  // namespace tunevale
