/*
 * Turns the advanced search form into a search box keyword and back. ComposeAdvancedKeyword joins
 * the filled fields, IsAdvancedSearchEmpty says when there is nothing to join, and
 * RemoveAdvancedSearchPrefix strips the marker from the box text.
 */
#include "search/search_keyword.h"

#include "util/text.h"

namespace tunevale {

std::string RemoveAdvancedSearchPrefix(std::string_view boxText) {
  return ReplaceAll(boxText, kAdvancedSearchPrefix, "");
}

bool IsAdvancedSearchEmpty(const AdvancedSearchFields& fields) {
  return fields.artist.empty() && fields.title.empty() && fields.album.empty() &&
         fields.editionIndex <= 0;
}

std::string ComposeAdvancedKeyword(const AdvancedSearchFields& fields) {
  std::string keyword;
  for (const std::string* part : {&fields.artist, &fields.title, &fields.album}) {
    if (!part->empty()) keyword += *part + " ";
  }
  // The edition is chosen by its index, not its text: an index of 0 with editionText set adds
  // nothing.
  if (fields.editionIndex > 0) keyword += fields.editionText + " ";
  return keyword;
}

}  // namespace tunevale
