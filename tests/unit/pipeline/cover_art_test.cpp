#include "pipeline/cover_art.h"

#include <gtest/gtest.h>

#include "support/media_tools.h"
#include "support/temp_dir.h"

namespace tunevale {
namespace {

// Pictures made by the ffmpeg program: the cover is the middle square, at most 500 pixels;
// what is no usable picture gives no cover and says why.
TEST(CoverArtTest, TheMiddleSquareAtMost500PixelsOrTheReason) {
  test::TempDir dir;
  const struct {
    std::string name;
    std::string source;  // a lavfi video source; empty: the bytes below
    std::string bytes;
    int side;  // 0: no cover
    std::string reason;
  } cases[] = {
      {"wide.jpg", "color=c=white:size=640x360", "", 360, ""},
      {"large.png", "testsrc=size=1200x900", "", 500, ""},
      {"tall.webp", "color=c=blue:size=300x700", "", 300, ""},
      {"strip.png", "color=c=red:size=2x10000,format=rgb24,crop=1:10000:0:0", "", 0,
       "1 x 10000 pixels"},
      {"text.jpg", "", "<html>not found</html>", 0, "not in an image format"},
      {"cut.jpg", "", "\xFF\xD8\xFF\xE0\x00\x10JFIF", 0, "cannot be decoded"},
      {"empty.png", "", "", 0, "not in an image format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(c.name);
    if (c.source.empty()) {
      test::WriteFile(path, c.bytes);
    } else {
      ASSERT_EQ(test::RunFfmpeg({"-f", "lavfi", "-i", c.source, "-frames:v", "1"}, path), "");
    }
    const CoverArt cover = MakeCoverArt(test::ReadFile(path));
    if (c.side == 0) {
      EXPECT_FALSE(cover.status);
      EXPECT_NE(cover.status.error.find(c.reason), std::string::npos) << cover.status.error;
      continue;
    }
    ASSERT_TRUE(cover.status) << cover.status.error;
    test::WriteFile(path + ".cover.jpg", cover.jpeg);
    const auto picture = test::ProbePicture(path + ".cover.jpg");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, c.side);
    EXPECT_EQ(picture->height, c.side);
  }
}

}  // namespace
}  // namespace tunevale
