#include "download/video_page.h"

#include <algorithm>

#include "util/name_value_list.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale {

namespace {

constexpr std::string_view kFullscreenMarker = "var fullscreenUrl = '/";
constexpr size_t kExamined = 10240;

std::string_view SchemeOf(std::string_view address) {
  return StartsWithText(address, "https://") ? "https://" : "http://";
}

}  // namespace

SplitAddress SplitURL(std::string_view address) {
  std::string_view rest = address;
  for (std::string_view scheme : {"http://", "https://"}) {
    if (StartsWithText(rest, scheme)) {
      rest.remove_prefix(scheme.size());
      break;
    }
  }
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return {std::string(), std::string(rest)};
  return {std::string(rest.substr(0, slash)), std::string(rest.substr(slash))};
}

std::string ResolveVideoPage(std::string_view page, std::string_view videoId,
                             std::string_view watchPageAddress) {
  const size_t marker = page.find(kFullscreenMarker);
  const std::string_view examined =
      page.substr(marker == std::string_view::npos ? 0 : marker, kExamined);
  // The text between the quote and the closing "';", starting with "/".
  const size_t end = examined.find("';");
  const size_t quote = examined.find("'/");
  if (end == std::string_view::npos) return std::string();
  const size_t start = quote == std::string_view::npos ? 0 : quote + 1;
  if (end <= start) return std::string();
  std::string fullscreen(examined.substr(start, end - start));
  std::replace(fullscreen.begin(), fullscreen.end(), ':', '|');

  NameValueList params;
  ParseUrlParams(fullscreen, params, true);
  const std::string token = params.Value("t");
  if (token.empty()) return std::string();
  return std::string(SchemeOf(watchPageAddress)) + SplitURL(watchPageAddress).host +
         "/get_video?video_id=" + std::string(videoId) + "&t=" + token;
}

}  // namespace tunevale
