#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace tunevale {

// The formats a song is converted to, by their "MusicConvertingType" index.
inline constexpr std::array<std::string_view, 3> kConvertTypes{"mp3", "aac", "m4a"};

inline bool IsConvertType(std::string_view type) {
  return std::find(kConvertTypes.begin(), kConvertTypes.end(), type) != kConvertTypes.end();
}

}  // namespace tunevale
