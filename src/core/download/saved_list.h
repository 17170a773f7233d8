#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "download/download_types.h"

namespace tunevale {

// What downloadlist.sav keeps of a task: enough to run its whole chain again.
struct SavedTask {
  std::string url;       // the address the task was added with
  std::string fileName;  // the file its last step writes
  std::string caption;
  std::vector<std::string> comment;  // the owner's Name=Value parameters
  // Finished, converting (its download is complete) or ready: nothing of a running step
  // survives.
  EDownloadState state = KReady;
  TRedirOptions redirect;  // as the task was added, not as far as it got
  std::string failReason;  // why its last try failed
  // The size of the whole stream, once known: a converting task's download is whole at this
  // size, and a ready task's partial download is continued only from a stream of this size.
  uint64_t streamSize = 0;
  // A ready task the user paused: it waits for a resume, its partial download kept.
  bool paused = false;
};

// Section "Global" with "ItemCount", then one section per task named by its index.
std::string SerializeSavedList(const std::vector<SavedTask>& tasks);

// Reads sections 0 .. ItemCount-1 that exist, in order (every section that exists when
// ItemCount is missing, negative or beyond the integer range), after a UTF-8 byte order mark,
// with line ends of any kind; a section without an address is skipped, since such a task could
// only fail. Values are cut at 2047 characters. "State" 5 reads as finished, 8 as converting,
// anything else as ready; "FileSize", "FailReason" and "Paused" (of a ready task) are this
// program's own keys, which other readers pass over (older ones read "FileSize" of a converting
// task only).
std::vector<SavedTask> ParseSavedList(std::string_view text);

// A text that holds something, but no task nor an empty list: what a save would destroy.
bool IsUnreadableSavedList(std::string_view text);

// Both of the above from one reading of the text, for lists that run to many thousands.
struct SavedListReading {
  std::vector<SavedTask> tasks;
  bool unreadable = false;
};
SavedListReading ReadSavedList(std::string_view text);

// The tasks as the queue takes them up, read in order as if each were queued now: a task of a
// song (TaskIdentity) whose earlier task has not finished is dropped, since both would run; a
// finished one gives way, the later task taking its place. A task whose download file (letters
// compared without case) an earlier one has is dropped, since both would write it, and a
// converting task whose download file is not there whole at its size starts over, ready.
std::vector<SavedTask> ResolveSavedTasks(std::vector<SavedTask> tasks);

}  // namespace tunevale
