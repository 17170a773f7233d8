#pragma once

#include <string>
#include <string_view>

namespace tunevale {

struct SplitAddress {
  std::string host;  // with ":port" when the address has one
  std::string path;  // from the first "/" on
};

// The address without its "http://" (or "https://") split at the first "/"; without a "/"
// the host is empty and the path is the whole rest.
SplitAddress SplitURL(std::string_view address);

// The stream address a watch page names: the "t" value of its fullscreen address, joined to
// "/get_video?video_id=" + videoId on the host the watch page came from. Empty when the page
// holds no "t" in its first 10240 characters from the fullscreen marker.
std::string ResolveVideoPage(std::string_view page, std::string_view videoId,
                             std::string_view watchPageAddress);

// The stream a preview plays: the video id and "t" of the page's own fullscreen address
// (within 102400 characters), on the watch page's host. A page without them still gives an
// address, with empty values, which the player then cannot play.
std::string PreviewStreamAddress(std::string_view page, std::string_view watchPageAddress);

}  // namespace tunevale
