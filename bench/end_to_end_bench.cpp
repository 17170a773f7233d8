// Songs of one search (twenty 3-minute songs unless told) from a stand-in site of its own to
// MP3 and to AAC files, three ways in turns: `tunevale-cli download --jobs 5`; a script that
// fetches each stream with curl and converts it with the ffmpeg program, one song after the
// other; and yt-dlp extracting the audio from the same stream addresses. Wall time and the
// processor time of each (its own and its children's).
// Usage: end_to_end_bench [songs] [turns] [keyword]
// The site's streams are made once into ~/.cache/tunevale-bench-site and kept for later runs.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "bench_support.h"
#include "download/video_page.h"
#include "util/event_loop.h"
#include "util/text.h"

namespace tunevale {
namespace {

using bench::FormatNumber;
using bench::Median;
using bench::ProgramRun;

constexpr int kSongSeconds = 180;
constexpr double kGoalVersusSerial = 0.55;
constexpr double kGoalVersusYtDlp = 0.45;

// Converts each stream address given after the first argument (the output folder) one after
// the other: curl to a file, then the ffmpeg program at the converter's settings.
constexpr const char* kSerialScript = R"(set -e
out=$1 codec=$2 ext=$3
shift 3
n=0
for url in "$@"; do
  n=$((n + 1))
  curl -sSf -o "$out/$n.flv" "$url"
  ffmpeg -nostdin -v error -y -i "$out/$n.flv" -vn -c:a "$codec" -ar 44100 -ac 2 -b:a 64k \
    -metadata title="Song $n" "$out/$n.$ext"
  rm "$out/$n.flv"
done
)";

size_t FilesIn(const std::string& folder, const std::string& extension) {
  size_t count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == extension && entry.file_size() > 0) ++count;
  }
  return count;
}

struct Way {
  std::string name;
  std::vector<double> wall, cpu;
};

int Main(int argc, char** argv) {
  const int songs = argc > 1 ? std::max(1, SafeStrToInt(argv[1], 20)) : 20;
  const int turns = argc > 2 ? std::max(1, SafeStrToInt(argv[2], 2)) : 2;
  const std::string keyword = argc > 3 ? argv[3] : "a";
  bench::PrintLoad("end to end");
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("tunevale-e2e-bench-" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(dir + "/home");
  mkdir((dir + "/run").c_str(), 0700);
  int result = 1;
  {
    bench::SiteProcess site(bench::SharedSiteCache(), 7200,
                            {"--stream-seconds", std::to_string(kSongSeconds)});
    EventLoop loop;
    NetworkThread network(loop);
    const std::string page =
        site.Running() ? bench::Fetch(loop, network,
                                      site.Base() + "/results?search_query=" + keyword + "&page=1")
                       : "";
    std::vector<std::string> ids;
    const std::regex watch("/watch\\?v=([A-Za-z0-9_-]{11})");
    for (std::sregex_iterator it(page.begin(), page.end(), watch), end;
         it != end && static_cast<int>(ids.size()) < songs; ++it) {
      if (std::find(ids.begin(), ids.end(), (*it)[1].str()) == ids.end()) ids.push_back((*it)[1]);
    }
    if (static_cast<int>(ids.size()) < songs) {
      std::fprintf(stderr, "end_to_end_bench: the search for '%s' gave %zu songs, not %d\n",
                   keyword.c_str(), ids.size(), songs);
      return 1;
    }
    std::vector<std::string> streams;
    std::printf("%d songs of %d s from the search for '%s'; the site makes their streams...\n",
                songs, kSongSeconds, keyword.c_str());
    std::fflush(stdout);
    for (const std::string& id : ids) {
      const std::string watchPage = site.Base() + "/watch?v=" + id;
      streams.push_back(PreviewStreamAddress(bench::Fetch(loop, network, watchPage), watchPage));
      if (bench::Fetch(loop, network, streams.back()).empty()) {
        std::fprintf(stderr, "end_to_end_bench: no stream for %s\n", id.c_str());
        return 1;
      }
    }

    // Its own settings, queue and instance channel, so that a running Tunevale is not touched.
    const std::vector<std::string> cliEnv = {
        "HOME=" + dir + "/home", "XDG_CONFIG_HOME=" + dir + "/home/.config",
        "XDG_DATA_HOME=" + dir + "/home/.local/share", "XDG_CACHE_HOME=" + dir + "/home/.cache",
        "XDG_RUNTIME_DIR=" + dir + "/run"};
    const std::string log = dir + "/run.log";
    bool ok = true;
    for (const std::string format : {"mp3", "aac"}) {
      const std::string codec = format == "mp3" ? "libmp3lame" : "aac";
      Way ours{"tunevale-cli --jobs 5", {}, {}};
      Way serial{"curl + ffmpeg, serial", {}, {}};
      Way ytDlp{"yt-dlp", {}, {}};
      const auto run = [&](Way& way) {
        const std::string out = dir + "/out";
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        std::vector<std::string> command;
        std::vector<std::string> env;
        if (&way == &ours) {
          command = {bench::ProgramBeside("tunevale-cli"),
                     "--site",
                     site.Base(),
                     "download",
                     "--format",
                     format,
                     "--to",
                     out,
                     "--jobs",
                     "5"};
          for (int i = 0; i < songs; ++i) {
            command.insert(command.end(), {"--id", ids[static_cast<size_t>(i)], "--title",
                                           "Song " + std::to_string(i + 1), "--seconds",
                                           std::to_string(kSongSeconds)});
          }
          env = cliEnv;
        } else if (&way == &serial) {
          command = {"bash", "-c", kSerialScript, "serial", out, codec, format};
          command.insert(command.end(), streams.begin(), streams.end());
        } else {
          command = {"yt-dlp",
                     "--quiet",
                     "--no-progress",
                     "--no-cache-dir",
                     "--no-config",
                     "-x",
                     "--audio-format",
                     format,
                     "--audio-quality",
                     "64K",
                     "-o",
                     out + "/%(autonumber)s.%(ext)s"};
          command.insert(command.end(), streams.begin(), streams.end());
          env = cliEnv;
        }
        const ProgramRun done = bench::RunProgram(command, log, env);
        const size_t made = FilesIn(out, "." + format) + FilesIn(out, ".m4a");
        if (!done.ok || made != static_cast<size_t>(songs)) {
          std::fprintf(stderr, "%s, %s: %s, %zu files of %d (log: %s)\n", way.name.c_str(),
                       format.c_str(), done.ok ? "ended" : "failed", made, songs, log.c_str());
          return false;
        }
        way.wall.push_back(done.wallSeconds);
        way.cpu.push_back(done.cpuSeconds);
        std::printf("  %s %s: %.2f s wall, %.2f s processor\n", format.c_str(), way.name.c_str(),
                    done.wallSeconds, done.cpuSeconds);
        std::fflush(stdout);
        return true;
      };
      // Each turn begins with another of the three, so that none always runs first.
      std::vector<Way*> order = {&ours, &serial, &ytDlp};
      for (int turn = 0; turn < turns && ok; ++turn) {
        for (Way* way : order) ok = ok && run(*way);
        std::rotate(order.begin(), order.begin() + 1, order.end());
      }
      if (!ok) break;
      for (const Way* peer : {&serial, &ytDlp}) {
        const double goal = peer == &serial ? kGoalVersusSerial : kGoalVersusYtDlp;
        const double wallRatio = Median(ours.wall) / Median(peer->wall);
        const double cpuRatio = Median(ours.cpu) / Median(peer->cpu);
        const std::string name = std::to_string(songs) + " songs " + format + " vs " + peer->name;
        bench::PrintFigure({name + ", wall", FormatNumber(Median(ours.wall), "s"),
                            FormatNumber(Median(peer->wall), "s"), wallRatio,
                            "<= " + FormatNumber(goal, "x"), wallRatio <= goal});
        bench::PrintFigure({name + ", processor", FormatNumber(Median(ours.cpu), "s"),
                            FormatNumber(Median(peer->cpu), "s"), cpuRatio, "", std::nullopt});
      }
    }
    result = ok ? 0 : 1;
  }
  std::filesystem::remove_all(dir);
  return result;
}

}  // namespace
}  // namespace tunevale

int main(int argc, char** argv) { return tunevale::Main(argc, argv); }
