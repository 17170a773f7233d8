/*
 * Parses the command line into SiteOptions, each option taking exactly one value that is checked
 * against its own rule. The first failure stops parsing and names the offending argument in
 * refused; on success refused is empty and the cache directory has a default. kSiteUsage is the
 * text shown when parsing fails.
 */
#include "site_options.h"

#include <cstdlib>

#include "platform/ytdlp.h"

namespace tunevale::site {

// The help text shown on refusal; it documents the options parsed below as well as the resources,
// fault kinds and keywords served elsewhere.
const char* const kSiteUsage =
    "Usage: tunevale-site [options]\n"
    "\n"
    "The local stand-in for the video site and Tunevale's web services. Listens on 127.0.0.1\n"
    "only, prints the port it listens on as its first line and one line per request on\n"
    "standard error.\n"
    "\n"
    "  --port N              port to listen on; 0 picks a free one (default 8080)\n"
    "  --max-seconds S       stop by itself after S seconds (default: run until stopped)\n"
    "  --while-used FILE     stop by itself once no process holds a shared lock (flock) on\n"
    "                        FILE, checked once a second: the programs that use the site\n"
    "  --songs N             size of the catalogue (default 300)\n"
    "  --stream-seconds S    length of every stream in seconds (default 3)\n"
    "  --cache DIR           where the FLV streams are kept once made\n"
    "                        (default $XDG_CACHE_HOME/tunevale-site or ~/.cache/tunevale-site)\n"
    "  --cache-limit MIB     room for the long streams of bytes=N together; the oldest go\n"
    "                        first to make room (default 8192)\n"
    "  --fault TARGET=KIND   make TARGET fail on purpose; repeatable. TARGET is a video id or\n"
    "                        one of search, results, categories, browse, redirect, watch,\n"
    "                        update, stream (every song's stream). KIND is one of slow, drop, "
    "short, long, nolength, 404,\n"
    "                        500, empty, garbage, notoken, huge, cut (every answer breaks off\n"
    "                        after a third; ranges served), trickle (also for services),\n"
    "                        badrange (the first answer breaks off after a third, a range\n"
    "                        comes as a 206 of the whole stream from byte 0), rangerefused\n"
    "                        (the same, a range is answered 416). A kind that does nothing\n"
    "                        on its target is refused.\n"
    "                        GET /_fault?target=T&kind=K\n"
    "                        does the same while running (kind=none clears it).\n"
    "  --update-result N     the update service's \"Result\" (default 0: no newer version)\n"
    "  --magic-word W        the update service's \"magicword\" (default tunevale-update)\n"
    "  --source KIND         where the songs come from: catalogue (the made-up one, the\n"
    "                        default) or yt-dlp. With yt-dlp only the services are served,\n"
    "                        below a random token: the second line printed is the base\n"
    "                        address (http://127.0.0.1:PORT/TOKEN) and requests without the\n"
    "                        token are refused\n"
    "  --yt-dlp PROGRAM      the yt-dlp to run (default: yt-dlp from PATH)\n"
    "  --search-prefix P     yt-dlp's search key (default ytsearch; scsearch, ...)\n"
    "  --extractors LIST     the only extractors yt-dlp may use, as its --use-extractors\n"
    "                        (default youtube,youtube:search)\n"
    "  --yt-dlp-seconds S    time limit of one yt-dlp call (default 20)\n"
    "  --stream-ext EXT      take only streams of that kind (m4a, webm, mp3, flv, ...);\n"
    "                        default: AAC or MP3 audio where offered, else any audio\n"
    "  --help                show this text\n"
    "\n"
    "Resources: /const.dat (the URL. constants pointing at this site), /search, /results,\n"
    "/results2, /categories, /browse, /watch, /get_video, /vi/ID/hqdefault.jpg (the video's\n"
    "picture; fault target \"picture\"), /client/download.php, /update/,\n"
    "/hot, /info, /info/news.html, /web/NAME. Search keywords with answers of their own:\n"
    "\"news\" (RedirectURL), \"direct hits\" (the answer is the result), \"new layout\"\n"
    "(Pattern. lines and another page markup). /get_video with bytes=N serves a stream of at\n"
    "least N bytes (up to 8 GiB and the cache limit), the song's frames repeated, made once\n"
    "into the cache. Connections that say nothing for 2 seconds are closed.\n";

namespace {

// Accepts only a complete decimal number within low..high; empty text and trailing characters are
// refused, and value is left unchanged on failure.
bool ParseNumber(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (!*text || *end || number < low || number > high) return false;
  value = static_cast<int>(number);
  return true;
}

// Splits at the first "=": the target must be non-empty and the rest must parse as a fault.
// "stream=slow" adds ("stream", slow). Faults accumulate in order, one entry per option.
bool ParseFaultOption(const std::string& text, SiteOptions& options) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  const auto fault = ParseFault(text.substr(eq + 1));
  if (!fault) return false;
  options.faults.emplace_back(text.substr(0, eq), *fault);
  return true;
}

// Only the two exact words are accepted; on any other text source is left as it was.
bool ParseSource(const std::string& text, SourceKind& source) {
  if (text == "catalogue") source = SourceKind::kCatalogue;
  if (text == "yt-dlp") source = SourceKind::kYtDlp;
  return text == "catalogue" || text == "yt-dlp";
}

}  // namespace

// Every option, --help included, needs a following value; an option at the end refuses with
// refused holding just its name. Options given twice keep the last value, except --fault, which
// adds each one.
std::optional<SiteOptions> ParseSiteOptions(int argc, char** argv, std::string& refused) {
  SiteOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Set before the value is read, so a missing value reports the option alone.
    refused = arg;
    if (i + 1 >= argc) return std::nullopt;
    const char* value = argv[++i];
    // No option matches an unknown name, so ok stays false and that name and its value are
    // refused.
    bool ok = false;
    if (arg == "--port") ok = ParseNumber(value, 0, 65535, options.port);
    if (arg == "--max-seconds") ok = ParseNumber(value, 0, 1 << 30, options.maxSeconds);
    // The comma expressions assign first and then test, so an empty path is stored but still
    // refused.
    if (arg == "--while-used") ok = (options.whileUsed = value, !options.whileUsed.empty());
    if (arg == "--songs") ok = ParseNumber(value, 1, 100000, options.songs);
    if (arg == "--stream-seconds") ok = ParseNumber(value, 1, 3600, options.streamSeconds);
    if (arg == "--update-result") ok = ParseNumber(value, -1000, 1000, options.updateResult);
    if (arg == "--fault") ok = ParseFaultOption(value, options);
    if (arg == "--cache-limit") ok = ParseNumber(value, 1, 1 << 30, options.cacheLimitMiB);
    if (arg == "--cache") ok = (options.cacheDir = value, !options.cacheDir.empty());
    // The magic word is the one string option allowed to be empty.
    if (arg == "--magic-word") ok = (options.magicWord = value, true);
    if (arg == "--source") ok = ParseSource(value, options.source);
    if (arg == "--yt-dlp") ok = (options.ytDlp.program = value, !options.ytDlp.program.empty());
    if (arg == "--search-prefix")
      ok = IsYtDlpSearchKey(value) && (options.ytDlp.searchPrefix = value, true);
    if (arg == "--extractors")
      ok = (options.ytDlp.extractors = value, !options.ytDlp.extractors.empty());
    if (arg == "--yt-dlp-seconds") ok = ParseNumber(value, 1, 3600, options.ytDlp.seconds);
    if (arg == "--stream-ext")
      ok = IsYtDlpSearchKey(value) && (options.ytDlp.streamExt = value, true);
    if (!ok) {
      refused = arg + " " + value;
      return std::nullopt;
    }
  }
  // The default cache directory is filled in only after parsing, so --cache takes precedence
  // wherever it appears.
  refused.clear();
  if (options.cacheDir.empty()) options.cacheDir = DefaultCacheDir();
  return options;
}

// "$XDG_CACHE_HOME/tunevale-site" when that variable is set and non-empty; otherwise
// "$HOME/.cache/tunevale-site", with /tmp standing in for an unset or empty HOME.
std::string DefaultCacheDir() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && *cache) return std::string(cache) + "/tunevale-site";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.cache/tunevale-site";
}

}  // namespace tunevale::site
