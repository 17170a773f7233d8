/*
 * Splits a command at its first comma into a name and the rest.
 */
#include "player/player_command.h"

namespace tunevale {

PlayerCommand ParsePlayerCommand(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return {};
  const std::string_view name = text.substr(0, comma);
  PlayerCommand command;
  command.argument = std::string(text.substr(comma + 1));
  if (name == "Stop") command.kind = PlayerCommandKind::kStop;
  if (name == "Title") command.kind = PlayerCommandKind::kTitle;
  if (name == "Wait") command.kind = PlayerCommandKind::kWait;
  if (name == "Play") command.kind = PlayerCommandKind::kPlay;
  return command;
}

}  // namespace tunevale
