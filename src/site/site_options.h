#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "faults.h"

namespace tunevale::site {

enum class SourceKind { kCatalogue, kYtDlp };

// How the services reach yt-dlp.
struct YtDlpOptions {
  std::string program = "yt-dlp";  // a name looked up in PATH, or a path
  std::string searchPrefix = "ytsearch";
  // yt-dlp's --use-extractors: the only extractors it may use (names or expressions).
  std::string extractors = "youtube,youtube:search";
  int seconds = 20;       // the time limit of one call
  std::string streamExt;  // only streams of this kind ("m4a", "flv", ...); empty: any audio
};

struct SiteOptions {
  SourceKind source = SourceKind::kCatalogue;
  YtDlpOptions ytDlp;
  int port = 8080;
  int maxSeconds = 0;     // 0: until stopped
  std::string whileUsed;  // a file: the site ends once no process holds a shared lock on it
  int songs = 300;
  int streamSeconds = 3;
  std::string cacheDir;      // empty: $XDG_CACHE_HOME/tunevale-site, else ~/.cache/tunevale-site
  int cacheLimitMiB = 8192;  // of the long streams together
  std::vector<std::pair<std::string, Fault>> faults;
  int updateResult = 0;
  std::string magicWord = "tunevale-update";
};

extern const char* const kSiteUsage;

// Nothing when the arguments are not understood (the usage text is then shown); refused then
// names the argument.
std::optional<SiteOptions> ParseSiteOptions(int argc, char** argv, std::string& refused);
std::string DefaultCacheDir();

}  // namespace tunevale::site
