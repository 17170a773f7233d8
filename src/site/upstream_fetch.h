#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/http_request.h"

namespace tunevale::site {

struct ByteRange {
  std::uint64_t first = 0;
  std::optional<std::uint64_t> last;  // none: to the end
};

// A GET of the site's address with its headers, here and now. The body of a successful answer
// is handed to sink as it comes (false ends the transfer); that of an error status is kept in
// the result. A sink of nothing keeps a successful body too.
HttpResult FetchUpstream(const std::string& url, const std::vector<std::string>& headers,
                         std::optional<ByteRange> range,
                         std::function<bool(std::string_view)> sink);

}  // namespace tunevale::site
