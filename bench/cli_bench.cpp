// tunevale-cli as a user's shell meets it: `queue --run` over a saved list of 20,000 finished
// tasks (goal: under 1 s); one search against curl fetching the same addresses one call each
// (processor time, goal: at most 1.3 times); `--version` against `curl --version`. Each in its
// own home, against a stand-in site of its own; ours and curl in alternating order.
// Usage: cli_bench [tasks] [turns]

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "util/files.h"
#include "util/text.h"

namespace tunevale {
namespace {

using bench::FormatNumber;
using bench::Median;
using bench::ProgramRun;

// Goals: the queue run's median wall time must be under 1 s, and the search's median paired
// processor ratio at most 1.3.
constexpr double kGoalRunSeconds = 1.0;
constexpr double kGoalSearchRatio = 1.3;

int Main(int argc, char** argv) {
  // A missing, non-numeric or smaller-than-1 argument falls back to the default or to 1.
  const int taskCount = argc > 1 ? std::max(1, SafeStrToInt(argv[1], 20000)) : 20000;
  const int turns = argc > 2 ? std::max(1, SafeStrToInt(argv[2], 11)) : 11;
  bench::PrintLoad("cli");
  // The process id in the folder's name keeps two runs at once from sharing a home.
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("tunevale-cli-bench-" + std::to_string(getpid())))
          .string();
  // Every run of ours gets these; the list below is written under dir/machine, the folder
  // TUNEVALE_COMMON_DATA_DIR names.
  const std::vector<std::string> env = bench::OwnHomeEnvironment(dir);
  const std::string cli = bench::ProgramBeside("tunevale-cli");
  const std::string log = dir + "/run.log";
  int result = 1;
  {
    // The queue run: the whole list read, found finished, saved back.
    const std::string list = dir + "/machine/tunevale/downloadlist.sav";
    // Serialized once; it is written again before each turn, because each run saves the list back.
    const std::string text = SerializeSavedList(bench::MadeUpTasks(taskCount, true));
    std::vector<double> runs;
    bool ok = ForceDirectories(dir + "/machine/tunevale");
    // Five turns; after a failure the loop stops, though that turn's time has already been pushed.
    for (int turn = 0; turn < 5 && ok; ++turn) {
      ok = WriteFileAtomically(list, text).ok;
      const ProgramRun run = bench::RunProgram({cli, "queue", "--run"}, log, env);
      ok = ok && run.ok;
      runs.push_back(run.wallSeconds);
      std::printf("  queue --run, %d finished tasks: %.3f s wall, %.3f s processor\n", taskCount,
                  run.wallSeconds, run.cpuSeconds);
      std::fflush(stdout);
    }
    if (!ok) {
      std::fprintf(stderr, "cli_bench: queue --run failed (log: %s)\n", log.c_str());
      return 1;
    }
    // The goal is strictly less than 1 s, unlike the paired figures' "at most".
    bench::PrintFigure({"queue --run, " + std::to_string(taskCount) + " finished tasks",
                        FormatNumber(Median(runs), "s", 3), "", std::nullopt,
                        "< " + FormatNumber(kGoalRunSeconds, "s", 0),
                        Median(runs) < kGoalRunSeconds});

    // The search asks for the site's constants, the search service and the result page.
    bench::SiteProcess site(dir + "/site", 3600);
    if (!site.Running()) {
      std::fprintf(stderr, "cli_bench: the stand-in site did not start\n");
      return 1;
    }
    // The same three addresses the search asks for, each fetched by a separate curl call.
    const std::vector<std::string> addresses = {
        site.Base() + "/const.dat",
        site.Base() +
            "/search?CHL=756E6B6E6F77&DAY=0&LANG=English&PAGE=1&SC_KEY=love&SVER=0&VER=0100"
            "&WLANG=1033&WVER=6_18_44-fc-v1607",
        site.Base() + "/results?page=1&search_query=love"};
    std::vector<double> ourCpu, ourWall, curlCpu, curlWall;
    const auto search = [&] {
      const ProgramRun run =
          bench::RunProgram({cli, "--site", site.Base(), "search", "love"}, log, env);
      // Kept in milliseconds, so the figures print in ms.
      ourCpu.push_back(run.cpuSeconds * 1000);
      ourWall.push_back(run.wallSeconds * 1000);
      return run.ok;
    };
    const auto curls = [&] {
      double cpu = 0.0, wall = 0.0;
      for (const std::string& address : addresses) {
        // -sSf: quiet, but errors are shown, and an HTTP error makes curl exit non-zero. curl runs
        // with this process's own environment.
        const ProgramRun run = bench::RunProgram({"curl", "-sSf", address}, log);
        if (!run.ok) return false;
        cpu += run.cpuSeconds;
        wall += run.wallSeconds;
      }
      // A turn's curl figure is the sum of its three calls; a failed call pushes nothing and ends
      // the alternation.
      curlCpu.push_back(cpu * 1000);
      curlWall.push_back(wall * 1000);
      return true;
    };
    if (!bench::RunAlternating(turns, search, curls)) {
      std::fprintf(stderr, "cli_bench: the search or curl failed (log: %s)\n", log.c_str());
      return 1;
    }
    const std::string peer = " vs " + std::to_string(addresses.size()) + " curl calls";
    bench::PrintPairedFigure("CLI search" + peer + ", processor", ourCpu, curlCpu, "ms", 1,
                             kGoalSearchRatio);
    // The wall figure has goal 0, so it is shown but never met or missed.
    bench::PrintPairedFigure("CLI search" + peer + ", wall", ourWall, curlWall, "ms", 1, 0);

    std::vector<double> versionCpu, curlVersionCpu;
    // The time is pushed even when the run fails; RunAlternating then stops at that failure.
    const auto version = [&](const std::vector<std::string>& command, std::vector<double>& cpu) {
      const ProgramRun run = bench::RunProgram(command, log, env);
      cpu.push_back(run.cpuSeconds * 1000);
      return run.ok;
    };
    if (!bench::RunAlternating(
            turns,
            [&] {
              return version({cli, "--version"}, versionCpu);
            },
            [&] {
              return version({"curl", "--version"}, curlVersionCpu);
            })) {
      std::fprintf(stderr, "cli_bench: --version failed (log: %s)\n", log.c_str());
      return 1;
    }
    bench::PrintPairedFigure("--version vs curl --version, processor", versionCpu, curlVersionCpu,
                             "ms", 1, 0);
    result = 0;
  }
  // The whole folder goes, site cache and log included, once every figure has been printed.
  std::filesystem::remove_all(dir);
  return result;
}

}  // namespace
}  // namespace tunevale

// Main returns 1 on any failure, 0 once every figure has been printed.
int main(int argc, char** argv) { return tunevale::Main(argc, argv); }
