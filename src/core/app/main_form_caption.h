#pragma once

#include <string>
#include <string_view>

namespace tunevale {

inline constexpr std::string_view kAppName = "Tunevale";

// The application name, two blanks and the version text.
std::string MainFormCaption(std::string_view appName, std::string_view appVer);

}  // namespace tunevale
