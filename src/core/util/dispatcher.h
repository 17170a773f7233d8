#pragma once

#include <chrono>
#include <functional>

namespace tunevale {

// Hands work to the UI thread, where all program state lives. Safe to call from any thread;
// closures run in the order they were posted.
class Dispatcher {
 public:
  virtual ~Dispatcher() = default;
  virtual void Post(std::function<void()> task) = 0;
  // Runs the closure on the UI thread once the delay has passed.
  virtual void PostAfter(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

}  // namespace tunevale
