#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "util/dispatcher.h"

namespace tunevale {

// The UI-thread loop of the command-line program and of tests: runs posted closures one at a
// time on the thread that calls Run.
class EventLoop : public Dispatcher {
 public:
  void Post(std::function<void()> task) override;
  void PostAfter(std::chrono::milliseconds delay, std::function<void()> task) override;

  // Runs closures until Quit is called.
  void Run();
  // Runs closures until the condition holds (checked after each one) or the time is up;
  // returns the condition's last value.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // Runs what is queued or due now and returns.
  void ProcessPending();
  void Quit();

 private:
  using Clock = std::chrono::steady_clock;

  // Moves timers that are due into the queue; the lock is held.
  void PromoteDueTimers();
  // Waits for work until the deadline; false when there is none by then.
  bool WaitForWork(std::unique_lock<std::mutex>& lock, Clock::time_point deadline);
  bool RunOne(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  // Keyed by due time and then by posting order, so equal times keep their order.
  std::map<std::pair<Clock::time_point, uint64_t>, std::function<void()>> timers_;
  uint64_t timerCount_ = 0;
  bool quit_ = false;
};

}  // namespace tunevale
