/*
 * Checks the end of an FLV file against its last tag. The size field that closes the file must
 * point back to a tag header of the same size and a known type. A file that holds only the header
 * and the first size field counts as whole.
 */
#include "pipeline/flv_layout.h"

namespace tunevale {

namespace {

constexpr std::uint64_t kHeaderSize = 9;
constexpr std::uint64_t kTagHeaderSize = 11;
constexpr std::uint64_t kSizeFieldSize = 4;

bool IsTagType(std::uint8_t type) {
  const int kind = type & 0x1f;                 // the upper bits flag filtered (encrypted) tags
  return kind == 8 || kind == 9 || kind == 18;  // audio, video, script data
}

}  // namespace

bool FlvIsWhole(FileBytes& file) {
  std::uint8_t header[kHeaderSize];
  std::uint8_t sizeField[kSizeFieldSize];
  std::uint8_t tagHeader[kTagHeaderSize];
  const std::uint64_t fileSize = file.Size();
  if (!file.Read(0, header, kHeaderSize)) return false;
  // Header bytes 5 to 8 give the header's own length; the first tag follows it and a four-byte
  // size field.
  const std::uint64_t firstTag = BigEndian(header + 5, 4) + kSizeFieldSize;
  if (firstTag > fileSize || !file.Read(fileSize - kSizeFieldSize, sizeField, kSizeFieldSize)) {
    return false;
  }
  if (fileSize == firstTag) return true;
  const std::uint64_t lastTagSize = BigEndian(sizeField, 4);
  // For example, a last size of 111 must land on a tag header whose 3-byte data size is 100, and
  // that tag must fit after the start of the first tag.
  return lastTagSize >= kTagHeaderSize && lastTagSize + kSizeFieldSize <= fileSize - firstTag &&
         file.Read(fileSize - kSizeFieldSize - lastTagSize, tagHeader, kTagHeaderSize) &&
         IsTagType(tagHeader[0]) && BigEndian(tagHeader + 1, 3) + kTagHeaderSize == lastTagSize;
}

}  // namespace tunevale
