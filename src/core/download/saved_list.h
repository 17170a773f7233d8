#pragma once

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
  EDownloadState state = KReady;     // only KFinished survives; anything else reloads as ready
  TRedirOptions redirect;            // as the task was added, not as far as it got
};

// Section "Global" with "ItemCount", then one section per task named by its index.
std::string SerializeSavedList(const std::vector<SavedTask>& tasks);

// Reads sections 0 .. ItemCount-1 that exist, in order; a section without an address is
// skipped, since such a task could only fail. Values are cut at 2047 characters.
std::vector<SavedTask> ParseSavedList(std::string_view text);

}  // namespace tunevale
