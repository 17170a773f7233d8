#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/file_lock.h"
#include "site_options.h"
#include "site_server.h"

namespace tunevale::site {

// Stops the server once its time is up (--max-seconds) or no program uses it any more
// (--while-used), looked at once a second. Ends with the server, which it must outlive.
class SiteLifetime {
 public:
  SiteLifetime(const SiteOptions& options, SiteServer& server);
  ~SiteLifetime();
  SiteLifetime(const SiteLifetime&) = delete;
  SiteLifetime& operator=(const SiteLifetime&) = delete;

 private:
  bool Over();

  const SiteOptions& options_;
  SiteServer& server_;
  // Kept once taken: a program that comes while the site ends waits for its shared lock
  // until the site is gone, and then starts another one instead of using this one.
  FileLock unused_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread watcher_;
};

}  // namespace tunevale::site
