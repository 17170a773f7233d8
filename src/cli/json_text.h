#pragma once

#include <string>
#include <string_view>

namespace tunevale {

// A JSON string literal, quotes included. Bytes that are not valid UTF-8 become U+FFFD, so
// the output is valid JSON whatever a saved file holds.
std::string JsonString(std::string_view text);

}  // namespace tunevale
