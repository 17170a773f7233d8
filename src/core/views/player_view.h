#pragma once

#include <string>

namespace tunevale {

// The preview player strip, driven by commands written to its variable "callbackvar":
// "Stop,", "Title," + title, "Wait,", "Play," + stream address.
class PlayerView {
 public:
  virtual void SetCallbackVar(const std::string& command) = 0;

 protected:
  ~PlayerView() = default;
};

}  // namespace tunevale
