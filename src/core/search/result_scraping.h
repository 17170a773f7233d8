#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"
#include "util/name_value_list.h"
#include "util/status.h"

namespace tunevale {

// The expressions that take a result page of the video site apart; group 1 of a match is the
// value.
struct ResultPatterns {
  std::string searchKey;
  std::string searchCount;
  std::string list;
  std::string title;
  std::string runtime;
  std::string popularity;
  std::string currentPage;
  std::string pages;
};

// Each expression from the search answer's "Pattern." line when that is not empty, else from
// the constants, else the built-in one; so the site's changed markup is met without a release.
ResultPatterns ReadResultPatterns(const NameValueList& answer, const TSettings& settings);

// Appends to the record what the expressions find in the page, byte for byte as matched:
// "SEARCHKEY" and "SEARCHCOUNT" (first match), "LIST", "TITLE", "RUNTIME" and "POP" + n (every
// match; entry n pairs the n-th matches of the four and nothing else ties them), "CURRENT_PAGE"
// (first match) and "PAGE" + n (every match). Empty matches do not count. An expression that
// does not compile is refused with the key and the reason, before anything is appended.
// When a list of entries could not be read to the page's end (the matching step budget ran
// out), only the entries that every such list has are kept, so that none lacks its title or
// length, and the line kCutShortName + "=" + their number is appended.
inline constexpr std::string_view kCutShortName = "CUTSHORT";

Status ScrapeResultPage(std::string_view page, const ResultPatterns& patterns,
                        NameValueList& record);

}  // namespace tunevale
