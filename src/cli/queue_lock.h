#pragma once

#include <optional>
#include <string>

#include "app/instance_client.h"
#include "config/settings.h"
#include "platform/unique_mutex.h"

namespace tunevale {

// Who runs the download queue while a command that changes it, or the temporary folder,
// works: this process (it holds the instance lock, as the window does), or the running window.
struct QueueLock {
  UniqueMutex lock;                       // held: the queue is ours
  std::optional<RunningInstance> window;  // else the window that owns it
  std::string error;  // neither: the lock's folder is not safe, or the lock cannot be made
};

// Takes the instance lock. While another tunevale-cli holds it, says so once on standard error
// and waits until it ends; a running window is found instead of waited for.
QueueLock TakeQueueLock(const TSettings& settings);

// Says on standard error why a command cannot change the queue: the lock's folder is not safe
// (error), or the window owns the queue. The exit status for that.
int ReportUnusableQueue(const QueueLock& queue);

}  // namespace tunevale
