#pragma once

#include <string>
#include <vector>

#include "config/settings.h"

namespace tunevale {

// tunevale-cli queue [--json]: the saved download list of the settings folder in effect.
int RunQueueCommand(const std::vector<std::string>& args, const TSettings& settings);

}  // namespace tunevale
