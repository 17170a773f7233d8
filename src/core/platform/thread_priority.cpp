#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace tunevale {

void LowerCurrentThreadPriority() {
  // On Linux a thread id names one thread to setpriority, so only the caller is lowered.
  const id_t thread = static_cast<id_t>(::gettid());
  const int current = ::getpriority(PRIO_PROCESS, thread);
  if (current < kWorkerNiceness) ::setpriority(PRIO_PROCESS, thread, kWorkerNiceness);
}

}  // namespace tunevale
