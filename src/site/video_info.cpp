/*
 * Builds the site's answers from catalogue songs: the info JSON in yt-dlp's field names with one
 * entry per stream format, a paged search listing, and an HTML page with the song's audio. Every
 * stream URL has the form base/media/ID.EXT, matching the endings StreamExt gives.
 */
#include "video_info.h"

#include <nlohmann/json.hpp>

#include "encoding.h"
#include "pages.h"

namespace tunevale::site {

namespace {

// Ten hours, reported as the duration of a live song.
constexpr int kLiveSeconds = 10 * 60 * 60;

nlohmann::json Format(const std::string& base, const Song& song, const char* ext,
                      const char* acodec, const char* vcodec, int bitRate) {
  // A format without audio gets "-video" appended to its id so it differs from the FLV with sound;
  // audio-only formats report their rate as abr, the others as tbr.
  return {{"format_id", std::string(ext) + (std::string(acodec) == "none" ? "-video" : "")},
          {"url", base + "/media/" + song.id + "." + ext},
          {"ext", ext},
          {"acodec", acodec},
          {"vcodec", vcodec},
          {std::string(vcodec) == "none" ? "abr" : "tbr", bitRate}};
}

}  // namespace

std::string VideoInfoJson(const Song& song, const std::string& base, bool live, bool noAudio) {
  nlohmann::json formats = nlohmann::json::array();
  if (noAudio) {
    // Only the video track remains, so the rate is that of the video alone.
    formats.push_back(Format(base, song, "flv", "none", "flv1", 40));
  } else {
    const char* flvAudio = song.codec == AudioCodec::kAac ? "mp4a.40.2" : "mp3";
    // 168 is the 128 of the audio plus the 40 of the video track.
    formats.push_back(Format(base, song, "flv", flvAudio, "flv1", 168));
    formats.push_back(Format(base, song, "webm", "opus", "none", 128));
    formats.push_back(Format(base, song, "mp3", "mp3", "none", 128));
    formats.push_back(Format(base, song, "m4a", "mp4a.40.2", "none", 128));
  }
  nlohmann::json info = {{"id", song.id},
                         {"title", song.title},
                         {"duration", live ? kLiveSeconds : song.seconds},
                         {"is_live", live},
                         {"thumbnail", base + "/vi/" + song.id + "/hqdefault.jpg"},
                         {"formats", formats}};
  if (song.id[0] >= 'A' && song.id[0] <= 'Z') {
    info["artist"] = song.artist;
    info["track"] = song.title;
  }
  return info.dump();
}

std::string ListingJson(const std::vector<const Song*>& hits, int page) {
  nlohmann::json entries = nlohmann::json::array();
  // At 20 per page, page 3 holds hits 40 to 59, and "more" is true when any hit lies past that.
  const size_t first = static_cast<size_t>(page - 1) * kResultsPerPage;
  for (size_t i = first; i < hits.size() && i < first + kResultsPerPage; ++i) {
    entries.push_back(
        {{"id", hits[i]->id}, {"title", hits[i]->title}, {"duration", hits[i]->seconds}});
  }
  return nlohmann::json{{"entries", entries}, {"more", hits.size() > first + kResultsPerPage}}
      .dump();
}

std::string EmbedPage(const Song& song) {
  // M4A is listed before MP3, so a player that can play AAC takes it first.
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(song.title) +
         "</title></head><body>\n<audio controls>\n<source src=\"/media/" + song.id +
         ".m4a\" type=\"audio/mp4\">\n<source src=\"/media/" + song.id +
         ".mp3\" type=\"audio/mpeg\">\n</audio>\n</body></html>\n";
}

}  // namespace tunevale::site
