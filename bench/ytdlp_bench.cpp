// The yt-dlp service against yt-dlp alone, on the stand-in site that the tests' extractor plugin
// reads (Debian's yt-dlp, PYTHONPATH at tests/ytdlp_plugin), each a whole process from the
// same words on:
//   one search: `tunevale-cli search WORDS` through the service against
//   `yt-dlp --flat-playlist -J` of the same search key (goal: at most 1.1 times its time);
//   four 3-minute songs to MP3: `tunevale-cli download --jobs 5` through the service against
//   `yt-dlp -x --audio-format mp3` of the same four watch pages (goal: ahead).
// Turns alternate who goes first. Usage: ytdlp_bench [turns]

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench_support.h"
#include "util/files.h"
#include "util/text.h"

namespace tunevale {
namespace {

constexpr int kSongs = 4;
constexpr int kSongSeconds = 180;
constexpr const char* kWords = "a";
// One search's words per turn, each with a page of hits on the stand-in site.
constexpr const char* kTurnWords[] = {"e", "o", "i", "n", "r", "s", "t", "l", "u", "d", "m"};
constexpr const char* kSearchKey = "tvsitesearch";
constexpr const char* kExtractors =
    "tunevalesite,tunevalesite:search,tunevalesite:embedsearch,tunevalesite:directsearch,"
    "generic,html5";
constexpr double kGoalSearch = 1.1;
// Ahead: below yt-dlp's time.
constexpr double kGoalSongs = 0.99;

// Runs a whole process, its times added to the figures when it made what it should.
bool Measure(const std::vector<std::string>& command, const std::vector<std::string>& env,
             const std::string& log, const std::function<bool()>& made, std::vector<double>& wall,
             std::vector<double>& cpu) {
  const bench::ProgramRun run = bench::RunProgram(command, log, env);
  if (!run.ok || !made()) {
    std::fprintf(stderr, "ytdlp_bench: %s failed (log: %s)\n", command.front().c_str(),
                 log.c_str());
    return false;
  }
  wall.push_back(run.wallSeconds);
  cpu.push_back(run.cpuSeconds);
  return true;
}

int Main(int argc, char** argv) {
  const int turns = std::min(argc > 1 ? std::max(1, SafeStrToInt(argv[1], 5)) : 5,
                             static_cast<int>(std::size(kTurnWords)));
  bench::PrintLoad("yt-dlp");
  const std::string dir = (std::filesystem::temp_directory_path() /
                           ("tunevale-ytdlp-bench-" + std::to_string(getpid())))
                              .string();
  std::filesystem::create_directories(dir);
  const std::string log = dir + "/run.log";
  int result = 1;
  {
    bench::SiteProcess standIn(bench::SharedSiteCache(), 3600,
                               {"--stream-seconds", std::to_string(kSongSeconds)});
    // The plugin and the service's yt-dlp find the stand-in through these.
    setenv("PYTHONPATH", TUNEVALE_YTDLP_PLUGIN_DIR, 1);
    setenv("TUNEVALE_STANDIN_SITE", standIn.Base().c_str(), 1);
    bench::SiteProcess service(
        dir + "/service-cache", 3600,
        {"--source", "yt-dlp", "--search-prefix", kSearchKey, "--extractors", kExtractors});
    if (!standIn.Running() || !service.Running()) {
      std::fprintf(stderr, "ytdlp_bench: the stand-in site or the service did not start\n");
      return 1;
    }
    const std::vector<std::string> env = bench::OwnHomeEnvironment(dir);
    const std::string cli = bench::ProgramBeside("tunevale-cli");
    const std::string out = dir + "/out";
    std::vector<double> ourSearch, ourSearchCpu, peerSearch, peerSearchCpu;
    const auto always = [] { return true; };
    bool ok = bench::RunAlternating(
        turns,
        [&] {
          // Words of their own for each turn: the service keeps what it found for a while.
          return Measure({cli, "--site", service.Base(), "search", kTurnWords[ourSearch.size()]},
                         env, log, always, ourSearch, ourSearchCpu);
        },
        [&] {
          return Measure(
              {"yt-dlp", "--ignore-config", "--use-extractors", kExtractors, "--flat-playlist",
               "-J", std::string(kSearchKey) + "20:" + kTurnWords[peerSearch.size()]},
              env, log, always, peerSearch, peerSearchCpu);
        });

    // The first four songs of the search, as watch pages yt-dlp opens.
    std::vector<std::string> songArgs, watchPages;
    const bench::ProgramRun listed = bench::RunProgram(
        {cli, "--site", service.Base(), "search", "--json", kWords}, dir + "/search.json", env);
    const std::string json = ReadFileBytes(dir + "/search.json").value_or("");
    for (size_t at = json.find("\"id\":");
         ok && listed.ok && at != std::string::npos && static_cast<int>(watchPages.size()) < kSongs;
         at = json.find("\"id\":", at + 1)) {
      const size_t open = json.find('"', at + 5) + 1;
      const std::string id = json.substr(open, json.find('"', open) - open);
      watchPages.push_back(standIn.Base() + "/watch?v=" + id);
      songArgs.insert(songArgs.end(), {"--search", kWords, "--entry",
                                       std::to_string(static_cast<int>(watchPages.size()) - 1)});
    }
    if (static_cast<int>(watchPages.size()) < kSongs) {
      std::fprintf(stderr, "ytdlp_bench: the search gave fewer than %d songs\n", kSongs);
      ok = false;
    }
    std::vector<double> ourSongs, ourSongsCpu, peerSongs, peerSongsCpu;
    const auto fresh = [&] {
      std::filesystem::remove_all(out);
      std::filesystem::create_directories(out);
    };
    const auto made = [&] { return bench::FilesIn(out, ".mp3") == static_cast<size_t>(kSongs); };
    ok = ok && bench::RunAlternating(
                   turns,
                   [&] {
                     fresh();
                     std::vector<std::string> command = {
                         cli, "--site",   service.Base(), "download", "--to",
                         out, "--format", "mp3",          "--jobs",   "5"};
                     command.insert(command.end(), songArgs.begin(), songArgs.end());
                     return Measure(command, env, log, made, ourSongs, ourSongsCpu);
                   },
                   [&] {
                     fresh();
                     std::vector<std::string> command = {"yt-dlp",
                                                         "--ignore-config",
                                                         "--use-extractors",
                                                         kExtractors,
                                                         "--quiet",
                                                         "--no-progress",
                                                         "-x",
                                                         "--audio-format",
                                                         "mp3",
                                                         "-o",
                                                         out + "/%(id)s.%(ext)s"};
                     command.insert(command.end(), watchPages.begin(), watchPages.end());
                     return Measure(command, env, log, made, peerSongs, peerSongsCpu);
                   });
    if (ok) {
      bench::PrintPairedFigure("one search vs yt-dlp --flat-playlist -J, wall", ourSearch,
                               peerSearch, "s", 2, kGoalSearch);
      bench::PrintPairedFigure(
          "one search vs yt-dlp --flat-playlist -J, processor (ours: the command, not the service)",
          ourSearchCpu, peerSearchCpu, "s", 2, 0.0);
      const std::string songs = std::to_string(kSongs) + " songs mp3 vs yt-dlp -x";
      bench::PrintPairedFigure(songs + ", wall", ourSongs, peerSongs, "s", 2, kGoalSongs);
      bench::PrintPairedFigure(songs + ", processor (ours: the command, not the service)",
                               ourSongsCpu, peerSongsCpu, "s", 2, 0.0);
      result = 0;
    }
  }
  std::filesystem::remove_all(dir);
  return result;
}

}  // namespace
}  // namespace tunevale

int main(int argc, char** argv) { return tunevale::Main(argc, argv); }
