#pragma once

#include <string>
#include <vector>

#include "catalogue.h"

namespace tunevale::site {

// A video's facts and formats for yt-dlp's extractor of this site, in the fields of yt-dlp's
// own answer: id, title, length, picture, and its streams at `base`/media/ID.EXT with their
// codecs and bit rates. Songs whose id begins with a capital letter name artist and track.
// `live` makes it a live stream of ten hours; `noAudio` leaves only a stream without sound.
std::string VideoInfoJson(const Song& song, const std::string& base, bool live, bool noAudio);
// A page (from 1) of 20 search hits: {"entries": [{"id", "title", "duration"}], "more"}.
std::string ListingJson(const std::vector<const Song*>& hits, int page);
// A plain page with the song in an HTML5 audio element, as yt-dlp's generic extractor reads.
std::string EmbedPage(const Song& song);

}  // namespace tunevale::site
