#pragma once

#include <string>

namespace tunevale {

// The role of the running instance, held as an advisory lock on a file. The system drops the
// lock when the process ends in any way, so a lock file left by a killed instance never blocks
// the next start.
class UniqueMutex {
 public:
  UniqueMutex() = default;
  UniqueMutex(UniqueMutex&& other) noexcept;
  UniqueMutex& operator=(UniqueMutex&& other) noexcept;
  UniqueMutex(const UniqueMutex&) = delete;
  UniqueMutex& operator=(const UniqueMutex&) = delete;
  ~UniqueMutex();

  // False only when another process holds the role.
  bool Created() const { return created_; }

 private:
  friend UniqueMutex CreateUniqueMutex(const std::string& lockPath);
  int fd_ = -1;
  bool created_ = false;
};

// Takes the role unless another process holds it. When the lock file cannot be opened at all
// the start still counts as the first one.
UniqueMutex CreateUniqueMutex(const std::string& lockPath);

}  // namespace tunevale
