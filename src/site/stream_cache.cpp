/*
 * Keeps made song streams in one folder and makes each at most once. Path names the file from the
 * song id and the stream length, makes the base stream through MakeStream, and for an FLV request
 * with a byte count also makes a longer copy with RepeatFlv. MakeOnce writes under a temporary
 * name and renames it into place, so a finished name only ever appears whole. Long copies share a
 * byte budget that MakeRoom keeps by deleting the oldest ones first, and all making happens under
 * the one mutex that Path holds.
 */
#include "stream_cache.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "flv_repeat.h"

namespace tunevale::site {

namespace {

// Only files with this ending count toward the long-stream budget, so MakeRoom never touches a
// base stream such as "ID-30s.flv".
constexpr std::string_view kLongSuffix = "b.flv";

}  // namespace

StreamCache::StreamCache(std::string folder, int seconds, int64_t longLimit)
    : folder_(std::move(folder)), seconds_(seconds), longLimit_(longLimit) {}

void StreamCache::MakeRoom(int64_t bytes) {
  namespace fs = std::filesystem;
  struct Long {
    fs::path path;
    fs::file_time_type written;
    int64_t size;
  };
  std::vector<Long> longs;
  int64_t total = 0;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(kLongSuffix) || !entry.is_regular_file(error)) continue;
    const auto size = static_cast<int64_t>(entry.file_size(error));
    longs.push_back({entry.path(), entry.last_write_time(error), size});
    total += size;
  }
  std::sort(longs.begin(), longs.end(),
            [](const Long& a, const Long& b) { return a.written < b.written; });
  // Oldest first, stopping once the new file fits: with a limit of 100, files of 40 then 50 and a
  // request of 30, 120 is too much, so the 40 goes and 50 + 30 = 80 fits.
  for (const Long& old : longs) {
    if (total + bytes <= longLimit_) break;
    // A stream being served stays readable through its open file.
    if (fs::remove(old.path, error)) total -= old.size;
  }
}

template <typename Make>
bool StreamCache::MakeOnce(const std::string& path, Make make, std::string& error) {
  if (std::filesystem::exists(path)) return true;
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  // The process id keeps two processes sharing the folder from writing the same temporary file;
  // the mutex only orders makers within one process.
  const std::string temp = path + ".part" + std::to_string(::getpid());
  error = make(temp);
  if (error.empty()) std::filesystem::rename(temp, path, ignored);
  if (!error.empty()) std::filesystem::remove(temp, ignored);
  return error.empty();
}

std::optional<std::string> StreamCache::Path(const Song& song, StreamKind kind, int64_t bytes,
                                             std::string& error) {
  const std::string songPath = folder_ + "/" + song.id + "-" + std::to_string(seconds_) + "s";
  std::lock_guard lock(mutex_);
  const std::string path = songPath + "." + StreamExt(kind);
  if (!MakeOnce(
          path, [&](const std::string& temp) { return MakeStream(song, kind, seconds_, temp); },
          error)) {
    return std::nullopt;
  }
  // Audio kinds and a byte count of zero or less get the base file as it is; only FLV is
  // lengthened.
  if (bytes <= 0 || kind != StreamKind::kFlv) return path;
  if (bytes > longLimit_) {
    error = "a stream of " + std::to_string(bytes) + " bytes is beyond the cache limit of " +
            std::to_string(longLimit_) + " bytes";
    return std::nullopt;
  }
  const std::string longPath = songPath + "-" + std::to_string(bytes) + std::string(kLongSuffix);
  if (!MakeOnce(
          longPath,
          [&](const std::string& temp) {
            // Room is made only when the long file is missing, because MakeOnce returns before
            // calling make when the file exists.
            MakeRoom(bytes);
            return RepeatFlv(songPath + ".flv", bytes, temp);
          },
          error)) {
    return std::nullopt;
  }
  return longPath;
}

}  // namespace tunevale::site
