/*
 * Turns a yt-dlp failure into a one-line refusal text that starts with a code word and ": ", and
 * turns such a text back into wording in the person's language. kKinds ties each ServiceFailure to
 * its code word and language key. ServiceFailureText writes with that table, and SayServiceFailure
 * searches reasons for the same code words, so a new kind needs only a new row.
 */
#include "i18n/service_failure.h"

#include <algorithm>
#include <array>

#include "i18n/lang_keys.h"
#include "platform/ytdlp.h"
#include "util/text.h"

namespace tunevale {

namespace {

struct Kind {
  ServiceFailure kind;
  std::string_view code;
  std::string_view langKey;
};

constexpr std::array kKinds{
    Kind{ServiceFailure::kYtDlpMissing, "YTDLP_MISSING", langkey::MSG_YTDLP_MISSING},
    Kind{ServiceFailure::kYtDlpOld, "YTDLP_OLD", langkey::MSG_YTDLP_OLD},
    Kind{ServiceFailure::kSiteRefused, "YTDLP_REFUSED", langkey::MSG_YTDLP_REFUSED},
    Kind{ServiceFailure::kNoNetwork, "YTDLP_OFFLINE", langkey::MSG_YTDLP_OFFLINE},
    Kind{ServiceFailure::kTimedOut, "YTDLP_TIMEOUT", langkey::MSG_YTDLP_TIMEOUT},
    Kind{ServiceFailure::kYtDlpFailed, "YTDLP_FAILED", langkey::MSG_YTDLP_FAILED},
};

constexpr std::string_view kAfterCode = ": ";

}  // namespace

std::string ServiceFailureText(ServiceFailure kind, std::string_view detail) {
  const auto found = std::find_if(kKinds.begin(), kKinds.end(),
                                  [kind](const Kind& known) { return known.kind == kind; });
  // The enum's six kinds each have a row in kKinds, so found points into the table.
  std::string text = std::string(found->code) + std::string(kAfterCode);
  // The program reads the first line only, and no text with "<" (a web server's error page),
  // while yt-dlp's messages hold "<urlopen error ...>".
  for (const char c : detail) {
    if (c == '<') {
      // The replacements are multi-byte UTF-8 characters, so the text grows by more than one byte
      // for each one.
      text += "‹";
    } else if (c == '>') {
      text += "›";
    } else {
      text += c == '\r' || c == '\n' ? ' ' : c;
    }
  }
  return text;
}

std::string SayServiceFailure(std::string_view reason,
                              const std::function<std::string(std::string_view)>& langText) {
  for (const Kind& known : kKinds) {
    const std::string mark = std::string(known.code) + std::string(kAfterCode);
    const size_t at = reason.find(mark);
    if (at == std::string_view::npos) continue;
    // A match counts only at the start or right after ": ", as in "...: status 502: YTDLP_OLD:
    // 2021.12.01", so a code word inside other text is not taken.
    if (at != 0 && !reason.substr(0, at).ends_with(kAfterCode)) continue;
    const std::string detail(reason.substr(at + mark.size()));
    // The language text gets the detail as its first placeholder and kOldestYtDlp as its second,
    // whether or not its kind uses both.
    return FormatPlaceholders(langText(known.langKey), {detail, std::string(kOldestYtDlp)});
  }
  return std::string(reason);
}

}  // namespace tunevale
