#pragma once

#include <string>

namespace tunevale {

// The preview player strip, driven by commands written to its variable "callbackvar":
// "Stop,", "Title," + title, "Wait,", "Play," + stream address.
class PlayerView {
 public:
  virtual ~PlayerView() = default;
  virtual void SetCallbackVar(const std::string& command) = 0;
};

}  // namespace tunevale
