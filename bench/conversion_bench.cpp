// Converts one 3-minute FLV with the program's converter and with the ffmpeg program at the same
// settings, in alternating rounds, for MP3 and AAC, and reports wall and processor time of both
// sides and their ratios, with the load average at the start (a busy machine slows the wall
// time of both sides; processor time is what waiting for a processor does not count). Then:
// the longest time the UI thread could not answer while two conversions ran at once and ended
// (their whole end included: the report to the queue and its scheduling), and what running
// conversions at once gains over one at a time.
//
// Besides the readable lines, every figure is printed as one line
//   FIGURE <name>\t<ours>\t<peer>\t<ratio>\t<goal>
// for scripts/bench's summary ("-" where a figure has no peer). An argument "mp3" or "aac"
// measures that format alone (for profiling).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "config/settings.h"
#include "pipeline/conversion_controller.h"
#include "pipeline/converter.h"
#include "platform/thread_priority.h"
#include "util/event_loop.h"
#include "util/files.h"

extern char** environ;

namespace tunevale {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int kInputSeconds = 180;
constexpr int kRounds = 7;
constexpr int kStallRounds = 3;
constexpr int kBitrateKbps = 64;  // the setting's default, which the controller reads
constexpr int kParallelSongs = 4;
constexpr auto kTimerInterval = std::chrono::milliseconds(1);
constexpr double kCpuRatioGoal = 1.03;
constexpr double kStallGoalMs = 20.0;

double TimevalSeconds(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

double CpuSeconds(const struct rusage& usage) {
  return TimevalSeconds(usage.ru_utime) + TimevalSeconds(usage.ru_stime);
}

// User and system time of this process so far, all its threads.
double OwnCpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return CpuSeconds(usage);
}

struct ProgramRun {
  bool ok = false;
  double cpuSeconds = 0.0;  // the whole process
};

// Runs a program with its output (stdout and stderr) going to a file.
ProgramRun Run(const std::vector<std::string>& argv, const std::string& outputFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  int status = 0;
  struct rusage usage {};
  if (spawned == 0 && wait4(pid, &status, 0, &usage) == pid) {
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.cpuSeconds = CpuSeconds(usage);
  }
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void PrintFigure(const std::string& name, double ours, double peer, const std::string& goal) {
  std::printf("FIGURE %s\t%.3f\t%.3f\t%.3f\t%s\n", name.c_str(), ours, peer, ours / peer,
              goal.c_str());
}

void PrintFigure(const std::string& name, double ours, const std::string& goal) {
  std::printf("FIGURE %s\t%.3f\t-\t-\t%s\n", name.c_str(), ours, goal.c_str());
}

// The download queue as far as conversion needs it: every song has the same tags.
class BenchQueue : public ConversionQueuePort {
 public:
  std::optional<SongTags> TagsOf(uint64_t) override {
    return SongTags{"Bench Song – Ωραία", "Bench Artist", "Bench Album"};
  }
  void ConversionEnded(const ConversionReport& report) override {
    ++ended;
    allOk = allOk && report.status.ok;
  }
  void Schedule() override {}

  int ended = 0;
  bool allOk = true;
};

struct ConverterRun {
  double seconds = 0.0;
  double cpuSeconds = 0.0;
  double longestStallMs = 0.0;
  bool ok = false;
};

// Converts the input into `count` files through the conversion controller, `atOnce` at a
// time. With ticking set a timer thread asks the UI thread for a tick every millisecond
// meanwhile; a tick's lateness is how long the UI thread could not answer.
ConverterRun RunConverter(const TSettings& settings, const std::string& input,
                          const std::string& outputStem, const std::string& type, int count,
                          int atOnce, bool ticking) {
  EventLoop loop;
  TCCAVConverter converter(loop);
  BenchQueue queue;
  ConversionController controller(converter, settings, queue);
  converter.SetMaxConversions(atOnce);

  std::atomic<bool> stop{false};
  double longest = 0.0;
  std::thread timer([&] {
    while (ticking && !stop) {
      const auto due = Clock::now();
      loop.Post([&longest, due] {
        longest = std::max(longest, Seconds(Clock::now() - due).count() * 1000.0);
      });
      std::this_thread::sleep_for(kTimerInterval);
    }
  });
  const auto start = Clock::now();
  const double cpuStart = OwnCpuSeconds();
  bool started = true;
  for (int i = 0; i < count; ++i) {
    const std::string output = outputStem + std::to_string(i) + "." + type;
    started = started && controller.StartConversion(i + 1, input, output, type, 0).ok;
  }
  loop.RunUntil([&] { return queue.ended == count; }, std::chrono::minutes(10));
  ConverterRun run;
  run.seconds = Seconds(Clock::now() - start).count();
  run.cpuSeconds = OwnCpuSeconds() - cpuStart;
  stop = true;
  timer.join();
  loop.ProcessPending();
  run.longestStallMs = longest;
  run.ok = started && queue.ended == count && queue.allOk;
  return run;
}

// The ffmpeg program's own measure of its conversion ("rtime" and "utime" + "stime", from
// after its start-up and the opening of its files, which our side's figures include), and
// the processor time of the whole process.
struct FfmpegRun {
  double seconds = 0.0;
  double cpuSeconds = 0.0;
  double processCpuSeconds = 0.0;
  bool ok = false;
};

FfmpegRun RunFfmpeg(const std::string& input, const std::string& codec, const std::string& output,
                    const std::string& log) {
  // At the converter's own lower priority, so that both sides get the same share of a busy
  // machine.
  const ProgramRun process = Run({"nice",
                                  "-n",
                                  std::to_string(kWorkerNiceness),
                                  "ffmpeg",
                                  "-nostdin",
                                  "-hide_banner",
                                  "-nostats",
                                  "-benchmark",
                                  "-y",
                                  "-i",
                                  input,
                                  "-vn",
                                  "-c:a",
                                  codec,
                                  "-ar",
                                  "44100",
                                  "-ac",
                                  "2",
                                  "-b:a",
                                  std::to_string(kBitrateKbps) + "k",
                                  output},
                                 log);
  const std::string text = ReadFileBytes(log).value_or("");
  const auto value = [&text](const char* name) {
    const size_t at = text.find(name);
    return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + std::strlen(name));
  };
  FfmpegRun run;
  run.seconds = value("rtime=");
  run.cpuSeconds = value("utime=") + value("stime=");
  run.processCpuSeconds = process.cpuSeconds;
  run.ok = process.ok && run.seconds >= 0 && run.cpuSeconds >= 0;
  return run;
}

bool MakeInput(const std::string& input, const std::string& log) {
  const std::string length = std::to_string(kInputSeconds);
  std::printf("Making a %d s FLV (MP3 audio, 44100 Hz stereo) with the ffmpeg program...\n",
              kInputSeconds);
  return Run({"ffmpeg",
              "-nostdin",
              "-v",
              "error",
              "-y",
              "-f",
              "lavfi",
              "-i",
              "color=size=320x240:rate=25:duration=" + length,
              "-f",
              "lavfi",
              "-i",
              "sine=frequency=440:beep_factor=4:duration=" + length,
              "-c:v",
              "flv1",
              "-c:a",
              "libmp3lame",
              "-ar",
              "44100",
              "-ac",
              "2",
              "-b:a",
              "128k",
              input},
             log)
      .ok;
}

int Main(const std::string& only) {
  double load[3] = {};
  if (getloadavg(load, 3) != 3) load[0] = load[1] = load[2] = -1.0;
  std::printf("load average at start: %.2f %.2f %.2f (%u processors)\n", load[0], load[1], load[2],
              std::thread::hardware_concurrency());
  PrintFigure("conversion_load_average", load[0], "-");

  const std::string dir = std::filesystem::temp_directory_path() / "tunevale-bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/program");
  const std::string input = dir + "/input.flv";
  const std::string log = dir + "/ffmpeg.log";
  if (!MakeInput(input, log)) {
    std::fprintf(stderr, "ffmpeg could not make the input: see %s\n", log.c_str());
    return 1;
  }
  const TSettings settings({dir + "/program", dir + "/data", dir + "/common"});

  struct Format {
    const char* type;
    const char* codec;
  };
  bool allOk = true;
  for (const Format format : {Format{"mp3", "libmp3lame"}, Format{"aac", "aac"}}) {
    const std::string type = format.type;
    if (!only.empty() && only != type) continue;
    std::vector<double> ours, theirs, ourCpu, theirCpu, theirProcessCpu, stalls;
    for (int round = 0; round < kRounds; ++round) {
      const ConverterRun converter =
          RunConverter(settings, input, dir + "/converter", type, 1, 1, false);
      const FfmpegRun ffmpeg = RunFfmpeg(input, format.codec, dir + "/ffmpeg." + type, log);
      if (!converter.ok || !ffmpeg.ok) {
        std::fprintf(stderr, "%s: a conversion failed (ffmpeg log: %s)\n", format.type,
                     log.c_str());
        allOk = false;
        break;
      }
      ours.push_back(converter.seconds);
      theirs.push_back(ffmpeg.seconds);
      ourCpu.push_back(converter.cpuSeconds);
      theirCpu.push_back(ffmpeg.cpuSeconds);
      theirProcessCpu.push_back(ffmpeg.processCpuSeconds);
    }
    // The stall: two conversions at once while a timer keeps the UI thread busy; that
    // timer's own threads take time from the conversions, so these rounds time nothing else.
    for (int round = 0; allOk && round < kStallRounds; ++round) {
      const ConverterRun ticked = RunConverter(settings, input, dir + "/ticked", type, 2, 2, true);
      allOk = ticked.ok;
      stalls.push_back(ticked.longestStallMs);
    }
    if (!allOk) break;
    const double cpuRatio = Median(ourCpu) / Median(theirCpu);
    const double wallRatio = Median(ours) / Median(theirs);
    const double stall = *std::max_element(stalls.begin(), stalls.end());
    std::printf(
        "%s at %d kbit/s, median of %d rounds:\n"
        "  processor time: converter %.3f s, ffmpeg %.3f s (whole process %.3f s); ratio %.3f "
        "(goal <= %.2f, %s)\n"
        "  wall time: converter %.3f s, ffmpeg %.3f s; ratio %.3f\n"
        "  longest UI thread stall, two conversions at once, ends included: %.2f ms (goal < "
        "%.0f ms, %s)\n",
        format.type, kBitrateKbps, kRounds, Median(ourCpu), Median(theirCpu),
        Median(theirProcessCpu), cpuRatio, kCpuRatioGoal,
        cpuRatio <= kCpuRatioGoal ? "met" : "missed", Median(ours), Median(theirs), wallRatio,
        stall, kStallGoalMs, stall < kStallGoalMs ? "met" : "missed");
    char goal[16];
    std::snprintf(goal, sizeof goal, "<=%.2f", kCpuRatioGoal);
    PrintFigure("conversion_" + type + "_cpu_s", Median(ourCpu), Median(theirCpu), goal);
    PrintFigure("conversion_" + type + "_wall_s", Median(ours), Median(theirs), "-");
    PrintFigure("conversion_" + type + "_ui_stall_ms", stall, "<20");
  }

  // What several conversions at once gain: the same songs one at a time and one per core.
  if (allOk && only.empty()) {
    const ConverterRun serial =
        RunConverter(settings, input, dir + "/serial", "mp3", kParallelSongs, 1, false);
    const ConverterRun parallel =
        RunConverter(settings, input, dir + "/parallel", "mp3", kParallelSongs, 0, false);
    allOk = serial.ok && parallel.ok;
    if (allOk) {
      std::printf(
          "%d MP3 conversions: one per core %.3f s, one at a time %.3f s; ratio %.3f (processor "
          "time %.3f s and %.3f s)\n",
          kParallelSongs, parallel.seconds, serial.seconds, parallel.seconds / serial.seconds,
          parallel.cpuSeconds, serial.cpuSeconds);
      PrintFigure("conversion_parallel_wall_s", parallel.seconds, serial.seconds, "<1");
    }
  }
  std::filesystem::remove_all(dir);
  return allOk ? 0 : 1;
}

}  // namespace
}  // namespace tunevale

int main(int argc, char** argv) { return tunevale::Main(argc > 1 ? argv[1] : ""); }
