#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "util/dispatcher.h"

namespace tunevale {

// The UI-thread loop of the command-line program and of tests: runs posted closures one at a
// time on the thread that calls Run.
class EventLoop : public Dispatcher {
 public:
  void Post(std::function<void()> task) override;

  // Runs closures until Quit is called.
  void Run();
  // Runs closures until the condition holds (checked after each one) or the time is up;
  // returns the condition's last value.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // Runs what is queued now and returns.
  void ProcessPending();
  void Quit();

 private:
  bool RunOne(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool quit_ = false;
};

}  // namespace tunevale
