#include "search/search_request.h"

#include "util/text.h"
#include "util/url.h"

namespace tunevale {

namespace {

// Pauses of 0.5, 1, 2 and 4 seconds: a service that is briefly away is met again within a
// few seconds, and one that is down costs the user under ten seconds before being told so.
constexpr int kSearchAttempts = 5;
constexpr std::chrono::milliseconds kFirstRetryDelay{500};

}  // namespace

std::string BuildSearchUrl(std::string_view searchUrl, std::string_view keyword, int page,
                           std::string_view queryParams) {
  // The encoded keyword holds no "%PAGE%": its own "%" signs became "%25".
  const std::string withKeyword =
      ReplaceAll(searchUrl, "%SC_KEY%", FormUrlEncode(keyword, HexDigits::kUpper));
  return ReplaceAll(withKeyword, "%PAGE%", std::to_string(page)) + std::string(queryParams);
}

SearchAnswerStep NextSearchStep(const NameValueList& answer) {
  if (std::string redirect = answer.Value("RedirectURL"); !redirect.empty()) {
    return {SearchAnswerKind::kShowPage, std::move(redirect)};
  }
  if (std::string address = answer.Value("SearchKeyURL"); !address.empty()) {
    if (const std::string page = answer.Value("Page"); !page.empty()) {
      address += "&page=" + EncodeUrlComponent(page);
    }
    return {SearchAnswerKind::kFetchResultPage, std::move(address)};
  }
  return {SearchAnswerKind::kRenderAnswer, std::string()};
}

bool IsResultAnswer(const NameValueList& answer) {
  return !answer.Value("SEARCHKEY").empty() || !answer.Value("LIST0").empty() ||
         !answer.Value("Suggest0").empty();
}

std::optional<std::chrono::milliseconds> SearchRetryDelay(int failures) {
  if (failures < 1 || failures >= kSearchAttempts) return std::nullopt;
  return kFirstRetryDelay * (1 << (failures - 1));
}

}  // namespace tunevale
