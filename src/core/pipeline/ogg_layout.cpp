/*
 * Walks an Ogg file page by page. Each page's length is its 27-byte header, plus a lacing table
 * with as many bytes as the header's last byte says, plus the sum of those lacing bytes.
 */
#include "pipeline/ogg_layout.h"

#include <cstring>

namespace tunevale {

namespace {

constexpr std::size_t kPageHeaderSize = 27;
constexpr std::uint8_t kEndOfStream = 0x04;

}  // namespace

bool OggIsWhole(FileBytes& file) {
  const std::uint64_t end = file.Size();
  std::uint64_t offset = 0;
  std::uint8_t flags = 0;
  while (offset < end) {
    std::uint8_t header[kPageHeaderSize];
    std::uint8_t lacing[255];
    if (!file.Read(offset, header, kPageHeaderSize) || std::memcmp(header, "OggS", 4) != 0 ||
        header[4] != 0) {
      return false;
    }
    const std::size_t segments = header[26];
    if (!file.Read(offset + kPageHeaderSize, lacing, segments)) return false;
    std::uint64_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += lacing[i];
    offset += kPageHeaderSize + segments + body;
    flags = header[5];
  }
  // Only the last page's flags count here, and that page must carry the end-of-stream flag.
  return offset == end && end > 0 && (flags & kEndOfStream);
}

}  // namespace tunevale
