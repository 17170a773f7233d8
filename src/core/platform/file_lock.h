#pragma once

#include <chrono>
#include <string>

namespace tunevale {

// An advisory lock (flock) on a file, held until the object goes or the process ends in any
// way, so that a killed holder never leaves it taken.
class FileLock {
 public:
  enum class Kind { kShared, kExclusive };

  FileLock() = default;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // Makes the file (mode 0600) unless it exists and waits up to `wait` for the lock.
  static FileLock Take(const std::string& path, Kind kind, std::chrono::milliseconds wait);

  bool Held() const { return fd_ >= 0; }
  // Not held because others held it all the time.
  bool Busy() const { return busy_; }
  // Why it is not held.
  const std::string& Error() const { return error_; }

 private:
  int fd_ = -1;
  bool busy_ = false;
  std::string error_;
};

}  // namespace tunevale
