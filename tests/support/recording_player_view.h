#pragma once

#include <string>
#include <vector>

#include "views/player_view.h"

namespace tunevale::test {

// Records the commands written to the player's variable.
class RecordingPlayerView final : public PlayerView {
 public:
  void SetCallbackVar(const std::string& command) override { commands.push_back(command); }

  std::vector<std::string> commands;
};

}  // namespace tunevale::test
