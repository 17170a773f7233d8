#pragma once

#include <cstdint>
#include <string>

namespace tunevale::site {

// Writes an FLV of at least `bytes` bytes made of the source FLV's frames played over and over,
// their times running on, so that a long stream costs a file copy and not an encoding. Empty on
// success, else what went wrong.
std::string RepeatFlv(const std::string& sourcePath, int64_t bytes, const std::string& path);

}  // namespace tunevale::site
