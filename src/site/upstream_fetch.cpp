/*
 * Performs one blocking GET through CurlTransfer, adding a Range header when a byte range is given
 * and passing the body to the sink as it arrives.
 */
#include "upstream_fetch.h"

#include "net/curl_transfer.h"

namespace tunevale::site {

HttpResult FetchUpstream(const std::string& url, const std::vector<std::string>& headers,
                         std::optional<ByteRange> range,
                         std::function<bool(std::string_view)> sink) {
  HttpRequest request;
  request.url = url;
  request.headers = headers;
  if (range) {
    // An open range ends in a dash: first 100 with no last gives "Range: bytes=100-".
    request.headers.push_back("Range: bytes=" + std::to_string(range->first) + "-" +
                              (range->last ? std::to_string(*range->last) : std::string()));
  }
  request.bodySink = std::move(sink);
  // A stream runs as long as its listener takes it; a picture is small.
  request.limits.pageTimeout = std::chrono::seconds(30);
  request.limits.maxMemoryBody = 16 << 20;
  CurlTransfer transfer(std::move(request));
  // A setup failure is handed to Finish like a transfer error, and the request is never performed.
  const CURLcode code = transfer.SetupResult() == CURLE_OK ? curl_easy_perform(transfer.Handle())
                                                           : transfer.SetupResult();
  return transfer.Finish(code);
}

}  // namespace tunevale::site
