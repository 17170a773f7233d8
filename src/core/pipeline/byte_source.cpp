/*
 * Reads a file at any offset with pread. Small reads are served from one cached block of up to 64
 * KiB, which is refilled from the requested offset whenever a read falls outside it. Reads larger
 * than the block go straight to the file. BigEndian turns header bytes into numbers.
 */
#include "pipeline/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace tunevale {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

std::uint64_t BigEndian(const std::uint8_t* bytes, int count) {
  std::uint64_t value = 0;
  // Each byte is shifted in below the earlier ones: bytes 01 02 give 0x0102.
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

FileBytes::FileBytes(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  struct stat info {};
  if (fd_ >= 0 && ::fstat(fd_, &info) == 0) size_ = static_cast<std::uint64_t>(info.st_size);
}

FileBytes::~FileBytes() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileBytes::Read(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
  // The test is written as count > size_ - offset, so a huge count cannot wrap the sum around.
  if (fd_ < 0 || offset > size_ || count > size_ - offset) return false;
  if (count > kBlockSize) {
    return ::pread(fd_, into, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
  }
  if (offset < blockStart_ || offset + count > blockStart_ + block_.size()) {
    // Near the end of the file the block shrinks to what remains, so the pread that fills it can
    // get every byte it asks for.
    block_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, size_ - offset)));
    const ssize_t read = ::pread(fd_, block_.data(), block_.size(), static_cast<off_t>(offset));
    if (read != static_cast<ssize_t>(block_.size())) {
      block_.clear();
      return false;
    }
    blockStart_ = offset;
  }
  std::memcpy(into, block_.data() + (offset - blockStart_), count);
  return true;
}

}  // namespace tunevale
