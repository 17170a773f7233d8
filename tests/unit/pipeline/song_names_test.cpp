/*
 * Checks how SongNamesFromSource splits a video title into artist and title. The first dash with
 * spaces around it splits them, while a dash without spaces, as in A-B, leaves the whole title as
 * the song's title. Known trailing tags such as official video, lyrics, audio, HD or 4K are
 * dropped, and other bracketed parts are kept. Artist or track fields the site gives take the
 * place of the split parts.
 */
#include "pipeline/song_names.h"

#include <gtest/gtest.h>

namespace tunevale {
namespace {

TEST(SongNamesTest, AVideoTitleSplitsIntoArtistAndTitle) {
  const struct {
    const char* videoTitle;
    SongNames names;
  } cases[] = {
      {"Song", {"", "Song"}},
      {"A - B", {"A", "B"}},
      {"A \xE2\x80\x93 B (Official Video)", {"A", "B"}},
      {"A \xE2\x80\x94 B [Lyrics]", {"A", "B"}},
      {"A - B - C", {"A", "B - C"}},
      {"A-B", {"", "A-B"}},
      {"AC-DC - Back (HD) [4K]", {"AC-DC", "Back"}},
      {"A - B (Official Music Video) (Audio)", {"A", "B"}},
      {"A - B (official video)", {"A", "B"}},
      {"A - B (Live) [Remix]", {"A", "B (Live) [Remix]"}},
      {"A - (Official Video)", {"", "A -"}},
      {"(Official Video) [Lyrics]", {"", "(Official Video) [Lyrics]"}},
      {"  Song  (Audio)  ", {"", "Song"}},
      {"", {"", ""}},
  };
  // A dash left with nothing after it once the tags are gone does not split, so the title keeps
  // the dash, as in A -.
  for (const auto& c : cases) {
    EXPECT_EQ(SongNamesFromSource(c.videoTitle), c.names) << c.videoTitle;
  }
}

TEST(SongNamesTest, TheSitesOwnFieldsComeFirst) {
  EXPECT_EQ(SongNamesFromSource("A - B (Official Video)", "Artist", "Track"),
            (SongNames{"Artist", "Track"}));
  EXPECT_EQ(SongNamesFromSource("A - B (Official Video)", "Artist"), (SongNames{"Artist", "B"}));
  EXPECT_EQ(SongNamesFromSource("Song [Lyrics]", "", "Track"), (SongNames{"", "Track"}));
  // Fields holding only spaces count as absent, so the title is split as if none were given.
  EXPECT_EQ(SongNamesFromSource("A - B", " ", " "), (SongNames{"A", "B"}));
}

}  // namespace
}  // namespace tunevale
