#pragma once

#include <string>
#include <string_view>

namespace tunevale {

// Put in front of the keyword in the search box after an advanced search.
inline constexpr std::string_view kAdvancedSearchPrefix = "ADVANCE SEARCH: ";

// The box text with every occurrence of the prefix removed (exact letter case); the rest,
// trailing blanks included, is the keyword.
std::string RemoveAdvancedSearchPrefix(std::string_view boxText);

// The advanced search form.
struct AdvancedSearchFields {
  std::string artist;
  std::string title;
  std::string album;
  int editionIndex = 0;     // 0 (or less): no edition
  std::string editionText;  // the shown text of the chosen edition
};

// Nothing to search for: no text and no edition.
bool IsAdvancedSearchEmpty(const AdvancedSearchFields& fields);

// Artist, title, album and the edition's text, those that are not empty, each followed by
// one blank; so the keyword always ends with a blank.
std::string ComposeAdvancedKeyword(const AdvancedSearchFields& fields);

}  // namespace tunevale
