#include "bench_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "net/http_get.h"
#include "util/text.h"

// This process's environment, walked by Spawn to pass it on to each child.
extern char** environ;

namespace tunevale::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Whole seconds plus microseconds; 2 s and 500000 µs give 2.5.
double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// Returns the child's pid, or -1 when posix_spawnp fails; argv[0] is looked up on PATH. The
// pointers in args and env point into argv, extraEnv and environ, so those must stay alive until
// posix_spawnp returns.
pid_t Spawn(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions,
            const std::vector<std::string>& extraEnv = {}) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  // The extraEnv items come first; an inherited variable follows only when no item names it.
  for (const std::string& item : extraEnv) env.push_back(const_cast<char*>(item.c_str()));
  for (char** item = environ; *item; ++item) {
    const std::string_view name(*item, std::string_view(*item).find('='));
    const bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(), [&](const std::string& e) {
      // A match needs the same name followed by '=', so "HOME=x" replaces HOME but not HOMEDIR.
      return e.size() > name.size() && e.compare(0, name.size(), name) == 0 &&
             e[name.size()] == '=';
    });
    if (!replaced) env.push_back(*item);
  }
  env.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawnp(&pid, args[0], actions, nullptr, args.data(), env.data()) == 0 ? pid : -1;
}

}  // namespace

double LoadAverage() {
  double load[1] = {0.0};
  // getloadavg returns the count of samples it filled; anything but 1 is reported as -1.
  return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

void PrintLoad(const std::string& bench) {
  const double load = LoadAverage();
  std::printf("%s: load average at the start %.2f on %u cores\n", bench.c_str(), load,
              std::thread::hardware_concurrency());
  // The tab-separated line is the one scripts read; the line above is for a person.
  std::printf("LOAD %s\t%.2f\n", bench.c_str(), load);
  std::fflush(stdout);
}

// FormatNumber(12.3456, "s", 2) gives "12.35 s".
std::string FormatNumber(double value, const char* unit, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f %s", decimals, value, unit);
  return text;
}

// The ratio column reads "-" without a ratio, "0.950 (0.900-1.020)" with a ratio and its spread.
void PrintFigure(const Figure& figure, const std::optional<std::pair<double, double>>& spread) {
  char ratio[64] = "-";
  if (figure.ratio && spread) {
    std::snprintf(ratio, sizeof ratio, "%.3f (%.3f-%.3f)", *figure.ratio, spread->first,
                  spread->second);
  } else if (figure.ratio) {
    std::snprintf(ratio, sizeof ratio, "%.3f", *figure.ratio);
  }
  std::printf("FIGURE %s\t%s\t%s\t%s\t%s\t%s\n", figure.name.c_str(), figure.ours.c_str(),
              figure.peer.empty() ? "-" : figure.peer.c_str(), ratio,
              figure.goal.empty() ? "-" : figure.goal.c_str(),
              !figure.met   ? "-"
              : *figure.met ? "met"
                            : "missed");
  std::fflush(stdout);
}

// Takes the values by copy, so sorting leaves the caller's vector alone. {3, 1, 2, 4} sorts to 1 2
// 3 4, middle is 2, and the result is (2 + 3) / 2 = 2.5; an empty vector gives 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool RunAlternating(int turns, const std::function<bool()>& ours,
                    const std::function<bool()>& peer) {
  for (int turn = 0; turn < turns; ++turn) {
    // Even turns run ours first, odd turns the peer first. && stops at the first failure, so the
    // second side of that turn does not run and the two sides' value vectors can end with
    // different lengths.
    const bool ok = turn % 2 == 0 ? ours() && peer() : peer() && ours();
    if (!ok) return false;
  }
  return true;
}

PairedRatio PairRatios(const std::vector<double>& ours, const std::vector<double>& peer) {
  std::vector<double> ratios;
  // Pairs only as far as the shorter vector, and skips a turn whose peer value is not positive, so
  // nothing is divided by zero; with nothing left the result is all zeros.
  for (size_t i = 0; i < std::min(ours.size(), peer.size()); ++i) {
    if (peer[i] > 0) ratios.push_back(ours[i] / peer[i]);
  }
  if (ratios.empty()) return {};
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  return {Median(ratios), *low, *high};
}

void PrintPairedFigure(const std::string& name, const std::vector<double>& ours,
                       const std::vector<double>& peer, const char* unit, int decimals,
                       double goal) {
  const PairedRatio ratio = PairRatios(ours, peer);
  Figure figure{name,
                FormatNumber(Median(ours), unit, decimals),
                FormatNumber(Median(peer), unit, decimals),
                ratio.median,
                "",
                std::nullopt};
  // A goal of 0 or below leaves goal and met empty, and both print as "-".
  if (goal > 0) {
    figure.goal = "<= " + FormatNumber(goal, "x", 2);
    figure.met = ratio.median <= goal;
  }
  // The spread is always passed here: the lowest and highest of the turns' own ratios.
  PrintFigure(figure, std::make_pair(ratio.low, ratio.high));
}

double ProcessCpuSeconds() {
  struct rusage usage {};
  // RUSAGE_SELF counts every thread of this process.
  getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& outputFile,
                      const std::vector<std::string>& extraEnv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's fd 1 is opened on the file, truncated; fd 2 is then made a copy of it. The order
  // matters: the copy must come after the open, or standard error would stay where it was.
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The clock starts before the spawn, so the wall time includes the child's start-up.
  const Clock::time_point start = Clock::now();
  const pid_t pid = Spawn(argv, &actions, extraEnv);
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  int status = 0;
  struct rusage usage {};
  // A failed spawn or wait returns the default run: ok false and both times 0.
  if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid) return run;
  run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  // wait4 counts the child and the grandchildren it waited for (a script's programs).
  run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  // A child ended by a signal, or exiting with anything but 0, counts as failed.
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

std::string Fetch(EventLoop& loop, NetworkThread& network, const std::string& url) {
  THTTPGet get(network);
  std::string body;
  bool done = false;
  // On error done is set but body stays empty, which is how a failure reaches the caller; RunUntil
  // also gives up after two minutes.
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

std::vector<SavedTask> MadeUpTasks(int count, bool allFinished) {
  std::vector<SavedTask> tasks;
  for (int i = 0; i < count; ++i) {
    // The title holds an ampersand and double quotes, and it also goes into the SavePath item.
    const std::string title = "Song " + std::to_string(i) + " & the \"Band\", live at the harbour";
    tasks.push_back({"http://127.0.0.1:9/client/download.php?ID=" + std::to_string(i),
                     "/tmp/bench/" + std::to_string(i) + ".mp3.mtd",
                     "",
                     {"Title=" + title, "Long=" + std::to_string(i % 600),
                      "SavePath=/home/user/Music/" + title + ".mp3", "ConvertType=mp3"},
                     allFinished || i % 3 == 0 ? KFinished : KReady,
                     {true, 2, ""},
                     ""});
  }
  return tasks;
}

std::string ProgramBeside(const std::string& name) {
  // Follows the /proc/self/exe link to this program's own folder, a Linux-only path.
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

std::vector<std::string> OwnHomeEnvironment(const std::string& folder) {
  // Also makes `folder` itself; the run folder is made owner-only (0700), as XDG_RUNTIME_DIR must
  // be, and mkdir fails quietly when it already exists.
  std::filesystem::create_directories(folder + "/home");
  mkdir((folder + "/run").c_str(), 0700);
  return {"HOME=" + folder + "/home",
          "XDG_CONFIG_HOME=" + folder + "/home/.config",
          "XDG_DATA_HOME=" + folder + "/home/.local/share",
          "XDG_CACHE_HOME=" + folder + "/home/.cache",
          "XDG_RUNTIME_DIR=" + folder + "/run",
          "TUNEVALE_COMMON_DATA_DIR=" + folder + "/machine"};
}

size_t FilesIn(const std::string& folder, const std::string& extension) {
  size_t count = 0;
  std::error_code error;
  // The error_code form makes a missing folder count 0 instead of throwing; `extension` must
  // include the dot.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == extension && entry.file_size() > 0) ++count;
  }
  return count;
}

std::string SharedSiteCache() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  // An empty XDG_CACHE_HOME counts as unset; without HOME the base is /tmp/.cache.
  const std::string base = cache && *cache ? cache : std::string(home ? home : "/tmp") + "/.cache";
  return base + "/tunevale-bench-site";
}

SiteProcess::SiteProcess(const std::string& cacheDir, int maxSeconds,
                         const std::vector<std::string>& extraArgs) {
  int out[2];
  // Without a pipe pid_ stays -1, so Running() is false and the destructor does nothing.
  if (pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // The site's standard error goes to /dev/null; only its standard output comes back through the
  // pipe.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> argv = {
      ProgramBeside("tunevale-site"), "--port",  "0",     "--max-seconds",
      std::to_string(maxSeconds),     "--cache", cacheDir};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  pid_ = Spawn(argv, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // Closing our copy of the write end lets read see end-of-file when the site exits, instead of
  // blocking forever.
  close(out[1]);
  // The port, then the base address.
  std::string lines[2];
  char c = 0;
  for (std::string& line : lines) {
    while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
  }
  close(out[0]);
  // A first line that is not a number gives port 0, and Running() is then false.
  port_ = SafeStrToInt(lines[0], 0);
  if (lines[1].find("127.0.0.1:" + lines[0] + "/") != std::string::npos) base_ = lines[1];
}

SiteProcess::~SiteProcess() {
  if (pid_ <= 0) return;
  // SIGTERM, then waitpid to reap the site so that no zombie is left behind.
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

double SiteProcess::CpuSeconds() const {
  // Fields 14 and 15 of /proc/PID/stat, after the name in parentheses: user and system ticks.
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The search runs from the end because the program's name, in parentheses, may itself hold
  // spaces or ')'.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0.0;
  std::vector<std::string> fields;
  // The text after ") " begins at field 3, so fields[11] and fields[12] are fields 14 and 15. An
  // unreadable file yields empty text and 0.
  SplitString(text.substr(close + 2), ' ', fields);
  if (fields.size() < 13) return 0.0;
  // Clock ticks per second, to turn the tick counts into seconds.
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / ticks;
}

StallMeter::StallMeter(EventLoop& loop) : loop_(loop) {
  timer_ = std::thread([this] {
    while (!stop_) {
      const Clock::time_point due = Clock::now();
      // Each tick holds its own copy of the shared pointer and is written only on the loop's
      // thread, so a tick still queued after the meter is gone writes into live memory.
      loop_.Post([longest = longestMs_, due] {
        *longest = std::max(*longest,
                            std::chrono::duration<double, std::milli>(Clock::now() - due).count());
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

StallMeter::~StallMeter() {
  // Threads stop and join here; ticks already posted may still run later on the loop.
  stop_ = true;
  timer_.join();
}

}  // namespace tunevale::bench
