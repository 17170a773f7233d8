#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "util/date_time.h"

namespace tunevale {

// A moment in UTC as the file system stores it.
struct FileTime {
  int64_t seconds = 0;  // since 1 January 1970
  uint32_t nanoseconds = 0;
};

// The birth time of a file or folder where the file system records one; elsewhere the older
// of its modification and status-change times, the closest it keeps. Nothing when the path
// cannot be read.
std::optional<FileTime> GetFileCreationTime(const std::string& path);

// Calendar conversion only: no time-zone shift.
DateTime FileTimeToDateTime(const FileTime& time);

}  // namespace tunevale
