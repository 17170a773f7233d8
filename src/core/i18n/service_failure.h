#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tunevale {

// The failures a yt-dlp service tells apart. Its refusal's text begins with the kind's code
// word, then ": " and the one detail the person's text needs ("YTDLP_OLD: 2021.12.01"), so
// that the program can say it in the person's language together with what to do.
enum class ServiceFailure {
  kYtDlpMissing,  // detail: the program that cannot be run
  kYtDlpOld,      // detail: its version
  kSiteRefused,   // detail: the site's own message
  kNoNetwork,     // detail: yt-dlp's message
  kTimedOut,      // detail: the time limit in seconds
  kYtDlpFailed,   // detail: yt-dlp's message, or what it gave instead of an answer
};

// The service's refusal text of a failure: one line, with "<" and ">" of the detail made "‹"
// and "›".
std::string ServiceFailureText(ServiceFailure kind, std::string_view detail);

// The reason as the person reads it: one that holds a service's refusal with a code word, at
// its start or after the address and status ("...: status 502: YTDLP_OLD: 2021.12.01"), is
// the language's text of its kind with the detail; any other reason stays as it is.
std::string SayServiceFailure(std::string_view reason,
                              const std::function<std::string(std::string_view key)>& langText);

}  // namespace tunevale
