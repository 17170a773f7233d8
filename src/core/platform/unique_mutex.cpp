/*
 * Tries an exclusive file lock without waiting; an error is kept only when the lock failed and
 * nobody else holds it.
 */
#include "platform/unique_mutex.h"

#include <chrono>

namespace tunevale {

UniqueMutex CreateUniqueMutex(const std::string& lockPath) {
  UniqueMutex mutex;
  mutex.lock_ = FileLock::Take(lockPath, FileLock::Kind::kExclusive, std::chrono::milliseconds(0));
  if (!mutex.lock_.Held() && !mutex.lock_.Busy()) mutex.error_ = mutex.lock_.Error();
  return mutex;
}

}  // namespace tunevale
