/*
 * Implements the Dispatcher as a loop on one thread. Post appends to a queue and PostAfter files a
 * timer keyed by due time and sequence; both wake the waiting thread. Run, RunUntil and
 * ProcessPending hold mutex_ while they move due timers into the queue, and release it only around
 * each closure.
 */
#include "util/event_loop.h"

namespace tunevale {

void EventLoop::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void EventLoop::PostAfter(std::chrono::milliseconds delay, std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    timers_.emplace(std::make_pair(Clock::now() + delay, timerCount_++), std::move(task));
  }
  wake_.notify_one();
}

void EventLoop::PromoteDueTimers() {
  const auto now = Clock::now();
  while (!timers_.empty() && timers_.begin()->first.first <= now) {
    tasks_.push_back(std::move(timers_.begin()->second));
    timers_.erase(timers_.begin());
  }
}

bool EventLoop::WaitForWork(std::unique_lock<std::mutex>& lock, Clock::time_point deadline) {
  for (;;) {
    PromoteDueTimers();
    // Quit counts as work, so that Run sees quit_ without waiting.
    if (!tasks_.empty() || quit_) return true;
    auto until = deadline;
    if (!timers_.empty() && timers_.begin()->first.first < until) {
      until = timers_.begin()->first.first;
    }
    // Checked after the promotion, so a timer that is due at the deadline still runs.
    if (Clock::now() >= deadline) return false;
    // Waits until the next timer or the deadline, whichever is first, so a timer fires without any
    // Post to wake the thread.
    wake_.wait_until(lock, until);
  }
}

bool EventLoop::RunOne(std::unique_lock<std::mutex>& lock) {
  if (tasks_.empty()) return false;
  auto task = std::move(tasks_.front());
  tasks_.pop_front();
  // The lock is released so that the closure can post more work without blocking on the mutex.
  lock.unlock();
  task();
  lock.lock();
  return true;
}

void EventLoop::Run() {
  std::unique_lock lock(mutex_);
  quit_ = false;
  while (!quit_) {
    WaitForWork(lock, Clock::time_point::max());
    RunOne(lock);
  }
}

bool EventLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    // The condition is checked without the lock, so it may post.
    lock.unlock();
    const bool finished = done();
    lock.lock();
    if (finished) return true;
    if (!WaitForWork(lock, deadline)) {
      lock.unlock();
      return done();
    }
    RunOne(lock);
  }
}

void EventLoop::ProcessPending() {
  std::unique_lock lock(mutex_);
  PromoteDueTimers();
  // Only as many closures as were queued at entry: what those closures post waits for the next
  // call, so a closure that posts itself again cannot keep this from returning.
  for (size_t count = tasks_.size(); count > 0 && RunOne(lock); --count) {
  }
}

void EventLoop::Quit() {
  // Posted, so closures queued before Quit still run first.
  Post([this] { quit_ = true; });
}

}  // namespace tunevale
