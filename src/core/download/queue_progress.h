#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include "download/download_list.h"

namespace tunevale {

// What the status strip and the tray tell of the tasks of a run: only those that will run
// count, so a paused or failed task takes no part, and sizes are the streams' own as far as
// answers (of this run or one before a restart) told them.
struct QueueProgress {
  int made = 0;               // tasks whose file is in place
  int total = 0;              // tasks that will run, or have
  int percent = 0;            // of their streams together; a downloaded one counts whole
  double bytesPerSecond = 0;  // of the running transfers together
  // Of the streams still to come; a stream of unknown size taken as large as the known ones.
  // Nothing when no size is known yet.
  std::optional<uint64_t> bytesLeft;
  // At that rate; negative when it cannot be told.
  int64_t secondsLeft = -1;
};

// Over the list's tasks with these ids (TDownloadItem::Id); ids no longer held are passed over.
QueueProgress ProgressOf(const TDownloadList& list, const std::set<uint64_t>& taskIds);

}  // namespace tunevale
