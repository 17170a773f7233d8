#pragma once

#include <string>
#include <string_view>

namespace tunevale {

// A command written to the player's variable "callbackvar": a name, a comma, an argument.
//   "Stop,"          stop what is playing
//   "Title," + text  show the title
//   "Wait,"          show the waiting state while the stream address is found
//   "Play," + url    play that stream
enum class PlayerCommandKind { kUnknown, kStop, kTitle, kWait, kPlay };

struct PlayerCommand {
  PlayerCommandKind kind = PlayerCommandKind::kUnknown;
  std::string argument;  // everything after the first comma
};

// Names are compared exactly; a text without a comma or with another name is kUnknown.
PlayerCommand ParsePlayerCommand(std::string_view text);

}  // namespace tunevale
