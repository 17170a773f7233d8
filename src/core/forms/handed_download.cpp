/*
 * Turns a song and its download preset into text of NAME=value lines and back, for a download
 * handed over from elsewhere. Values are form-URL-encoded so they cannot hold a raw line break.
 * Decoding rebuilds a TUrlInfo and its preset and marks the song for download.
 */
#include "forms/handed_download.h"

#include "pipeline/convert_types.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale {

namespace {

constexpr std::string_view kId = "ID";
constexpr std::string_view kTitle = "TITLE";
constexpr std::string_view kLong = "LONG";
constexpr std::string_view kKeyword = "SC_KEY";
constexpr std::string_view kPopularity = "POP";
constexpr std::string_view kFormat = "FORMAT";
constexpr std::string_view kFolder = "FOLDER";
constexpr std::string_view kArtist = "ARTIST";
constexpr std::string_view kAlbum = "ALBUM";

}  // namespace

std::string EncodeHandedDownload(const HandedDownload& download) {
  const TUrlInfo& song = download.song;
  const DownloadPreset& preset = download.preset;
  std::string text;
  for (const auto& [name, value] : {std::pair{kId, song.Id},
                                    {kTitle, song.Title},
                                    {kLong, std::to_string(song.Long)},
                                    {kKeyword, song.SC_Key},
                                    {kPopularity, song.Popularity},
                                    {kFormat, preset.format},
                                    {kFolder, preset.folder},
                                    {kArtist, preset.artist},
                                    {kAlbum, preset.album}}) {
    // Each line ends in "\n", the last one too; LONG is written in decimal.
    text.append(name).append("=").append(FormUrlEncode(value, HexDigits::kUpper)).append("\n");
  }
  return text;
}

std::optional<HandedDownload> DecodeHandedDownload(const std::string& text) {
  HandedDownload download;
  TUrlInfo& song = download.song;
  DownloadPreset& preset = download.preset;
  for (const std::string& line : SplitLines(text)) {
    const size_t equals = line.find('=');
    // A line without "=", or one whose value fails to decode, rejects the whole text.
    if (equals == std::string::npos) return std::nullopt;
    const std::string_view name = std::string_view(line).substr(0, equals);
    const auto value = FormUrlDecode(std::string_view(line).substr(equals + 1));
    if (!value) return std::nullopt;
    // Unknown names are ignored, and a name that appears twice keeps its last value.
    if (name == kId) song.Id = *value;
    if (name == kTitle) song.Title = *value;
    // A LONG that is not a decimal number reads as 0 instead of failing.
    if (name == kLong) song.Long = ParseDecimalInt(*value).value_or(0);
    if (name == kKeyword) song.SC_Key = *value;
    if (name == kPopularity) song.Popularity = *value;
    if (name == kFormat) preset.format = *value;
    if (name == kFolder) preset.folder = *value;
    if (name == kArtist) preset.artist = *value;
    if (name == kAlbum) preset.album = *value;
  }
  // Any name may be missing, but the result needs an ID and a FORMAT that IsConvertType accepts.
  if (song.Id.empty() || !IsConvertType(preset.format)) return std::nullopt;
  song.Action = kActionDownload;
  // The entry is on none of the window's pages.
  song.PId = -1;
  return download;
}

}  // namespace tunevale
