// Converts one long FLV with the program's converter and with the ffmpeg program at the same
// settings, in alternating rounds, and reports the ratio of their times and the longest time
// the UI thread could not answer while the converter worked. The times come from rounds with
// an idle UI thread, as it mostly is; the stall from extra rounds in which a timer keeps the
// UI thread busy, since that timer's own threads take time from the conversion on a small
// machine.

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

#include "pipeline/converter.h"
#include "util/event_loop.h"
#include "util/files.h"

extern char** environ;

namespace tunevale {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int kInputSeconds = 180;
constexpr int kRounds = 7;
constexpr int kBitrateKbps = 64;
constexpr auto kTimerInterval = std::chrono::milliseconds(1);

// Runs a program with its output (stdout and stderr) going to a file; true when it exited 0.
bool Run(const std::vector<std::string>& argv, const std::string& outputFile) {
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
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Fastest(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

// User and system time of this process so far.
double CpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct ConverterRun {
  double seconds = 0.0;
  double cpuSeconds = 0.0;
  double longestStallMs = 0.0;
  bool ok = false;
};

// One conversion on the converter's thread. With ticking set a timer thread asks the UI thread
// for a tick every millisecond meanwhile; a tick's lateness is how long the UI thread could
// not answer.
ConverterRun RunConverter(const std::string& input, const TOutputOptions& output, bool ticking) {
  EventLoop loop;
  TCCAVConverter converter(loop);
  ConverterRun run;
  bool ended = false;
  const Subscription terminated = converter.OnTerminate.Subscribe([&](int index, bool finished) {
    if (index == 0) run.ok = finished;
    if (index == -1) ended = true;
  });
  converter.LoadLibraries();
  converter.SetOutput(converter.AddInput({input, "flv"}), output);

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
  const double cpuStart = CpuSeconds();
  converter.Start();
  loop.RunUntil([&] { return ended; }, std::chrono::minutes(10));
  run.seconds = Seconds(Clock::now() - start).count();
  run.cpuSeconds = CpuSeconds() - cpuStart;
  stop = true;
  timer.join();
  loop.ProcessPending();
  run.longestStallMs = longest;
  return run;
}

// The ffmpeg program's own measure of its conversion ("rtime" and "utime" + "stime", without its
// start-up), and the whole run of the process.
struct FfmpegRun {
  double seconds = 0.0;
  double cpuSeconds = 0.0;
  double processSeconds = 0.0;
  bool ok = false;
};

FfmpegRun RunFfmpeg(const std::string& input, const std::string& codec, const std::string& output,
                    const std::string& log) {
  const auto start = Clock::now();
  FfmpegRun run;
  run.ok = Run({"ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-benchmark", "-y", "-i", input,
                "-vn", "-c:a", codec, "-ar", "44100", "-ac", "2", "-b:a",
                std::to_string(kBitrateKbps) + "k", output},
               log);
  run.processSeconds = Seconds(Clock::now() - start).count();
  const std::string text = ReadFileBytes(log).value_or("");
  const auto value = [&text](const char* name) {
    const size_t at = text.find(name);
    return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + std::strlen(name));
  };
  run.seconds = value("rtime=");
  run.cpuSeconds = value("utime=") + value("stime=");
  run.ok = run.ok && run.seconds >= 0 && run.cpuSeconds >= 0;
  return run;
}

int Main() {
  const std::string dir = std::filesystem::temp_directory_path() / "tunevale-bench";
  std::filesystem::create_directories(dir);
  const std::string input = dir + "/input.flv";
  const std::string log = dir + "/ffmpeg.log";
  const std::string length = std::to_string(kInputSeconds);
  std::printf("Making a %d s FLV (MP3 audio, 44100 Hz stereo) with the ffmpeg program...\n",
              kInputSeconds);
  if (!Run({"ffmpeg",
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
           log)) {
    std::fprintf(stderr, "ffmpeg could not make the input: see %s\n", log.c_str());
    return 1;
  }

  struct Format {
    const char* type;
    const char* codec;
  };
  bool allOk = true;
  double longestStall = 0.0;
  for (const Format format : {Format{"mp3", "libmp3lame"}, Format{"aac", "aac"}}) {
    TOutputOptions options;
    options.fileName = dir + "/converter." + format.type;
    options.audioCodec = format.codec;
    options.audioChannels = 2;
    options.audioSampleRate = 44100;
    options.audioBitrate = kBitrateKbps * 1000;
    std::vector<double> ours, theirs, theirProcess, ourCpu, theirCpu;
    for (int round = 0; round < kRounds; ++round) {
      const ConverterRun converter = RunConverter(input, options, false);
      const FfmpegRun ffmpeg = RunFfmpeg(input, format.codec, dir + "/ffmpeg." + format.type, log);
      const ConverterRun ticked = RunConverter(input, options, true);
      if (!converter.ok || !ffmpeg.ok || !ticked.ok) {
        std::fprintf(stderr, "%s: a conversion failed (ffmpeg log: %s)\n", format.type,
                     log.c_str());
        allOk = false;
        break;
      }
      ours.push_back(converter.seconds);
      theirs.push_back(ffmpeg.seconds);
      theirProcess.push_back(ffmpeg.processSeconds);
      ourCpu.push_back(converter.cpuSeconds);
      theirCpu.push_back(ffmpeg.cpuSeconds);
      longestStall = std::max(longestStall, ticked.longestStallMs);
    }
    if (ours.empty()) continue;
    // Other work on the machine slows single rounds down; the medians, the fastest rounds and
    // the processor time (which waiting for a processor does not count) are all shown.
    const double ratio = Median(ours) / Median(theirs);
    std::printf(
        "%s at %d kbit/s, median of %d rounds: converter %.3f s, ffmpeg %.3f s (whole process "
        "%.3f s); ratio %.3f (goal <= 1.05, %s)\n"
        "  fastest rounds: %.3f s and %.3f s, ratio %.3f; processor time (median): %.3f s and "
        "%.3f s, ratio %.3f\n",
        format.type, kBitrateKbps, kRounds, Median(ours), Median(theirs), Median(theirProcess),
        ratio, ratio <= 1.05 ? "met" : "missed", Fastest(ours), Fastest(theirs),
        Fastest(ours) / Fastest(theirs), Median(ourCpu), Median(theirCpu),
        Median(ourCpu) / Median(theirCpu));
  }
  std::printf("longest UI thread stall during the conversions: %.2f ms (goal < 20 ms, %s)\n",
              longestStall, longestStall < 20.0 ? "met" : "missed");
  std::filesystem::remove_all(dir);
  return allOk ? 0 : 1;
}

}  // namespace
}  // namespace tunevale

int main() { return tunevale::Main(); }
