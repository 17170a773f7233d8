#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "util/status.h"

#include "catalogue.h"

namespace tunevale::site {

// Ids the services hand out and take back: nothing that could be a path or an option.
bool IsVideoId(std::string_view id);

struct ListedVideo {
  Song song;            // id, title, length
  std::string address;  // where yt-dlp finds the video again; empty when it gave none
};

// The entries of yt-dlp's flat listing that are videos with a usable id.
std::vector<ListedVideo> ReadListing(const nlohmann::json& listing);

struct VideoStream {
  Song song;  // id, title (the track's name where the site gives one), artist, album, length
  std::string url;
  std::vector<std::string> headers;  // "Name: value", to send with every request of the url
  std::string ext;                   // m4a, webm, mp3, flv, ...
  std::string thumbnail;
};

struct VideoResult {
  Status status;
  VideoStream stream;
};

// The stream to serve from yt-dlp's answer for one video: AAC, then MP3, then any other
// audio, audio alone before audio with video; only of the kind onlyExt when that is given.
// Refused with the reason: a live stream, a playlist, a song of many hours, no audio.
VideoResult ReadVideo(const nlohmann::json& video, const std::string& onlyExt);

}  // namespace tunevale::site
