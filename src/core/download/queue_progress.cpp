/*
 * Adds up the progress of a chosen set of tasks. Tasks that will not run are skipped. Downloaded
 * tasks count whole, and tasks with a known size count by the share of bytes received.
 */
#include "download/queue_progress.h"

#include <algorithm>

namespace tunevale {

namespace {

bool WillRun(const TDownloadItem& item) {
  // A paused task counts only while it is ready; one that is still running counts.
  return item.State() != KFailed && !(item.Paused && item.State() == KReady);
}

bool Downloaded(const TDownloadItem& item) {
  return item.State() == KFinished || item.State() == KConverting;
}

}  // namespace

QueueProgress ProgressOf(const TDownloadList& list, const std::set<uint64_t>& taskIds) {
  QueueProgress progress;
  double fractions = 0;
  uint64_t knownLeft = 0;
  uint64_t knownSizes = 0;
  int known = 0;
  int unknown = 0;
  for (const uint64_t id : taskIds) {
    const TDownloadItem* item = list.FindById(id);
    if (!item || !WillRun(*item)) continue;
    ++progress.total;
    if (item->State() == KFinished) ++progress.made;
    if (item->State() == KDownloading) progress.bytesPerSecond += item->Rate.BytesPerSecond();
    if (Downloaded(*item)) {
      fractions += 1;
      continue;
    }
    if (item->StreamSize == 0) {
      ++unknown;
      continue;
    }
    // The received count is capped at the size, so an overshoot can neither pass 100% nor
    // underflow the bytes left.
    const uint64_t received = std::min(item->StreamReceived, item->StreamSize);
    fractions += static_cast<double>(received) / static_cast<double>(item->StreamSize);
    knownLeft += item->StreamSize - received;
    knownSizes += item->StreamSize;
    ++known;
  }
  // Example: two tasks, one done and one at half, give 1.5 × 100 / 2 = 75.
  if (progress.total > 0) progress.percent = static_cast<int>(fractions * 100 / progress.total);
  if (known > 0 || unknown == 0)
    progress.bytesLeft = knownLeft + unknown * (knownSizes / std::max(known, 1));
  if (progress.bytesLeft && progress.bytesPerSecond > 0) {
    progress.secondsLeft = static_cast<int64_t>(
        static_cast<double>(*progress.bytesLeft) / progress.bytesPerSecond + 0.5);
  }
  return progress;
}

}  // namespace tunevale
