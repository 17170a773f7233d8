/*
 * Turns yt-dlp's JSON answers into the program's records. ReadListing keeps the flat-listing
 * entries that have a valid id and a title, and ReadVideo checks one video and picks a single
 * directly downloadable audio format to serve. Missing or wrongly typed fields read as empty text
 * or zero through Text and Number, so partial answers still yield a result. Formats are ranked by
 * a tuple compared field by field, and the chosen format's URL, ending and request headers travel
 * with the song's facts.
 */
#include "ytdlp_answers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "util/text.h"
#include "util/url.h"

namespace tunevale::site {

namespace {

// Longer than any song or album; a recording of a whole day is none.
constexpr double kLongestSong = 3 * 60 * 60;

std::string Text(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  // A missing key and a value of another type both give empty text, so callers treat them alike.
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

double Number(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_number() ? found->get<double>() : 0.0;
}

// Lower is better: AAC, MP3, other audio (Opus, Vorbis, unknown).
int CodecRank(const std::string& acodec) {
  if (StartsWithText(acodec, "mp4a") || acodec == "aac") return 0;
  if (acodec == "mp3") return 1;
  return 2;
}

struct Choice {
  const nlohmann::json* format = nullptr;
  // Tuples compare field by field: false (audio alone) beats true, then the lower codec rank wins,
  // then the larger bit rate, kept negative so that 128 gives -128, which sorts below -96.
  std::tuple<bool, int, double> rank;  // with video, codec, minus the bit rate
};

}  // namespace

bool IsVideoId(std::string_view id) {
  // Accepts 1 to 64 characters, all ASCII letters, digits, underscore or dash; an empty id is
  // refused.
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

std::vector<ListedVideo> ReadListing(const nlohmann::json& listing) {
  std::vector<ListedVideo> videos;
  const auto entries = listing.find("entries");
  if (entries == listing.end() || !entries->is_array()) return videos;
  for (const nlohmann::json& entry : *entries) {
    // Entries that are not objects, and nested playlists, are skipped.
    if (!entry.is_object() || Text(entry, "_type") == "playlist") continue;
    ListedVideo video;
    video.song.id = Text(entry, "id");
    video.song.title = Text(entry, "title");
    video.song.seconds = static_cast<int>(std::lround(Number(entry, "duration")));
    const std::string address = Text(entry, "url");
    // A url that is not a web address is dropped but the entry is kept, with no address.
    if (IsWebAddress(address)) video.address = address;
    if (IsVideoId(video.song.id) && !video.song.title.empty()) videos.push_back(std::move(video));
  }
  return videos;
}

VideoResult ReadVideo(const nlohmann::json& video, const std::string& onlyExt) {
  VideoResult result;
  const std::string name = Text(video, "title");
  if (Text(video, "_type") == "playlist") {
    result.status = Status::Error("the address is a playlist, not a song");
    return result;
  }
  const std::string live = Text(video, "live_status");
  // Both the is_live flag and live_status are consulted, and a stream that is only scheduled
  // counts as live too.
  const bool isLive = video.value("is_live", false) || live == "is_live" || live == "is_upcoming";
  const double seconds = Number(video, "duration");
  if (isLive) {
    result.status = Status::Error("\"" + name + "\" is a live stream: only recordings are taken");
    return result;
  }
  // Three hours is the limit: a video of 12000 seconds is refused as lasting 200 minutes.
  if (seconds > kLongestSong) {
    result.status =
        Status::Error("\"" + name + "\" lasts " + std::to_string(std::lround(seconds / 60)) +
                      " minutes: no song is that long");
    return result;
  }
  std::optional<Choice> best;
  bool anyAudio = false;
  const auto formats = video.find("formats");
  if (formats != video.end() && formats->is_array()) {
    for (const nlohmann::json& format : *formats) {
      if (!format.is_object() || !IsWebAddress(Text(format, "url"))) continue;
      const std::string protocol = Text(format, "protocol");
      const std::string acodec = Text(format, "acodec");
      // Pieces of a playlist (HLS, DASH) cannot be passed on as one stream.
      if ((protocol != "http" && protocol != "https") || acodec == "none") continue;
      // anyAudio is set before the ending filter, so the error can tell "none of that kind" from
      // "no usable audio at all".
      anyAudio = true;
      if (!onlyExt.empty() && Text(format, "ext") != onlyExt) continue;
      const bool withVideo = !Text(format, "vcodec").empty() && Text(format, "vcodec") != "none";
      // The larger of the two rate fields is used, and a missing one reads as 0.
      const double rate = std::max(Number(format, "abr"), Number(format, "tbr"));
      Choice choice{&format, {withVideo, CodecRank(acodec), -rate}};
      // Only a strictly lower rank replaces the best, so among equal ranks the first listed format
      // stays.
      if (!best || choice.rank < best->rank) best = choice;
    }
  }
  if (!best) {
    result.status = Status::Error(
        anyAudio ? "the site offers no " + onlyExt + " stream of \"" + name + "\""
                 : "the site offers no audio of \"" + name + "\" that can be passed on");
    return result;
  }
  const nlohmann::json& format = *best->format;
  VideoStream& stream = result.stream;
  const std::string track = Text(video, "track");
  stream.song.id = Text(video, "id");
  // The track name, where the site gives one, is preferred over the video title.
  stream.song.title = track.empty() ? name : track;
  stream.song.artist = Text(video, "artist");
  stream.song.album = Text(video, "album");
  stream.song.seconds = static_cast<int>(std::lround(seconds));
  stream.url = Text(format, "url");
  stream.ext = Text(format, "ext");
  stream.thumbnail = Text(video, "thumbnail");
  if (const auto headers = format.find("http_headers");
      headers != format.end() && headers->is_object()) {
    for (const auto& [header, value] : headers->items()) {
      // A line break in a value would start a header of the site's choosing.
      if (value.is_string() &&
          value.get<std::string>().find_first_of("\r\n") == std::string::npos) {
        // Each header goes out as "Name: value"; headers whose value is not text are skipped.
        stream.headers.push_back(header + ": " + value.get<std::string>());
      }
    }
  }
  return result;
}

}  // namespace tunevale::site
