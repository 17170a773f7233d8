#include "stream_cache.h"

#include <unistd.h>

#include <filesystem>

#include "flv_maker.h"
#include "flv_repeat.h"

namespace tunevale::site {

StreamCache::StreamCache(std::string folder, int seconds)
    : folder_(std::move(folder)), seconds_(seconds) {}

template <typename Make>
bool StreamCache::MakeOnce(const std::string& path, Make make, std::string& error) {
  if (std::filesystem::exists(path)) return true;
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  const std::string temp = path + ".part" + std::to_string(::getpid());
  error = make(temp);
  if (error.empty()) std::filesystem::rename(temp, path, ignored);
  if (!error.empty()) std::filesystem::remove(temp, ignored);
  return error.empty();
}

std::optional<std::string> StreamCache::Path(const Song& song, int64_t bytes, std::string& error) {
  const std::string songPath = folder_ + "/" + song.id + "-" + std::to_string(seconds_) + "s";
  std::lock_guard lock(mutex_);
  if (!MakeOnce(
          songPath + ".flv", [&](const std::string& temp) { return MakeFlv(song, seconds_, temp); },
          error)) {
    return std::nullopt;
  }
  if (bytes <= 0) return songPath + ".flv";
  const std::string longPath = songPath + "-" + std::to_string(bytes) + "b.flv";
  if (!MakeOnce(
          longPath,
          [&](const std::string& temp) { return RepeatFlv(songPath + ".flv", bytes, temp); },
          error)) {
    return std::nullopt;
  }
  return longPath;
}

}  // namespace tunevale::site
