#pragma once

#include <string>
#include <string_view>

#include "util/text.h"  // HtmlEscape, for element content and attribute values

namespace tunevale::site {

// Undoes HtmlEscape for the entities it writes.
std::string HtmlUnescape(std::string_view text);
// Undoes FormUrlEncode; a broken "%" escape stays as it is.
std::string FormDecode(std::string_view text);
// A title as the program's page commands carry it: form-encoded, then every "%" as "%25".
std::string CommandTitle(std::string_view title);
// The secret a watch page hands out and a stream request must bring back.
std::string StreamToken(std::string_view videoId);

}  // namespace tunevale::site
