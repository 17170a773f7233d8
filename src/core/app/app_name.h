#pragma once

#include <string_view>

namespace tunevale {

// The program's name where no language gives one: before the languages are read, and in the
// tray's hint.
inline constexpr std::string_view kAppName = "Tunevale";

}  // namespace tunevale
