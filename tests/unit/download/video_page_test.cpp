/*
 * Tests the helpers that split an address into host and path, and those that build a stream
 * address of the form get_video?video_id=...&t=... on the watch page's host, using the token found
 * in the page.
 */
#include "download/video_page.h"

#include <gtest/gtest.h>

namespace tunevale {
namespace {

TEST(SplitURL, HostAndPath) {
  struct Case {
    const char* address;
    const char* host;
    const char* path;
  };
  // The scheme is dropped whatever its case, while the host keeps its own case and port; with no
  // slash after the host, the host is empty and the rest becomes the path.
  const Case cases[] = {
      {"http://example/path?x=1", "example", "/path?x=1"},
      {"HTTP://Example.org/", "Example.org", "/"},
      {"http://127.0.0.1:8080/watch?v=a", "127.0.0.1:8080", "/watch?v=a"},
      {"https://h/x", "h", "/x"},
      {"example", "", "example"},
      {"http://example", "", "example"},
  };
  for (const Case& c : cases) {
    const SplitAddress split = SplitURL(c.address);
    EXPECT_EQ(split.host, c.host) << c.address;
    EXPECT_EQ(split.path, c.path) << c.address;
  }
}

TEST(ResolveVideoPage, BuildsTheStreamAddressOnTheWatchPagesHost) {
  const std::string page =
      "<html><script>var x = 1;\nvar fullscreenUrl = '/watch_fullscreen?video_id=abc&l=200"
      "&t=tok%2Fen&fs=1&title=A+B:C';\n</script>";
  // The token runs from t= up to the next '&' and has its escapes decoded (%2F becomes /), while
  // l, fs and title are not carried over.
  EXPECT_EQ(ResolveVideoPage(page, "abc", "http://127.0.0.1:9000/watch?v=abc"),
            "http://127.0.0.1:9000/get_video?video_id=abc&t=tok/en");
  // The id comes from the caller, not from the page.
  EXPECT_EQ(ResolveVideoPage(page, "other", "http://site/watch?v=other"),
            "http://site/get_video?video_id=other&t=tok/en");
}

TEST(ResolveVideoPage, NothingWithoutAToken) {
  const std::string noToken = "var fullscreenUrl = '/watch_fullscreen?video_id=abc&l=200&fs=1';";
  EXPECT_EQ(ResolveVideoPage(noToken, "abc", "http://h/watch?v=abc"), "");
  EXPECT_EQ(ResolveVideoPage("<html>no player here</html>", "abc", "http://h/w"), "");
  EXPECT_EQ(ResolveVideoPage("", "abc", "http://h/w"), "");
  // Only the first 10240 characters from the marker count.
  const std::string farAway =
      "var fullscreenUrl = '/x?video_id=abc" + std::string(10240, ' ') + "&t=late';";
  EXPECT_EQ(ResolveVideoPage(farAway, "abc", "http://h/w"), "");
  // Without the marker the start of the page is examined.
  EXPECT_EQ(ResolveVideoPage("<a href='/v?t=early';>", "abc", "http://h/w"),
            "http://h/get_video?video_id=abc&t=early");
}

TEST(PreviewStreamAddress, TakesTheIdFromThePageAndNeedsNoToken) {
  const std::string page = "var fullscreenUrl = '/watch_fullscreen?video_id=abc&l=200&t=tok&fs=1';";
  // The video_id=abc in the page wins over v=xyz in the watch address.
  EXPECT_EQ(PreviewStreamAddress(page, "http://127.0.0.1:9000/watch?v=xyz"),
            "http://127.0.0.1:9000/get_video?video_id=abc&t=tok");
  // With no player in the page, both fields stay empty but an address is still built.
  EXPECT_EQ(PreviewStreamAddress("<html>no player</html>", "http://h/watch?v=abc"),
            "http://h/get_video?video_id=&t=");
  // It looks further into the page than the download step does.
  const std::string far =
      "var fullscreenUrl = '/x?video_id=abc&pad=" + std::string(20000, 'x') + "&t=late';";
  // The token sits past 20000 characters and is still found.
  EXPECT_EQ(PreviewStreamAddress(far, "http://h/w"), "http://h/get_video?video_id=abc&t=late");
}

}  // namespace
}  // namespace tunevale
