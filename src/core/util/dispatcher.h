#pragma once

#include <functional>

namespace tunevale {

// Hands work to the UI thread, where all program state lives. Safe to call from any thread;
// closures run in the order they were posted.
class Dispatcher {
 public:
  virtual ~Dispatcher() = default;
  virtual void Post(std::function<void()> task) = 0;
};

}  // namespace tunevale
