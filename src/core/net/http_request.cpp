#include "net/http_request.h"

#include "util/url.h"

namespace tunevale {

std::string UnusableAnswer(const std::string& url, const HttpResult& result, bool needsBody) {
  if (!result.Completed()) return result.error;
  if (result.status >= 400) {
    return UrlWithoutQuery(url) + ": the server answered with status " +
           std::to_string(result.status);
  }
  if (needsBody && result.received == 0) return UrlWithoutQuery(url) + ": the answer is empty";
  return {};
}

}  // namespace tunevale
