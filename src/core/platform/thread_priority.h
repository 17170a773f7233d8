#pragma once

namespace tunevale {

// The nice value of workers, above the UI thread's 0.
inline constexpr int kWorkerNiceness = 5;

// Lets the calling thread yield to the UI thread when the machine is busy: a worker (decoding,
// pacing) calls it once at its start. Failing to lower the priority is harmless and ignored.
void LowerCurrentThreadPriority();

}  // namespace tunevale
