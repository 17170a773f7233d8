/*
 * Derives a song's artist and title from a video's title and the site's own fields.
 * WithoutDecorations strips bracketed noise and tidies the blanks. SplitTitle cuts the result at
 * the earliest dash of the three forms. SongNamesFromSource then lets each non-blank site field
 * replace its side.
 */
#include "pipeline/song_names.h"

#include <algorithm>
#include <array>

#include "util/text.h"

namespace tunevale {

namespace {

// What videos add to a song's name in brackets, compared without regard to letter case.
constexpr std::array<std::string_view, 16> kDecorations{"official video",
                                                        "official music video",
                                                        "official audio",
                                                        "official lyric video",
                                                        "official lyrics video",
                                                        "official visualizer",
                                                        "lyric video",
                                                        "lyrics video",
                                                        "lyrics",
                                                        "lyric",
                                                        "audio",
                                                        "video",
                                                        "music video",
                                                        "visualizer",
                                                        "hd",
                                                        "4k"};

constexpr std::array<std::string_view, 3> kDashes{" - ", " \xE2\x80\x93 ", " \xE2\x80\x94 "};

// Blanks inside the brackets are ignored as well, so "( Official Video )" matches.
bool IsDecoration(std::string_view inside) {
  const std::string text = LowerAscii(TrimView(inside));
  return std::find(kDecorations.begin(), kDecorations.end(), text) != kDecorations.end();
}

// The title without its bracketed decorations, blanks around them closed up.
std::string WithoutDecorations(std::string_view title) {
  std::string kept;
  for (size_t at = 0; at < title.size();) {
    const char open = title[at];
    // An opening bracket pairs with the first closing one of its kind after it; a bracket whose
    // text is no decoration is kept, one character at a time.
    const size_t close = open == '('   ? title.find(')', at)
                         : open == '[' ? title.find(']', at)
                                       : std::string::npos;
    if (close != std::string::npos && IsDecoration(title.substr(at + 1, close - at - 1))) {
      at = close + 1;
      continue;
    }
    kept += title[at++];
  }
  std::string closedUp;
  // Runs of spaces left where decorations were become one: "A (Lyrics) B" gives "A  B", then "A
  // B".
  for (const char c : Trim(kept)) {
    if (c != ' ' || closedUp.empty() || closedUp.back() != ' ') closedUp += c;
  }
  return closedUp;
}

SongNames SplitTitle(std::string_view videoTitle) {
  std::string title = WithoutDecorations(videoTitle);
  // A title of decorations alone, such as "(Official Video)", keeps its trimmed original as the
  // title.
  if (title.empty()) return {std::string(), Trim(videoTitle)};
  size_t dash = std::string::npos;
  size_t dashSize = 0;
  for (const std::string_view candidate : kDashes) {
    const size_t at = title.find(candidate);
    // npos is the largest size_t, so any dash that is found beats it, and the earliest of the
    // three wins.
    if (at < dash) {
      dash = at;
      dashSize = candidate.size();
    }
  }
  if (dash == std::string::npos) return {std::string(), title};
  SongNames names{Trim(title.substr(0, dash)), Trim(title.substr(dash + dashSize))};
  // If either side is blank after trimming, the whole cleaned title is kept, with no artist.
  if (names.artist.empty() || names.title.empty()) return {std::string(), title};
  return names;
}

}  // namespace

SongNames SongNamesFromSource(std::string_view videoTitle, std::string_view artist,
                              std::string_view track) {
  SongNames names = SplitTitle(videoTitle);
  // Each field replaces its own side independently: "X - Y" with the artist "Z" gives Z and Y.
  if (!TrimView(artist).empty()) names.artist = Trim(artist);
  if (!TrimView(track).empty()) names.title = Trim(track);
  return names;
}

}  // namespace tunevale
