#pragma once

// What every benchmark shares: the figures it reports (one "FIGURE" line each, tab-separated,
// which scripts/bench gathers into its table), the load it ran under, processor times of this
// process and of the programs it compares with, the stand-in site, and the UI thread's stalls.

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "download/saved_list.h"
#include "net/network_thread.h"
#include "util/event_loop.h"

namespace tunevale::bench {

// The 1-minute load average now; printed by each benchmark at its start as
// "LOAD <bench>\t<load>", so that every figure can be read against it.
double LoadAverage();
void PrintLoad(const std::string& bench);

// One figure: our value, the peer's (empty when there is none), the ratio ours / peer when
// there is a peer, and the goal (none for a figure shown for reading the others). Printed as
// "FIGURE <name>\t<ours>\t<peer>\t<ratio>\t<goal>\t<met|missed>", "-" where there is nothing.
struct Figure {
  std::string name;
  std::string ours;
  std::string peer;
  std::optional<double> ratio;
  std::string goal;
  std::optional<bool> met;
};
// spread: the lowest and highest of the turns' own ratios, shown beside the ratio.
void PrintFigure(const Figure& figure,
                 const std::optional<std::pair<double, double>>& spread = std::nullopt);
// "12.34 s" and the like.
std::string FormatNumber(double value, const char* unit, int decimals = 2);

// The middle value; of an even count, the mean of the two middle ones.
double Median(std::vector<double> values);

// Turns of two ways of doing the same work, each turn begun by the other way (ours first, then
// the peer first, ...), so that neither always meets the machine warm or cold. Stops at the
// first run that fails (returns false).
bool RunAlternating(int turns, const std::function<bool()>& ours,
                    const std::function<bool()>& peer);

// The turns' own ratios ours[i] / peer[i]: their median and spread.
struct PairedRatio {
  double median = 0.0;
  double low = 0.0;
  double high = 0.0;
};
PairedRatio PairRatios(const std::vector<double>& ours, const std::vector<double>& peer);

// Prints a figure of ours against a peer over paired turns: the medians of both, the median of
// the turns' ratios with their spread, met when that median is at most `goal` (none when 0).
void PrintPairedFigure(const std::string& name, const std::vector<double>& ours,
                       const std::vector<double>& peer, const char* unit, int decimals,
                       double goal);

// Processor time (user and system) of this process and of the calling thread, in seconds.
double ProcessCpuSeconds();
double ThreadCpuSeconds();

// A program run to its end, its output (standard output and error) into a file.
struct ProgramRun {
  bool ok = false;  // exited 0
  double wallSeconds = 0.0;
  double cpuSeconds = 0.0;  // its own and that of the processes it waited for
};
// extraEnv: "NAME=value" items set on top of this process's environment.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& outputFile,
                      const std::vector<std::string>& extraEnv = {});

// Where the benchmarks' stand-in sites keep their long streams between runs:
// $XDG_CACHE_HOME/tunevale-bench-site (else ~/.cache/...). Made once, they are read thereafter.
std::string SharedSiteCache();

// The files in the folder with the extension (".mp3") that are not empty.
size_t FilesIn(const std::string& folder, const std::string& extension);

// "NAME=value" items that give a program a home, settings, queue and instance channel of its
// own below `folder` (made here), so that a running Tunevale is not touched.
std::vector<std::string> OwnHomeEnvironment(const std::string& folder);

// The stand-in site beside this program on a free loopback port, until destroyed.
class SiteProcess {
 public:
  // extraArgs after "--port 0 --max-seconds S --cache DIR".
  SiteProcess(const std::string& cacheDir, int maxSeconds,
              const std::vector<std::string>& extraArgs = {});
  ~SiteProcess();
  SiteProcess(const SiteProcess&) = delete;
  SiteProcess& operator=(const SiteProcess&) = delete;

  bool Running() const { return pid_ > 0 && port_ > 0; }
  // "http://127.0.0.1:PORT", or with the yt-dlp source the base address it printed (below its
  // token).
  std::string Base() const {
    return base_.empty() ? "http://127.0.0.1:" + std::to_string(port_) : base_;
  }
  // The site's processor time so far (its own and its threads').
  double CpuSeconds() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string base_;
};

// Measures how late the UI thread (the thread running the loop) answers: a timer thread asks
// it for a tick every millisecond; a tick's lateness is how long the thread could not answer.
class StallMeter {
 public:
  explicit StallMeter(EventLoop& loop);
  ~StallMeter();
  StallMeter(const StallMeter&) = delete;
  StallMeter& operator=(const StallMeter&) = delete;

  // Of the ticks the loop has run so far.
  double LongestMs() const { return *longestMs_; }

 private:
  EventLoop& loop_;
  std::atomic<bool> stop_{false};
  // Shared with the ticks still queued when the meter goes.
  std::shared_ptr<double> longestMs_ = std::make_shared<double>(0.0);
  std::thread timer_;
};

// The body of a GET, empty when it fails; the loop runs meanwhile.
std::string Fetch(EventLoop& loop, NetworkThread& network, const std::string& url);

// A saved list of `count` tasks of made-up songs (every third finished, or all of them), as a
// long-used queue leaves it; their addresses lead nowhere.
std::vector<SavedTask> MadeUpTasks(int count, bool allFinished = false);

// The path of a program beside this one.
std::string ProgramBeside(const std::string& name);

}  // namespace tunevale::bench
