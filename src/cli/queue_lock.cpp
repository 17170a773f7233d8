/*
 * Decides which process runs the download queue. It loops on creating the instance lock, checking
 * for a running window each time the lock is held elsewhere. Another tunevale-cli is waited for at
 * 200 ms intervals, while a window that answers is returned at once.
 */
#include "queue_lock.h"

#include <cstdio>
#include <thread>

#include "config/key_access.h"

namespace tunevale {

namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(200);

}  // namespace

QueueLock TakeQueueLock(const TSettings& settings) {
  QueueLock queue;
  const InstanceChannel channel = InstanceChannelFor(Read(settings, key::AppGUID));
  // A channel that cannot be prepared is returned as an error before any lock is tried.
  if (const Status ready = PrepareInstanceChannel(channel); !ready) {
    queue.error = ready.error;
    return queue;
  }
  const int appId = Read(settings, key::AppID);
  bool told = false;
  for (;;) {
    queue.lock = CreateUniqueMutex(channel.lockPath);
    if (queue.lock.Created()) return queue;
    // An error means the lock could not be made at all, unlike an ordinary case of the lock being
    // held elsewhere.
    if (!queue.lock.Error().empty()) {
      queue.error = queue.lock.Error();
      return queue;
    }
    // The window answers once it listens; a tunevale-cli never does.
    queue.window = FindRunningInstance(channel, appId);
    if (queue.window) return queue;
    if (!told) {
      std::fputs(
          "tunevale-cli: another Tunevale process is using the download queue; waiting until "
          "it has ended...\n",
          stderr);
      told = true;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

int ReportUnusableQueue(const QueueLock& queue) {
  if (!queue.error.empty()) {
    std::fprintf(stderr, "tunevale-cli: the download queue cannot be locked safely: %s\n",
                 queue.error.c_str());
  } else {
    std::fputs(
        "tunevale-cli: the Tunevale window is running and owns the download queue; use its "
        "download list, or exit it first\n",
        stderr);
  }
  return 1;
}

}  // namespace tunevale
