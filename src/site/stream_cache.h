#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "catalogue.h"

namespace tunevale::site {

// Makes each song's FLV once and keeps it in a folder for later runs.
class StreamCache {
 public:
  StreamCache(std::string folder, int seconds);

  // The file's bytes; nothing (and the reason in error) when it cannot be made.
  std::optional<std::string> Bytes(const Song& song, std::string& error);

 private:
  std::string folder_;
  int seconds_;
  std::mutex mutex_;  // one maker at a time: the files are small and quick to make
};

}  // namespace tunevale::site
