#pragma once

#include "config/settings.h"

namespace tunevale {

// Records the scope for the next start and starts a new copy of the program with "-r", which
// waits for this one to exit before it takes over.
void RestartWithScope(TSettings& settings, bool allUsers);

}  // namespace tunevale
