#pragma once

#include <cstdint>
#include <string>

namespace tunevale {

// Command codes of TUrlInfo::Action; the number is stored with download tasks.
inline constexpr uint8_t kActionNone = 0;
inline constexpr uint8_t kActionPlay = 1;
inline constexpr uint8_t kActionDownload = 2;
inline constexpr uint8_t kActionFlipPage = 4;
inline constexpr uint8_t kActionSearch = 5;

// One page command and, once the download dialog has completed it, one download request.
// Texts are UTF-8.
struct TUrlInfo {
  uint8_t Action = kActionNone;
  std::string Id;      // video id
  std::string SC_Key;  // keyword of the search the entry came from
  std::string Title;
  int Long = 0;             // length in seconds
  std::string SavePath;     // the audio file to make
  int Page = 0;             // result page number
  std::string ConvertType;  // "mp3" or "aac"
  std::string Popularity;
  int PId = 0;           // entry number on the result page
  std::string TempPath;  // the temporary download file
  std::string Artist;
  std::string Album;

  bool operator==(const TUrlInfo&) const = default;
};

}  // namespace tunevale
