#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace tunevale {

// What the program and the stand-in site both know of yt-dlp, the program that finds songs
// on the sites.

// The oldest yt-dlp that still reads the sites as they are now.
inline constexpr std::string_view kOldestYtDlp = "2023.03.04";

// yt-dlp's search key ("ytsearch", "scsearch"): letters and digits only, since it goes into
// yt-dlp's arguments.
bool IsYtDlpSearchKey(std::string_view key);

// What a yt-dlp program says of its version.
struct YtDlpVersion {
  enum class Kind { kFound, kMissing, kTimedOut, kNoVersion };
  Kind kind = Kind::kMissing;
  // kFound: the version, a date ("2023.03.04") perhaps with a further ".N"; kNoVersion: the
  // last line it wrote instead.
  std::string text;

  bool TooOld() const;
};

// Runs `PROGRAM --ignore-config --version` (a name is looked up in PATH) within the limit.
YtDlpVersion FindYtDlpVersion(const std::string& program, std::chrono::milliseconds limit);

}  // namespace tunevale
