#pragma once

#include <cstddef>
#include <string>

namespace tunevale {

// The longest file name given to a song: what file systems allow (255 bytes), less room for
// what is added to it on the way (a "(n)" to make it unique, ".mtd" for its download, the
// converter's ".XXXXXX" while it writes).
inline constexpr size_t kMaxSongFileName = 223;

// The path with its file name cut to maxBytes, keeping the extension and whole UTF-8
// characters; a name that fits stays as it is.
std::string ShortenFileName(const std::string& path, size_t maxBytes = kMaxSongFileName);

}  // namespace tunevale
