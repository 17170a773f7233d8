#include "util/event_loop.h"

namespace tunevale {

void EventLoop::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

bool EventLoop::RunOne(std::unique_lock<std::mutex>& lock) {
  if (tasks_.empty()) return false;
  auto task = std::move(tasks_.front());
  tasks_.pop_front();
  lock.unlock();
  task();
  lock.lock();
  return true;
}

void EventLoop::Run() {
  std::unique_lock lock(mutex_);
  quit_ = false;
  while (!quit_) {
    wake_.wait(lock, [this] { return quit_ || !tasks_.empty(); });
    RunOne(lock);
  }
}

bool EventLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    lock.unlock();
    const bool finished = done();
    lock.lock();
    if (finished) return true;
    if (!wake_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) {
      lock.unlock();
      return done();
    }
    RunOne(lock);
  }
}

void EventLoop::ProcessPending() {
  std::unique_lock lock(mutex_);
  for (size_t count = tasks_.size(); count > 0 && RunOne(lock); --count) {
  }
}

void EventLoop::Quit() {
  Post([this] { quit_ = true; });
}

}  // namespace tunevale
