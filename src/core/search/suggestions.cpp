/*
 * Reads the numbered "Suggest" entries of a search answer as id, title and seconds, and looks a
 * video id up among them. CheckVIDExists builds an index of the record and walks what
 * ReadSuggestions returns.
 */
#include "search/suggestions.h"

#include <algorithm>

#include "util/text.h"

namespace tunevale {

namespace {

constexpr std::string_view kSuggestPrefix = "Suggest";

}  // namespace

Suggestion ParseSuggestion(std::string_view value) {
  std::vector<std::string> fields;
  SplitString(value, '|', fields);
  // Padding to three fields keeps the moves below in range: "abc|Song" gives id "abc", title
  // "Song" and empty seconds.
  fields.resize(std::max<size_t>(fields.size(), 3));
  return {std::move(fields[0]), std::move(fields[1]), std::move(fields[2])};
}

std::vector<Suggestion> ReadSuggestions(const NameValueIndex& record) {
  std::vector<Suggestion> suggestions;
  for (size_t n = 0;; ++n) {
    const std::string_view value = record.Item(kSuggestPrefix, n);
    // A missing or empty entry ends the list, so entries after a gap are never read.
    if (value.empty()) return suggestions;
    suggestions.push_back(ParseSuggestion(value));
  }
}

bool CheckVIDExists(std::string_view id, const NameValueList& record) {
  for (const Suggestion& suggestion : ReadSuggestions(NameValueIndex(record))) {
    if (suggestion.id == id) return true;
  }
  return false;
}

}  // namespace tunevale
