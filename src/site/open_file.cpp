/*
 * Wraps a read-only descriptor of a regular file. Its size is taken once at opening, and
 * positioned reads let many threads share it.
 */
#include "open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tunevale::site {

std::shared_ptr<OpenFile> OpenFile::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  // Directories and devices are refused as well as missing files.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  // Read front to back, as a stream is.
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return std::shared_ptr<OpenFile>(new OpenFile(fd, static_cast<size_t>(info.st_size)));
}

OpenFile::~OpenFile() { ::close(fd_); }

ssize_t OpenFile::ReadAt(size_t offset, char* buffer, size_t length) const {
  ssize_t got = 0;
  do {
    // pread leaves the descriptor's offset alone, so concurrent readers do not disturb each other.
    // An interrupted call is retried, but a short read is returned as it is.
    got = ::pread(fd_, buffer, length, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got;
}

}  // namespace tunevale::site
