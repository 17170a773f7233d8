#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "catalogue.h"

namespace tunevale::site {

// Makes each song's FLV once and keeps it in a folder for later runs.
class StreamCache {
 public:
  StreamCache(std::string folder, int seconds);

  // The path of the song's file, made first when missing; with `bytes` above 0 that of a long
  // stream of at least that size, the song's frames repeated. Nothing (and the reason in error)
  // when it cannot be made.
  std::optional<std::string> Path(const Song& song, int64_t bytes, std::string& error);

 private:
  // Makes the file at path with make(temp) unless it is there.
  template <typename Make>
  bool MakeOnce(const std::string& path, Make make, std::string& error);

  std::string folder_;
  int seconds_;
  std::mutex mutex_;  // one maker at a time; the files are read outside it
};

}  // namespace tunevale::site
