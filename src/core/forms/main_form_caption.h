#pragma once

#include <string>
#include <string_view>

namespace tunevale {

// The application name, two blanks and the version text.
std::string MainFormCaption(std::string_view appName, std::string_view appVer);

}  // namespace tunevale
