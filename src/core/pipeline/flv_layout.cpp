#include "pipeline/flv_layout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

namespace tunevale {

namespace {

constexpr uint64_t kHeaderSize = 9;
constexpr uint64_t kTagHeaderSize = 11;
constexpr uint64_t kSizeFieldSize = 4;

uint32_t BigEndian(const unsigned char* bytes, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

bool ReadAt(int fd, uint64_t offset, unsigned char* into, size_t count) {
  return ::pread(fd, into, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
}

bool IsTagType(unsigned char type) {
  const int kind = type & 0x1f;                 // the upper bits flag filtered (encrypted) tags
  return kind == 8 || kind == 9 || kind == 18;  // audio, video, script data
}

Status Truncated(const std::string& path) {
  return Status::Error("The FLV file " + path + " is truncated or damaged");
}

}  // namespace

Status CheckFlvEnding(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::Error("Cannot open " + path);
  struct stat info {};
  unsigned char header[kHeaderSize];
  unsigned char sizeField[kSizeFieldSize];
  unsigned char tagHeader[kTagHeaderSize];
  bool complete = ::fstat(fd, &info) == 0 && ReadAt(fd, 0, header, kHeaderSize);
  const uint64_t fileSize = static_cast<uint64_t>(info.st_size);
  const uint64_t firstTag = complete ? BigEndian(header + 5, 4) + kSizeFieldSize : 0;
  complete = complete && firstTag <= fileSize &&
             ReadAt(fd, fileSize - kSizeFieldSize, sizeField, kSizeFieldSize);
  if (complete && fileSize > firstTag) {
    const uint64_t lastTagSize = BigEndian(sizeField, 4);
    complete =
        lastTagSize >= kTagHeaderSize && lastTagSize + kSizeFieldSize <= fileSize - firstTag &&
        ReadAt(fd, fileSize - kSizeFieldSize - lastTagSize, tagHeader, kTagHeaderSize) &&
        IsTagType(tagHeader[0]) && BigEndian(tagHeader + 1, 3) + kTagHeaderSize == lastTagSize;
  }
  ::close(fd);
  return complete ? Status::Ok() : Truncated(path);
}

}  // namespace tunevale
