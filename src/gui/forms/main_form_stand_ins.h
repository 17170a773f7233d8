#pragma once

#include <string>

#include "views/player_view.h"

namespace tunevale {

// What the main window shows until its player is built: TfrmMainForm makes it in its
// constructor, where the real one will take its place (the player's widget into `pnPlayer`).

// No player yet: its commands are dropped.
class NoPlayerView final : public PlayerView {
 public:
  void SetCallbackVar(const std::string&) override {}
};

}  // namespace tunevale
