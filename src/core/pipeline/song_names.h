#pragma once

#include <string>
#include <string_view>

namespace tunevale {

// The artist and title a song's file is named and tagged with.
struct SongNames {
  std::string artist;  // empty when none is known
  std::string title;

  bool operator==(const SongNames&) const = default;
};

// The names a video gives its song: the site's own artist and track fields where it has them;
// otherwise the title split as "Artist - Title" at its first dash with blanks on both sides
// (hyphen, en dash or em dash), after decorations such as "(Official Video)" or "[Lyrics]" are
// removed. A title without such a dash is the title alone; one of decorations alone stays as
// it is.
SongNames SongNamesFromSource(std::string_view videoTitle, std::string_view artist = {},
                              std::string_view track = {});

}  // namespace tunevale
