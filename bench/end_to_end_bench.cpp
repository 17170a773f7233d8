// Songs of one search (four 3-minute songs unless told) from a stand-in site of its own to MP3
// and to AAC files, five ways, each a whole process doing the same work from the video id on
// (the redirect service, the watch page, the stream, the conversion at 64 kbit/s):
// `tunevale-cli download --jobs 5`; a shell script with curl and the ffmpeg program one song
// after the other; the same two songs at a time (`xargs -P2`); and yt-dlp made to re-encode at
// the converter's settings. yt-dlp's own mode (its own settings: it copies the source's MP3
// audio) is shown apart, as it is not the same work. None of the peers measures loudness, so ours
// is compared with ReplayGain off, and run once more with it (the program's default) to show what
// it costs. Turns alternate the order: ours first, then
// ours last. Wall and processor time (its own and its children's), the turns' ratios and their
// spread; and our wall time against the encoder's limit: the processor time the ffmpeg program
// takes to decode and encode every song (to nothing), spread over the cores. Usage:
// end_to_end_bench [songs] [turns] [keyword] The site's streams are made once into
// ~/.cache/tunevale-bench-site and kept for later runs.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "download/video_page.h"
#include "util/event_loop.h"
#include "util/files.h"
#include "util/text.h"

namespace tunevale {
namespace {

using bench::FormatNumber;
using bench::Median;
using bench::ProgramRun;

constexpr int kSongSeconds = 180;
constexpr double kGoalVersusSerial = 0.55;
constexpr double kGoalVersusParallel = 0.92;
constexpr double kGoalVersusYtDlp = 0.45;
constexpr double kGoalVersusEncoderLimit = 1.05;

// What every peer script starts with: `stream_of ID` asks the redirect service and the watch
// page for the song's stream address, as the program does; `song ID` fetches the stream and
// converts it at the converter's settings. The first four arguments: site, output folder, codec
// and file extension; the video ids follow.
constexpr const char* kPeerFunctions = R"sh(set -e
export base=$1 out=$2 codec=$3 ext=$4
shift 4
stream_of() {
  local watch token
  watch=$(curl -sSf "$base/client/download.php?SC_KEY=&ID=$1" | tr -d '\r' |
    sed -n 's/^\(Redirect\|Download\)URL=//p')
  token=$(curl -sSf "$watch" | sed -n "s/.*var fullscreenUrl = '[^']*[?&]t=\([^&']*\).*/\1/p")
  [ -n "$token" ] && echo "$base/get_video?video_id=$1&t=$token"
}
song() {
  local url
  url=$(stream_of "$1")
  curl -sSf -o "$out/$1.flv" "$url"
  ffmpeg -nostdin -v error -y -i "$out/$1.flv" -vn -c:a "$codec" -ar 44100 -ac 2 -b:a 64k \
    -metadata title="$1" "$out/$1.$ext"
  rm "$out/$1.flv"
}
export -f stream_of song
)sh";
constexpr const char* kSerialScript = R"sh(for id in "$@"; do song "$id"; done
)sh";
constexpr const char* kParallelScript =
    R"sh(printf '%s\n' "$@" | xargs -P2 -I{} bash -c 'song "$1"' _ {}
)sh";
// $YTDLP_ARGS: the mode's own options, split by the shell on purpose.
constexpr const char* kYtDlpScript = R"sh(urls=()
for id in "$@"; do urls+=("$(stream_of "$id")"); done
yt-dlp --quiet --no-progress --no-cache-dir --no-config -x --audio-format "$ext" \
  -o "$out/%(autonumber)s.%(ext)s" "${ytdlp_args[@]}" "${urls[@]}"
)sh";

struct Way {
  std::string name;
  std::string script;                  // empty for ours
  std::vector<std::string> ytDlpArgs;  // for the yt-dlp ways
  double goal = 0.0;                   // of ours / this way's wall time; 0: none
  std::vector<double> wall, cpu;
};

// The processor time the ffmpeg program takes to decode each stream and encode it (to nothing)
// at the converter's settings, summed over the streams.
double EncoderSeconds(const std::vector<std::string>& files, const std::string& codec,
                      const std::string& log) {
  double total = 0.0;
  for (const std::string& file : files) {
    const ProgramRun run =
        bench::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-vn", "-c:a", codec,
                           "-ar", "44100", "-ac", "2", "-b:a", "64k", "-f", "null", "-"},
                          log);
    if (!run.ok) return 0.0;
    total += run.cpuSeconds;
  }
  return total;
}

int Main(int argc, char** argv) {
  const int songs = argc > 1 ? std::max(1, SafeStrToInt(argv[1], 4)) : 4;
  const int turns = argc > 2 ? std::max(1, SafeStrToInt(argv[2], 5)) : 5;
  const std::string keyword = argc > 3 ? argv[3] : "a";
  bench::PrintLoad("end to end");
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("tunevale-e2e-bench-" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(dir + "/streams");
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
    std::printf("%d songs of %d s from the search for '%s'; the site makes their streams...\n",
                songs, kSongSeconds, keyword.c_str());
    std::fflush(stdout);
    // Made here once, the streams are then served alike to every way; kept for the encoder's
    // limit.
    const std::string log = dir + "/run.log";
    std::vector<std::string> streamFiles;
    for (const std::string& id : ids) {
      const std::string watchPage = site.Base() + "/watch?v=" + id;
      const std::string stream =
          PreviewStreamAddress(bench::Fetch(loop, network, watchPage), watchPage);
      streamFiles.push_back(dir + "/streams/" + id + ".flv");
      if (!bench::RunProgram({"curl", "-sSf", "-o", streamFiles.back(), stream}, log).ok) {
        std::fprintf(stderr, "end_to_end_bench: no stream for %s\n", id.c_str());
        return 1;
      }
    }

    const std::vector<std::string> cliEnv = bench::OwnHomeEnvironment(dir);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    bool ok = true;
    for (const std::string format : {"mp3", "aac"}) {
      const std::string codec = format == "mp3" ? "libmp3lame" : "aac";
      Way ours{"tunevale-cli --jobs 5", "", {}, 0.0, {}, {}};
      Way oursWithGain{"tunevale-cli --jobs 5 with ReplayGain", "", {}, 0.0, {}, {}};
      Way serial{"curl + ffmpeg, serial", kSerialScript, {}, kGoalVersusSerial, {}, {}};
      Way parallel{"curl + ffmpeg, xargs -P2", kParallelScript, {}, kGoalVersusParallel, {}, {}};
      Way ytDlp{
          "yt-dlp re-encoding",
          kYtDlpScript,
          {"--postprocessor-args", "ExtractAudio:-c:a " + codec + " -b:a 64k -ar 44100 -ac 2"},
          kGoalVersusYtDlp,
          {},
          {}};
      Way ytDlpCopy{"yt-dlp's own mode (not the same work)", kYtDlpScript, {}, 0.0, {}, {}};
      const auto run = [&](Way& way) {
        const std::string out = dir + "/out";
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        std::vector<std::string> command;
        std::vector<std::string> env = cliEnv;
        if (&way == &ours || &way == &oursWithGain) {
          const std::string settings = dir + "/machine/tunevale";
          std::filesystem::create_directories(settings);
          if (!WriteFileAtomically(settings + "/Setting.dat",
                                   std::string("[setting]\nReplayGain=") +
                                       (&way == &oursWithGain ? "1" : "0") + "\n")) {
            std::fprintf(stderr, "end_to_end_bench: cannot write the settings in %s\n",
                         settings.c_str());
            return false;
          }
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
        } else {
          // The yt-dlp options go in as an array the script's first line makes.
          std::string script = "ytdlp_args=(";
          for (const std::string& arg : way.ytDlpArgs) script += " '" + arg + "'";
          script += " )\n" + std::string(kPeerFunctions) + way.script;
          command = {"bash", "-c", script, "peer", site.Base(), out, codec, format};
          command.insert(command.end(), ids.begin(), ids.end());
        }
        const ProgramRun done = bench::RunProgram(command, log, env);
        const size_t made = bench::FilesIn(out, "." + format) + bench::FilesIn(out, ".m4a");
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
      // Ours first in one turn, last in the next: against every peer the order alternates.
      std::vector<Way*> order = {&ours, &oursWithGain, &serial, &parallel, &ytDlp, &ytDlpCopy};
      for (int turn = 0; turn < turns && ok; ++turn) {
        for (Way* way : order) ok = ok && run(*way);
        std::reverse(order.begin(), order.end());
      }
      if (!ok) break;
      for (const Way* peer : {&serial, &parallel, &ytDlp, &ytDlpCopy}) {
        const std::string name = std::to_string(songs) + " songs " + format + " vs " + peer->name;
        bench::PrintPairedFigure(name + ", wall", ours.wall, peer->wall, "s", 2, peer->goal);
        bench::PrintPairedFigure(name + ", processor", ours.cpu, peer->cpu, "s", 2, 0.0);
      }
      bench::PrintPairedFigure(std::to_string(songs) + " songs " + format +
                                   ", ours with ReplayGain vs without, processor",
                               oursWithGain.cpu, ours.cpu, "s", 2, 0.0);
      const double encoder = EncoderSeconds(streamFiles, codec, log);
      if (encoder <= 0) {
        std::fprintf(stderr, "end_to_end_bench: ffmpeg could not encode the streams (log: %s)\n",
                     log.c_str());
        ok = false;
        break;
      }
      const double limit = encoder / cores;
      std::printf("  %s: decoding and encoding take %.2f s of processor time, %.2f s on %u cores\n",
                  format.c_str(), encoder, limit, cores);
      bench::PrintFigure({std::to_string(songs) + " songs " + format + " vs the encoder's limit",
                          FormatNumber(Median(ours.wall), "s"), FormatNumber(limit, "s"),
                          Median(ours.wall) / limit,
                          "<= " + FormatNumber(kGoalVersusEncoderLimit, "x"),
                          Median(ours.wall) / limit <= kGoalVersusEncoderLimit});
    }
    result = ok ? 0 : 1;
  }
  std::filesystem::remove_all(dir);
  return result;
}

}  // namespace
}  // namespace tunevale

int main(int argc, char** argv) { return tunevale::Main(argc, argv); }
