// Plays songs of a stand-in site (started here on a free loopback port, its songs three
// minutes long) with the preview player, one Play after another as a person stepping through
// a result list does, and reports the time from each Play command to the first decoded
// samples and the longest time the UI thread could not answer meanwhile (a timer thread asks
// it for a tick every millisecond; a tick's lateness is the stall). The sound goes to the
// discarding output, at the pace of a device.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "download/video_page.h"
#include "player/discarding_output.h"
#include "player/preview_player.h"
#include "util/event_loop.h"
#include "util/name_value_list.h"
#include "util/text.h"

namespace tunevale {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kRounds = 15;
constexpr auto kListenTime = std::chrono::milliseconds(1500);
constexpr double kGoalFirstSoundMs = 300.0;
constexpr double kGoalStallMs = 20.0;

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
}

int Main() {
  const std::string cache = (std::filesystem::temp_directory_path() /
                             ("tunevale-player-bench-" + std::to_string(getpid())))
                                .string();
  int result = 1;
  bench::PrintLoad("player");
  {
    bench::SiteProcess site(cache, 600, {"--stream-seconds", "180"});
    if (!site.Running()) {
      std::fprintf(stderr, "player_bench: the stand-in site did not start\n");
      return 1;
    }
    EventLoop loop;
    NetworkThread network(loop);

    // Stream addresses of the songs a search suggests; each stream is fetched once first,
    // so that the site has made it before the clock runs.
    std::vector<std::string> streams;
    const NameValueList answer(
        SplitLines(bench::Fetch(loop, network, site.Base() + "/search?SC_KEY=love")));
    for (int i = 0;; ++i) {
      const std::string suggestion = answer.Value("Suggest" + std::to_string(i));
      if (suggestion.empty()) break;
      const std::string watch =
          site.Base() + "/watch?v=" + suggestion.substr(0, suggestion.find('|'));
      streams.push_back(PreviewStreamAddress(bench::Fetch(loop, network, watch), watch));
      bench::Fetch(loop, network, streams.back());
    }
    if (streams.empty()) {
      std::fprintf(stderr, "player_bench: the site suggested no songs\n");
      return 1;
    }

    PreviewPlayer player(network, loop, std::make_unique<DiscardingOutput>());
    auto meter = std::make_unique<bench::StallMeter>(loop);
    const double cpuStart = bench::ProcessCpuSeconds();
    const auto start = Clock::now();

    std::vector<double> firstSound;
    for (int round = 0; round < kRounds; ++round) {
      const auto sent = Clock::now();
      player.SetCallbackVar("Stop,");
      player.SetCallbackVar("Title,song " + std::to_string(round));
      player.SetCallbackVar("Wait,");
      player.SetCallbackVar("Play," + streams[static_cast<size_t>(round) % streams.size()]);
      loop.RunUntil([&] { return player.FirstSound().has_value(); }, std::chrono::seconds(20));
      if (!player.FirstSound()) {
        std::fprintf(stderr, "player_bench: no sound in round %d (%s)\n", round,
                     player.Failure().c_str());
        break;
      }
      firstSound.push_back(Milliseconds(*player.FirstSound() - sent).count());
      loop.RunUntil([] { return false; }, kListenTime);
    }
    player.SetCallbackVar("Stop,");
    const double cpuSeconds = bench::ProcessCpuSeconds() - cpuStart;
    const double wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double longestStall = meter->LongestMs();
    meter.reset();

    if (!firstSound.empty()) {
      const double median = Percentile(firstSound, 0.5);
      const double worst = Percentile(firstSound, 1.0);
      std::printf(
          "preview: Play to the first decoded samples over %zu plays: median %.1f ms, "
          "worst %.1f ms; longest UI thread stall while playing %.2f ms; processor time %.2f s "
          "in %.2f s\n",
          firstSound.size(), median, worst, longestStall, cpuSeconds, wallSeconds);
      bench::PrintFigure({"preview first sound, worst", bench::FormatNumber(worst, "ms", 1), "",
                          std::nullopt, "< 300 ms", worst < kGoalFirstSoundMs});
      bench::PrintFigure({"UI stall, preview", bench::FormatNumber(longestStall, "ms", 2), "",
                          std::nullopt, "< 20 ms", longestStall < kGoalStallMs});
      result = firstSound.size() == static_cast<size_t>(kRounds) ? 0 : 1;
    }
  }
  std::filesystem::remove_all(cache);
  return result;
}

}  // namespace
}  // namespace tunevale

int main() { return tunevale::Main(); }
