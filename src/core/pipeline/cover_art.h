#pragma once

#include <string>

#include "util/status.h"

namespace tunevale {

// A cover as players show it: the picture's centre cut to a square, at most this many pixels a
// side, as JPEG.
inline constexpr int kCoverSide = 500;

struct CoverArt {
  Status status;     // why there is no cover
  std::string jpeg;  // the cover, when status is ok
};

// Makes the cover from a fetched picture (JPEG, PNG, WebP, BMP or GIF). A picture that is not
// one of these, is too large to decode safely, or whose square would be only a few pixels
// wide gives no cover and the reason.
CoverArt MakeCoverArt(const std::string& picture);

}  // namespace tunevale
