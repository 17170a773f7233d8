/*
 * Reads a file's birth time through statx, falling back to the older of its modification and
 * status-change times, and converts such a time to a day-count DateTime.
 */
#include "platform/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tunevale {

std::optional<FileTime> GetFileCreationTime(const std::string& path) {
  struct statx info {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME | STATX_CTIME, &info) != 0) {
    return std::nullopt;
  }
  // The mask tells which fields the file system filled in; a requested birth time may be absent.
  if (info.stx_mask & STATX_BTIME) {
    return FileTime{info.stx_btime.tv_sec, info.stx_btime.tv_nsec};
  }
  const auto& m = info.stx_mtime;
  const auto& c = info.stx_ctime;
  const bool modifiedFirst =
      m.tv_sec < c.tv_sec || (m.tv_sec == c.tv_sec && m.tv_nsec <= c.tv_nsec);
  const auto& older = modifiedFirst ? m : c;
  return FileTime{older.tv_sec, older.tv_nsec};
}

DateTime FileTimeToDateTime(const FileTime& time) {
  constexpr double kUnixEpochDay = 25569.0;  // 1 January 1970 as a day number
  // Example: 86400 seconds gives 25569 + 1 = 25570.0.
  return kUnixEpochDay + (static_cast<double>(time.seconds) + time.nanoseconds / 1e9) / 86400.0;
}

}  // namespace tunevale
