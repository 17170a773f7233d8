/*
 * Builds a video stream address from a watch page's HTML. FullscreenParams cuts the fullscreen
 * address out of the page and parses its parameters, and StreamAddress joins a video id and the
 * "t" token to "/get_video" on the watch page's own scheme and host, which SplitURL supplies.
 * ResolveVideoPage takes the video id from its caller and gives nothing without a token.
 * PreviewStreamAddress takes both values from the page and always builds an address.
 */
#include "download/video_page.h"

#include <algorithm>

#include "util/name_value_list.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale {

namespace {

constexpr std::string_view kFullscreenMarker = "var fullscreenUrl = '/";
constexpr size_t kExamined = 10240;
constexpr size_t kPreviewExamined = 102400;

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
  // For example "host:8080" gives host "" and path "host:8080".
  if (slash == std::string_view::npos) return {std::string(), std::string(rest)};
  return {std::string(rest.substr(0, slash)), std::string(rest.substr(slash))};
}

namespace {

// The parameters of the page's fullscreen address: the text between the quote and the
// closing "';" (from "/" on) within `examined` characters from the marker (from the start
// of the page when there is no marker), ":" read as "|".
NameValueList FullscreenParams(std::string_view page, size_t examined) {
  const size_t marker = page.find(kFullscreenMarker);
  // substr clamps the count to the page's end, so a short page is examined whole.
  const std::string_view text =
      page.substr(marker == std::string_view::npos ? 0 : marker, examined);
  NameValueList params;
  const size_t end = text.find("';");
  const size_t quote = text.find("'/");
  if (end == std::string_view::npos) return params;
  // Starts just past the quote, so the text begins at "/"; with no "'/" found it starts at the
  // window's beginning.
  const size_t start = quote == std::string_view::npos ? 0 : quote + 1;
  if (end <= start) return params;
  std::string fullscreen(text.substr(start, end - start));
  std::replace(fullscreen.begin(), fullscreen.end(), ':', '|');
  ParseUrlParams(fullscreen, params, true);
  return params;
}

std::string StreamAddress(std::string_view watchPageAddress, std::string_view videoId,
                          std::string_view token) {
  return std::string(SchemeOf(watchPageAddress)) + SplitURL(watchPageAddress).host +
         "/get_video?video_id=" + std::string(videoId) + "&t=" + std::string(token);
}

}  // namespace

std::string ResolveVideoPage(std::string_view page, std::string_view videoId,
                             std::string_view watchPageAddress) {
  const std::string token = FullscreenParams(page, kExamined).Value("t");
  return token.empty() ? std::string() : StreamAddress(watchPageAddress, videoId, token);
}

std::string PreviewStreamAddress(std::string_view page, std::string_view watchPageAddress) {
  const NameValueList params = FullscreenParams(page, kPreviewExamined);
  return StreamAddress(watchPageAddress, params.Value("video_id"), params.Value("t"));
}

}  // namespace tunevale
