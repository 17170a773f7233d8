#pragma once

#include <string_view>

#include "util/name_value_list.h"
#include "util/status.h"

namespace tunevale {

// Group 1 is the "alt" text of a video thumbnail on a category page: the video's title.
inline constexpr std::string_view kCategoryKeywordPattern =
    "alt=\"(.*)\"></a><div id=\"quicklist-icon\"";

// Puts the song names found on a category page into the category record as "KEYWORD_" + n
// and their number as "KEYWORD_COUNT". The expression is the record's "pattern" when that is
// not empty, else the built-in one; matches are taken as on result pages. Earlier keyword
// lines are overwritten in place (an empty name removes its line), so lines beyond the new
// count stay but are not shown. An expression that does not compile is refused with the
// reason and leaves the record as it was.
Status ScrapeCategoryKeywords(std::string_view page, NameValueList& categoryList);

}  // namespace tunevale
