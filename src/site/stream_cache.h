#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "catalogue.h"
#include "stream_maker.h"

namespace tunevale::site {

// Makes each song's streams once and keeps them in a folder for later runs.
class StreamCache {
 public:
  // The long streams together take at most longLimit bytes.
  StreamCache(std::string folder, int seconds, int64_t longLimit);

  // The path of the song's file of that kind, made first when missing; with `bytes` above 0
  // that of a long FLV stream of at least that size, the song's frames repeated, for which the
  // oldest long streams make room. Nothing (and the reason in error) when it cannot be made,
  // or is beyond the limit.
  std::optional<std::string> Path(const Song& song, StreamKind kind, int64_t bytes,
                                  std::string& error);

 private:
  // Makes the file at path with make(temp) unless it is there.
  template <typename Make>
  bool MakeOnce(const std::string& path, Make make, std::string& error);
  // Removes the oldest long streams until `bytes` more fit within the limit.
  void MakeRoom(int64_t bytes);

  std::string folder_;
  int seconds_;
  int64_t longLimit_;
  std::mutex mutex_;  // one maker at a time; the files are read outside it
};

}  // namespace tunevale::site
