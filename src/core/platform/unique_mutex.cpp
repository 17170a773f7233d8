#include "platform/unique_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tunevale {

UniqueMutex::UniqueMutex(UniqueMutex&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      created_(other.created_),
      error_(std::move(other.error_)) {}

UniqueMutex& UniqueMutex::operator=(UniqueMutex&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    created_ = other.created_;
    error_ = std::move(other.error_);
  }
  return *this;
}

UniqueMutex::~UniqueMutex() {
  if (fd_ >= 0) ::close(fd_);
}

UniqueMutex CreateUniqueMutex(const std::string& lockPath) {
  UniqueMutex mutex;
  mutex.fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (mutex.fd_ < 0) {
    mutex.error_ = "cannot make the lock file " + lockPath + ": " + std::strerror(errno);
    return mutex;
  }
  int result;
  do {
    result = ::flock(mutex.fd_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    mutex.created_ = true;
    return mutex;
  }
  if (errno != EWOULDBLOCK) {
    mutex.error_ = "cannot lock " + lockPath + ": " + std::strerror(errno);
  }
  ::close(mutex.fd_);
  mutex.fd_ = -1;
  return mutex;
}

}  // namespace tunevale
