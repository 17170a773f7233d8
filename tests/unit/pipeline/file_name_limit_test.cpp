/*
 * Checks that ShortenFileName limits the bytes of a path's last part, keeping the extension when
 * it fits and never splitting a UTF-8 character.
 */
#include "pipeline/file_name_limit.h"

#include <gtest/gtest.h>

namespace tunevale {
namespace {

TEST(ShortenFileName, CutsTheNameKeepingTheExtensionAndWholeCharacters) {
  const std::string omega = "\xCE\xA9";  // two bytes
  const struct {
    std::string path;
    size_t max;
    std::string expected;
  } cases[] = {
      {"/m/Song.mp3", 20, "/m/Song.mp3"},
      {"/m/" + std::string(30, 'a') + ".mp3", 20, "/m/" + std::string(16, 'a') + ".mp3"},
      // The cut would split the omega after byte 15: the whole character goes.
      {"/m/" + std::string(15, 'a') + omega + "bbbb.aac", 20,
       "/m/" + std::string(15, 'a') + ".aac"},
      {"/m/" + std::string(30, 'a'), 20, "/m/" + std::string(20, 'a')},
      {"/m/a." + std::string(30, 'x'), 20, "/m/a." + std::string(18, 'x')},
  };
  // With max 20, 16 'a' plus .mp3 make 20 bytes; an extension longer than the limit is cut with
  // the rest of the name.
  for (const auto& c : cases) EXPECT_EQ(ShortenFileName(c.path, c.max), c.expected) << c.path;
  // The folder is not counted: the result is the 3 bytes of /m/ plus the limit.
  const std::string longest = ShortenFileName("/m/" + std::string(400, 'z') + ".mp3");
  EXPECT_EQ(longest.size(), 3 + kMaxSongFileName);
  EXPECT_TRUE(longest.ends_with("z.mp3"));
}

}  // namespace
}  // namespace tunevale
