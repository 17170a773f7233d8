#pragma once

#include <string>
#include <vector>

#include "config/settings.h"

namespace tunevale {

// tunevale-cli search [--page N] [--json] KEYWORDS...: the entries of a search's result page
// in entry-number order, as the download command's --entry counts them. Exit status 1 when
// the search gave no result page, with the reason on standard error.
int RunSearchCommand(const std::vector<std::string>& args, TSettings& settings);

}  // namespace tunevale
