#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "util/name_value_list.h"

namespace tunevale {

// The search service's address: every "%SC_KEY%" of the template (the constant URL.SearchURL)
// replaced by the UTF-8 keyword, form-URL-encoded with upper-case digits, every "%PAGE%" by
// the page number, then the common query parameters ("&LANG=…") appended as they are.
std::string BuildSearchUrl(std::string_view searchUrl, std::string_view keyword, int page,
                           std::string_view queryParams);

enum class SearchAnswerKind {
  kShowPage,         // "RedirectURL": show that page instead of results
  kFetchResultPage,  // "SearchKeyURL": fetch the video site's result page and scrape it
  kRenderAnswer,     // neither: the answer is the result itself
};

struct SearchAnswerStep {
  SearchAnswerKind kind = SearchAnswerKind::kRenderAnswer;
  std::string address;  // the page to show or to fetch
};

// What the search service's answer asks for next. A result page address gets "&page=" and
// the answer's "Page" when that is not empty.
SearchAnswerStep NextSearchStep(const NameValueList& answer);
// Whether an answer to be shown as it stands holds results (its keyword, a first entry or a
// first suggestion);
// anything else is no answer of the search service.
bool IsResultAnswer(const NameValueList& answer);

// The pause before the next attempt after `failures` failed requests of one search in a row;
// nothing once the attempts are used up, and the search has failed.
std::optional<std::chrono::milliseconds> SearchRetryDelay(int failures);

}  // namespace tunevale
