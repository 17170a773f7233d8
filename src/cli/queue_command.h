#pragma once

#include <string>
#include <vector>

#include "config/settings.h"

namespace tunevale {

// tunevale-cli queue [--json]: the saved download list of the settings folder in effect, as
// the next start takes it up. queue --clear-finished and queue --remove N (an index as the
// listing shows it) edit that list.
int RunQueueCommand(const std::vector<std::string>& args, const TSettings& settings);

}  // namespace tunevale
