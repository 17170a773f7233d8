// One transfer step against `curl -o`: a long stream (500 MB unless told) from a stand-in site
// of its own on loopback, to files on the same disk, each side a whole process (this program
// started again with --step runs the step), in alternating order; wall and processor time of
// each, the turns' ratios and their spread. Then five transfers at once, with the UI thread's
// busy time (its processor time) and its longest stall meanwhile.
// Usage: transfer_bench [megabytes] [turns]
//        transfer_bench --step URL FILE BYTES   (one step to FILE; exit 0 when it has BYTES)

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "download/video_page.h"
#include "net/http_download_thread.h"
#include "util/event_loop.h"
#include "util/name_value_list.h"
#include "util/text.h"

namespace tunevale {
namespace {

using Clock = std::chrono::steady_clock;
using bench::FormatNumber;
using bench::Median;

constexpr int kParallel = 5;
constexpr double kGoalRatio = 1.15;
constexpr double kGoalStallMs = 20.0;

// The address of a song's stream, as the watch page gives it.
std::string StreamAddress(EventLoop& loop, NetworkThread& network, const std::string& base) {
  const NameValueList answer(SplitLines(bench::Fetch(loop, network, base + "/search?SC_KEY=love")));
  const std::string suggestion = answer.Value("Suggest0");
  if (suggestion.empty()) return std::string();
  const std::string watch = base + "/watch?v=" + suggestion.substr(0, suggestion.find('|'));
  return PreviewStreamAddress(bench::Fetch(loop, network, watch), watch);
}

size_t FileSize(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<size_t>(size);
}

struct Transfers {
  bool ok = false;
  double wallSeconds = 0.0;
  double cpuSeconds = 0.0;    // the whole process: UI and network thread
  double uiCpuSeconds = 0.0;  // the UI thread alone
  double longestStallMs = 0.0;
};

// Transfers to each file at once, with steps as the download queue runs them. The stall meter
// runs only when asked, as its ticks cost processor time of their own.
Transfers RunSteps(EventLoop& loop, NetworkThread& network, const std::string& url,
                   const std::vector<std::string>& files, size_t expectedSize, bool measureStalls) {
  std::vector<std::unique_ptr<THttpDownloadThread>> steps;
  int running = 0;
  uint64_t reported = 0;
  for (const std::string& file : files) {
    HttpDownloadParams params;
    params.URL = url;
    params.FileName = file;
    params.ToFile = true;
    params.BinaryData = true;
    auto step = std::make_unique<THttpDownloadThread>(network, std::move(params));
    step->OnProgress = [&reported](THttpDownloadThread&, const std::string&, uint64_t bytes,
                                   uint64_t) { reported = std::max(reported, bytes); };
    step->OnEnd = [&running](THttpDownloadThread&) { --running; };
    steps.push_back(std::move(step));
  }
  Transfers run;
  const auto meter = measureStalls ? std::make_unique<bench::StallMeter>(loop) : nullptr;
  const Clock::time_point start = Clock::now();
  const double cpuStart = bench::ProcessCpuSeconds();
  const double uiStart = bench::ThreadCpuSeconds();
  for (auto& step : steps) step->Start(), ++running;
  loop.RunUntil([&] { return running == 0; }, std::chrono::minutes(10));
  run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.cpuSeconds = bench::ProcessCpuSeconds() - cpuStart;
  run.uiCpuSeconds = bench::ThreadCpuSeconds() - uiStart;
  run.longestStallMs = meter ? meter->LongestMs() : 0.0;
  run.ok = reported > 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!steps[i]->Result() || FileSize(files[i]) != expectedSize) {
      std::fprintf(stderr, "transfer %zu: %s (%zu bytes)\n", i, steps[i]->Error().c_str(),
                   FileSize(files[i]));
      run.ok = false;
    }
  }
  return run;
}

// The other side of the comparison with curl: one step in a process of its own.
int RunOneStep(const std::string& url, const std::string& file, size_t expectedSize) {
  EventLoop loop;
  NetworkThread network(loop);
  return RunSteps(loop, network, url, {file}, expectedSize, false).ok ? 0 : 1;
}

int Main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--step") {
    return RunOneStep(argv[2], argv[3], static_cast<size_t>(std::strtoull(argv[4], nullptr, 10)));
  }
  const int64_t megabytes = argc > 1 ? SafeStrToInt(argv[1], 500) : 500;
  const int turns = argc > 2 ? std::max(1, SafeStrToInt(argv[2], 11)) : 11;
  bench::PrintLoad("transfer");
  const std::string dir = (std::filesystem::temp_directory_path() /
                           ("tunevale-transfer-bench-" + std::to_string(getpid())))
                              .string();
  std::filesystem::create_directories(dir);
  int result = 1;
  {
    bench::SiteProcess site(dir + "/cache", 3600, {"--stream-seconds", "180"});
    EventLoop loop;
    NetworkThread network(loop);
    const std::string song = site.Running() ? StreamAddress(loop, network, site.Base()) : "";
    if (song.empty()) {
      std::fprintf(stderr, "transfer_bench: the stand-in site gave no stream\n");
      return 1;
    }
    const std::string url = song + "&bytes=" + std::to_string(megabytes * 1000 * 1000);
    const std::string log = dir + "/curl.log";
    // The site makes the long stream once; this first transfer also brings it into memory.
    std::printf("making a %lld MB stream...\n", static_cast<long long>(megabytes));
    std::fflush(stdout);
    const std::string probe = dir + "/probe";
    if (!bench::RunProgram({"curl", "-sSf", "-o", probe, url}, log).ok) {
      std::fprintf(stderr, "transfer_bench: curl could not fetch %s (see %s)\n", url.c_str(),
                   log.c_str());
      return 1;
    }
    const size_t streamSize = FileSize(probe);
    std::filesystem::remove(probe);
    std::vector<double> ourWall, ourCpu, curlWall, curlCpu, siteCpuOurs, siteCpuCurl;
    const std::string file = dir + "/transfer.flv";
    // Each side's process with the site's processor time while serving it.
    const auto timed = [&](const std::vector<std::string>& command, std::vector<double>& wall,
                           std::vector<double>& cpu, std::vector<double>& siteCpu) {
      const double siteBefore = site.CpuSeconds();
      const bench::ProgramRun run = bench::RunProgram(command, log);
      siteCpu.push_back(site.CpuSeconds() - siteBefore);
      const bool whole = FileSize(file) == streamSize;
      std::filesystem::remove(file);
      wall.push_back(run.wallSeconds);
      cpu.push_back(run.cpuSeconds);
      std::printf("  %s: %.3f s wall, %.3f s processor\n",
                  std::filesystem::path(command[0]).filename().c_str(), run.wallSeconds,
                  run.cpuSeconds);
      std::fflush(stdout);
      return run.ok && whole;
    };
    const bool ok =
        streamSize > 0 &&
        bench::RunAlternating(
            turns,
            [&] {
              return timed({bench::ProgramBeside("transfer_bench"), "--step", url, file,
                            std::to_string(streamSize)},
                           ourWall, ourCpu, siteCpuOurs);
            },
            [&] {
              return timed({"curl", "-sSf", "-o", file, url}, curlWall, curlCpu, siteCpuCurl);
            });
    if (!ok) {
      std::fprintf(stderr, "transfer_bench: a transfer failed (log: %s)\n", log.c_str());
      return 1;
    }
    std::printf(
        "%zu bytes, median of %d turns: transfer step %.3f s wall, %.3f s processor; curl -o "
        "%.3f s wall, %.3f s processor; the site spent %.3f s and %.3f s serving them\n",
        streamSize, turns, Median(ourWall), Median(ourCpu), Median(curlWall), Median(curlCpu),
        Median(siteCpuOurs), Median(siteCpuCurl));
    const std::string size = std::to_string(megabytes) + " MB";
    bench::PrintPairedFigure("transfer " + size + " wall (whole processes)", ourWall, curlWall, "s",
                             3, kGoalRatio);
    bench::PrintPairedFigure("transfer " + size + " processor (whole processes)", ourCpu, curlCpu,
                             "s", 3, kGoalRatio);

    // Five at once, each a fifth of the size, while the UI thread only takes their reports.
    const std::string fifth =
        song + "&bytes=" + std::to_string(megabytes * 1000 * 1000 / kParallel);
    bench::RunProgram({"curl", "-sSf", "-o", probe, fifth}, log);
    std::vector<std::string> files;
    for (int i = 0; i < kParallel; ++i) files.push_back(dir + "/parallel" + std::to_string(i));
    const Transfers parallel = RunSteps(loop, network, fifth, files, FileSize(probe), true);
    loop.ProcessPending();
    if (!parallel.ok) {
      std::fprintf(stderr, "transfer_bench: a parallel transfer failed\n");
      return 1;
    }
    std::printf(
        "%d transfers at once: %.3f s wall, %.3f s processor; UI thread busy %.1f ms (%.2f%% "
        "of the time), longest stall %.2f ms\n",
        kParallel, parallel.wallSeconds, parallel.cpuSeconds, parallel.uiCpuSeconds * 1000,
        100 * parallel.uiCpuSeconds / parallel.wallSeconds, parallel.longestStallMs);
    bench::PrintFigure({"UI busy, 5 transfers", FormatNumber(parallel.uiCpuSeconds * 1000, "ms", 1),
                        "", std::nullopt, "", std::nullopt});
    bench::PrintFigure({"UI stall, 5 transfers", FormatNumber(parallel.longestStallMs, "ms", 2), "",
                        std::nullopt, "< 20 ms", parallel.longestStallMs < kGoalStallMs});
    result = 0;
  }
  std::filesystem::remove_all(dir);
  return result;
}

}  // namespace
}  // namespace tunevale

int main(int argc, char** argv) { return tunevale::Main(argc, argv); }
