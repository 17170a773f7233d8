/*
 * Wraps a flock on a file descriptor. Take opens or makes the file and retries a non-blocking lock
 * until it succeeds, fails or the wait runs out; the object then owns the descriptor, and closing
 * it releases the lock. Moves hand the descriptor over and leave -1 behind, so only one object
 * ever closes it.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace tunevale {

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), busy_(other.busy_), error_(std::move(other.error_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    busy_ = other.busy_;
    error_ = std::move(other.error_);
  }
  return *this;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

FileLock FileLock::Take(const std::string& path, Kind kind, std::chrono::milliseconds wait) {
  FileLock lock;
  // Not inherited: a program started while we hold it must not keep it after we end.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    lock.error_ = "cannot make the lock file " + path + ": " + std::strerror(errno);
    return lock;
  }
  // Non-blocking, so the loop decides how long to wait; with a zero wait there is exactly one try.
  const int operation = (kind == Kind::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (::flock(fd, operation) != 0) {
    // An interrupted call gives no answer, so the lock is asked for again at once.
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      lock.error_ = "cannot lock " + path + ": " + std::strerror(errno);
    } else if (std::chrono::steady_clock::now() >= deadline) {
      lock.busy_ = true;
      lock.error_ = path + " is locked by another process";
    } else {
      // Retried every 20 ms, so the wait can overrun the deadline by up to one sleep.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    ::close(fd);
    // The descriptor was closed on every failure path, so a lock that is not held owns nothing.
    return lock;
  }
  lock.fd_ = fd;
  return lock;
}

}  // namespace tunevale
