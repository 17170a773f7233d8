/*
 * Watches the site from a background thread, waking once a second or as soon as the destructor
 * signals, and stops the server when the time limit runs out or the use file is no longer locked
 * by anyone. The destructor signals the thread under the same mutex it waits on and then joins it,
 * so no Stop call can come after the lifetime object is gone.
 */
#include "site_lifetime.h"

#include <chrono>
#include <cstdio>

namespace tunevale::site {

SiteLifetime::SiteLifetime(const SiteOptions& options, SiteServer& server)
    : options_(options), server_(server) {
  // With neither limit set, no thread is started and the destructor has nothing to join.
  if (options_.maxSeconds <= 0 && options_.whileUsed.empty()) return;
  watcher_ = std::thread([this] {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options_.maxSeconds);
    std::unique_lock lock(mutex_);
    // wait_for returns true only once done_ is set, which ends the loop; each one-second timeout
    // runs the checks again.
    while (!ended_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; })) {
      const bool timeUp = options_.maxSeconds > 0 && std::chrono::steady_clock::now() >= deadline;
      if (timeUp || Over()) {
        server_.Stop();
        return;
      }
    }
  });
}

bool SiteLifetime::Over() {
  if (options_.whileUsed.empty()) return false;
  // A zero wait makes this a single non-blocking try: it succeeds only when no process holds a
  // shared lock.
  unused_ = FileLock::Take(options_.whileUsed, FileLock::Kind::kExclusive, std::chrono::seconds(0));
  if (unused_.Held()) return true;
  // Nobody could hold a lock on a file that cannot be made.
  if (unused_.Busy()) return false;
  std::fprintf(stderr, "tunevale-site: %s\n", unused_.Error().c_str());
  // Any other failure to lock is reported and ends the site.
  return true;
}

SiteLifetime::~SiteLifetime() {
  {
    std::lock_guard lock(mutex_);
    // done_ is set under the mutex so the waiting thread cannot miss it between its check and its
    // wait.
    done_ = true;
  }
  ended_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

}  // namespace tunevale::site
