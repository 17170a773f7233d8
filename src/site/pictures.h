#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "catalogue.h"

namespace tunevale::site {

// The site's picture of each video (at "/vi/ID/hqdefault.jpg"): a 640 x 360 JPEG, wider than
// high as the videos are, with a square of the song's own colour in its middle and dark bars
// at both sides, so that a cover cut from the wrong place shows. Made once into the cache
// folder beside the streams.
class PictureCache {
 public:
  explicit PictureCache(std::string folder);

  // The picture's bytes, made first when missing; nothing (and the reason in error) when it
  // cannot be made.
  std::optional<std::string> Picture(const Song& song, std::string& error);

 private:
  std::string folder_;
  std::mutex mutex_;  // one maker at a time
};

// A body of that many bytes that begins like a JPEG and is none: a picture far too large.
std::string OversizedPicture(size_t bytes);

}  // namespace tunevale::site
