// Plays songs of a stand-in site (started here on a free loopback port, its songs three
// minutes long) with the preview player, one Play after another as a person stepping through
// a result list does, and reports the time from each Play command to the first decoded
// samples and the longest time the UI thread could not answer meanwhile (a timer thread asks
// it for a tick every millisecond; a tick's lateness is the stall). The sound goes to the
// discarding output, at the pace of a device.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "download/video_page.h"
#include "net/http_get.h"
#include "player/discarding_output.h"
#include "player/preview_player.h"
#include "util/event_loop.h"
#include "util/name_value_list.h"
#include "util/text.h"

extern char** environ;

namespace tunevale {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kRounds = 15;
constexpr auto kListenTime = std::chrono::milliseconds(1500);
constexpr auto kTickInterval = std::chrono::milliseconds(1);

// The stand-in site beside this program, until the end of the run.
class Site {
 public:
  explicit Site(const std::string& cache) {
    const std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tunevale-site").string();
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv = {program, "--port",        "0",   "--stream-seconds",
                                     "180",   "--max-seconds", "600", "--cache",
                                     cache};
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    const bool spawned =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string line;
    char c = 0;
    while (spawned && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    if (!spawned) pid_ = -1;
    port_ = SafeStrToInt(line, 0);
  }
  ~Site() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  bool Running() const { return pid_ > 0 && port_ > 0; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

std::string Fetch(EventLoop& loop, NetworkThread& network, const std::string& url) {
  THTTPGet get(network);
  std::string body;
  bool done = false;
  get.OnDoneString = [&](THTTPGet&, const std::string& text) {
    body = text;
    done = true;
  };
  get.OnError = [&](THTTPGet&, const std::string&) { done = true; };
  get.URL = url;
  get.Start();
  loop.RunUntil([&] { return done; }, std::chrono::minutes(2));
  return body;
}

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
}

int Main() {
  const std::string cache = (std::filesystem::temp_directory_path() /
                             ("tunevale-player-bench-" + std::to_string(getpid())))
                                .string();
  int result = 1;
  {
    Site site(cache);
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
        SplitLines(Fetch(loop, network, site.Base() + "/search?SC_KEY=love")));
    for (int i = 0;; ++i) {
      const std::string suggestion = answer.Value("Suggest" + std::to_string(i));
      if (suggestion.empty()) break;
      const std::string watch =
          site.Base() + "/watch?v=" + suggestion.substr(0, suggestion.find('|'));
      streams.push_back(PreviewStreamAddress(Fetch(loop, network, watch), watch));
      Fetch(loop, network, streams.back());
    }
    if (streams.empty()) {
      std::fprintf(stderr, "player_bench: the site suggested no songs\n");
      return 1;
    }

    TPreviewPlayer player(network, loop, std::make_unique<DiscardingOutput>());
    std::atomic<bool> stop{false};
    double longestStall = 0.0;
    std::thread timer([&] {
      while (!stop) {
        const auto due = Clock::now();
        loop.Post([&longestStall, due] {
          longestStall = std::max(longestStall, Milliseconds(Clock::now() - due).count());
        });
        std::this_thread::sleep_for(kTickInterval);
      }
    });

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
    stop = true;
    timer.join();
    loop.ProcessPending();

    if (!firstSound.empty()) {
      const double median = Percentile(firstSound, 0.5);
      const double worst = Percentile(firstSound, 1.0);
      std::printf(
          "preview: Play to the first decoded samples over %zu plays: median %.1f ms, "
          "worst %.1f ms (goal < 300 ms, %s)\n",
          firstSound.size(), median, worst, worst < 300.0 ? "met" : "missed");
      std::printf("longest UI thread stall while playing: %.2f ms (goal < 20 ms, %s)\n",
                  longestStall, longestStall < 20.0 ? "met" : "missed");
      result = firstSound.size() == static_cast<size_t>(kRounds) ? 0 : 1;
    }
  }
  std::filesystem::remove_all(cache);
  return result;
}

}  // namespace
}  // namespace tunevale

int main() { return tunevale::Main(); }
