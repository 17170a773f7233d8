#include "platform/unique_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tunevale {

UniqueMutex::UniqueMutex(UniqueMutex&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), created_(other.created_) {}

UniqueMutex& UniqueMutex::operator=(UniqueMutex&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    created_ = other.created_;
  }
  return *this;
}

UniqueMutex::~UniqueMutex() {
  if (fd_ >= 0) ::close(fd_);
}

UniqueMutex CreateUniqueMutex(const std::string& lockPath) {
  UniqueMutex mutex;
  mutex.created_ = true;
  mutex.fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (mutex.fd_ < 0) return mutex;
  int result;
  do {
    result = ::flock(mutex.fd_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0 && errno == EWOULDBLOCK) {
    ::close(mutex.fd_);
    mutex.fd_ = -1;
    mutex.created_ = false;
  }
  return mutex;
}

}  // namespace tunevale
