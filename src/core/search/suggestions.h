#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/name_value_index.h"
#include "util/name_value_list.h"

namespace tunevale {

// A suggested video of the search answer: "Suggest" + n = id|title|length in seconds.
struct Suggestion {
  std::string id;
  std::string title;    // plain text, not HTML
  std::string seconds;  // as sent; not necessarily a number
};

// Fields the value lacks are empty; fields beyond the third are ignored.
Suggestion ParseSuggestion(std::string_view value);

// "Suggest0", "Suggest1", … up to the first one that is empty.
std::vector<Suggestion> ReadSuggestions(const NameValueIndex& record);

// Whether the video id (compared exactly) is one of the record's suggestions; the result page
// and the preview leave out result entries that repeat one.
bool CheckVIDExists(std::string_view id, const NameValueList& record);

}  // namespace tunevale
