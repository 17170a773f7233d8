#include "stream_cache.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "flv_maker.h"

namespace tunevale::site {

StreamCache::StreamCache(std::string folder, int seconds)
    : folder_(std::move(folder)), seconds_(seconds) {}

std::optional<std::string> StreamCache::Bytes(const Song& song, std::string& error) {
  const std::string path = folder_ + "/" + song.id + "-" + std::to_string(seconds_) + "s.flv";
  std::lock_guard lock(mutex_);
  if (!std::filesystem::exists(path)) {
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    const std::string temp = path + ".part" + std::to_string(::getpid());
    error = MakeFlv(song, seconds_, temp);
    if (!error.empty()) return std::nullopt;
    std::filesystem::rename(temp, path, ignored);
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  return bytes.str();
}

}  // namespace tunevale::site
