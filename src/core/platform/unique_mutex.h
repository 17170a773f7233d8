#pragma once

#include <string>

#include "platform/file_lock.h"

namespace tunevale {

// The role of the running instance, held as an advisory lock on a file. The system drops the
// lock when the process ends in any way, so a lock file left by a killed instance never blocks
// the next start.
class UniqueMutex {
 public:
  // This process holds the role.
  bool Created() const { return lock_.Held(); }
  // Why the lock could not be taken when nobody else holds it (the lock file cannot be made,
  // say because its folder is gone); empty otherwise. Not holding the role then must not be
  // taken for another process holding it, nor for holding it: both would let two processes
  // run one queue.
  const std::string& Error() const { return error_; }

 private:
  friend UniqueMutex CreateUniqueMutex(const std::string& lockPath);
  FileLock lock_;
  std::string error_;
};

// Takes the role unless another process holds it (Created false, no Error) or the lock file
// cannot be used (Created false, Error says why).
UniqueMutex CreateUniqueMutex(const std::string& lockPath);

}  // namespace tunevale
