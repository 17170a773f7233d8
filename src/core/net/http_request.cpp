#include "net/http_request.h"

#include "util/text.h"
#include "util/url.h"

namespace tunevale {

namespace {

constexpr size_t kLongestReason = 1024;

}  // namespace

std::string UnusableAnswer(const std::string& url, const HttpResult& result, bool needsBody) {
  if (!result.Completed()) return result.error;
  if (result.status >= 400) {
    std::string refusal =
        ShownUrl(url) + ": the server answered with status " + std::to_string(result.status);
    // A service tells why in a short line of text; a web server's error page is no reason.
    const std::string reason = result.body.size() <= kLongestReason
                                   ? Trim(result.body.substr(0, result.body.find_first_of("\r\n")))
                                   : std::string();
    if (!reason.empty() && reason.find('<') == std::string::npos) refusal += ": " + reason;
    return refusal;
  }
  if (needsBody && result.received == 0) return ShownUrl(url) + ": the answer is empty";
  return {};
}

}  // namespace tunevale
