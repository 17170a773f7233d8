/*
 * Checks yt-dlp search keys and asks a yt-dlp program for its version, sorting the answer into
 * found, missing, timed out or unreadable. Versions are fixed-width dates, so comparing their text
 * against kOldestYtDlp orders them by date.
 */
#include "platform/ytdlp.h"

#include <algorithm>

#include "platform/process.h"
#include "util/text.h"

namespace tunevale {

namespace {

// A longer key is refused even when it holds only letters and digits.
constexpr size_t kLongestSearchKey = 32;
// Caps the message kept when no version is found.
constexpr size_t kLongestShownLine = 200;

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAsciiLetterOrDigit(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Versions are dates, "2023.03.04" with perhaps a further ".N": they sort as text.
bool IsDated(const std::string& version) {
  // The size check keeps indexes 4 and 7 in range, since kOldestYtDlp has 10 characters; the
  // year's digits and the two dots are what is checked.
  return version.size() >= kOldestYtDlp.size() && version[4] == '.' && version[7] == '.' &&
         std::all_of(version.begin(), version.begin() + 4, IsAsciiDigit);
}

}  // namespace

bool IsYtDlpSearchKey(std::string_view key) {
  return !key.empty() && key.size() <= kLongestSearchKey &&
         std::all_of(key.begin(), key.end(), IsAsciiLetterOrDigit);
}

bool YtDlpVersion::TooOld() const {
  // Compares only the first 10 characters: "2023.03.04.1" counts as 2023.03.04 and is not too old,
  // while "2022.11.11" is less than "2023.03.04" as text; any kind but kFound is never too old.
  return kind == Kind::kFound &&
         std::string_view(text).substr(0, kOldestYtDlp.size()) < kOldestYtDlp;
}

YtDlpVersion FindYtDlpVersion(const std::string& program, std::chrono::milliseconds limit) {
  const ProgramOutput run =
      RunProgramCollecting({program, "--ignore-config", "--version"}, limit, 4096);
  // The program could not be started, for instance because no such name is found.
  if (!run.started) return {YtDlpVersion::Kind::kMissing, {}};
  if (run.timedOut) return {YtDlpVersion::Kind::kTimedOut, {}};
  const std::string version = Trim(run.out);
  // A nonzero exit or an answer that is not a date gives kNoVersion, with the last line of stdout
  // and stderr taken together as the message.
  if (run.exitCode != 0 || !IsDated(version)) {
    const std::vector<std::string> lines = SplitLines(Trim(run.out + "\n" + run.err));
    const std::string last = lines.empty() ? std::string() : Trim(lines.back());
    return {YtDlpVersion::Kind::kNoVersion, last.substr(0, kLongestShownLine)};
  }
  return {YtDlpVersion::Kind::kFound, version};
}

}  // namespace tunevale
