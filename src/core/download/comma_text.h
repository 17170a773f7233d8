#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tunevale {

// A list of texts as one comma-separated line, the way the saved download list stores a task's
// parameters: an entry with a control character, a blank, a "," or a double quote is written
// in double quotes (inner quotes doubled); a list of one empty entry is written as "".
std::string ToCommaText(const std::vector<std::string>& entries);
std::vector<std::string> FromCommaText(std::string_view text);

}  // namespace tunevale
