// Converts one 3-minute FLV with the program's converter and with the ffmpeg program at the same
// settings, in alternating rounds, for MP3 and AAC, and reports wall and processor time of both
// sides and their ratios, with the load average at the start (a busy machine slows the wall
// time of both sides; processor time is what waiting for a processor does not count). The
// ffmpeg program runs at the converter's nice value, so that both get the same share of a busy
// machine. Then: the longest time the UI thread could not answer while two conversions ran at
// once and ended (their whole end included: the report to the queue and its scheduling), and
// what running conversions at once gains over one at a time. Then what the song's extras cost:
// ReplayGain (the loudness measured while converting) against a conversion without it, the
// cover made from a 640 x 360 picture against a conversion, and the time a copy of audio
// already as asked (128 kbit/s MP3 asked of a 128 kbit/s MP3) saves against encoding it again.
// An argument "mp3" or "aac" measures that format alone (for profiling), "songs" the extras.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "config/key_access.h"
#include "config/settings.h"
#include "net/network_thread.h"
#include "pipeline/conversion_controller.h"
#include "pipeline/converter.h"
#include "pipeline/cover_art.h"
#include "platform/thread_priority.h"
#include "util/event_loop.h"
#include "util/files.h"

namespace tunevale {
namespace {

using bench::FormatNumber;
using bench::Median;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int kInputSeconds = 180;
constexpr int kRounds = 9;
constexpr int kStallRounds = 3;
constexpr int kBitrateKbps = 64;  // the setting's default, which the controller reads
constexpr int kParallelSongs = 4;
constexpr double kCpuRatioGoal = 1.03;
constexpr double kStallGoalMs = 20.0;
constexpr auto kIdleMeterTime = std::chrono::seconds(10);

// The download queue as far as conversion needs it: every song has the same tags.
class BenchQueue : public ConversionQueuePort {
 public:
  std::optional<SongTags> TagsOf(uint64_t) override {
    return SongTags{"Bench Song – Ωραία", "Bench Artist", "Bench Album", ""};
  }
  void ConversionEnded(const ConversionReport& report) override {
    ++ended;
    allOk = allOk && report.status.ok;
  }
  void ConversionProgress(uint64_t, int) override {}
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
// time, optionally measuring the UI thread's stalls meanwhile (the meter's timer thread then
// takes time from the conversions too).
ConverterRun RunConverter(const TSettings& settings, const std::string& input,
                          const std::string& outputStem, const std::string& type, int count,
                          int atOnce, bool metered) {
  EventLoop loop;
  TCCAVConverter converter(loop);
  BenchQueue queue;
  NetworkThread network(loop);  // unused: the bench's songs name no video, so have no picture
  ConversionController controller(converter, settings, queue, network);
  converter.SetMaxConversions(atOnce);
  std::optional<bench::StallMeter> meter;
  if (metered) meter.emplace(loop);

  const auto start = Clock::now();
  const double cpuStart = bench::ProcessCpuSeconds();
  bool started = true;
  for (int i = 0; i < count; ++i) {
    const std::string output = outputStem + std::to_string(i) + "." + type;
    started = started && controller.StartConversion(i + 1, input, output, type, 0).ok;
  }
  loop.RunUntil([&] { return queue.ended == count; }, std::chrono::minutes(10));
  ConverterRun run;
  run.seconds = Seconds(Clock::now() - start).count();
  run.cpuSeconds = bench::ProcessCpuSeconds() - cpuStart;
  run.longestStallMs = meter ? meter->LongestMs() : 0.0;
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
                    const std::string& log, int bitrateKbps = kBitrateKbps) {
  const bench::ProgramRun process = bench::RunProgram({"nice",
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
                                                       std::to_string(bitrateKbps) + "k",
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
  return bench::RunProgram({"ffmpeg",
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

// The processor time of one conversion, median of kRounds, with ReplayGain on and off in
// alternating runs; then the cover's making against a conversion; then a copy against the
// ffmpeg program encoding the same audio at the same bit rate.
bool MeasureSongExtras(const std::string& dir, const std::string& input, const std::string& log) {
  TSettings settings({dir + "/program", dir + "/data", dir + "/common"});
  // Without a settings folder every write is refused and ReplayGain would stay at its default.
  if (!settings.SelectSettingsScope(false)) {
    std::fprintf(stderr, "no settings folder in %s\n", dir.c_str());
    return false;
  }
  std::vector<double> with, without, ratios;
  for (int round = 0; round < kRounds; ++round) {
    if (!Write(settings, key::ReplayGain, true)) return false;
    const ConverterRun on = RunConverter(settings, input, dir + "/rg-on", "mp3", 1, 1, false);
    if (!Write(settings, key::ReplayGain, false)) return false;
    const ConverterRun off = RunConverter(settings, input, dir + "/rg-off", "mp3", 1, 1, false);
    if (!on.ok || !off.ok) return false;
    with.push_back(on.cpuSeconds);
    without.push_back(off.cpuSeconds);
    ratios.push_back(on.cpuSeconds / off.cpuSeconds);
  }
  char goal[16];
  std::snprintf(goal, sizeof goal, "<= %.2f", kCpuRatioGoal);
  bench::PrintFigure({"ReplayGain, mp3 conversion processor (with / without)",
                      FormatNumber(Median(with), "s", 3), FormatNumber(Median(without), "s", 3),
                      Median(ratios), goal, Median(ratios) <= kCpuRatioGoal});

  const std::string picture = dir + "/picture.jpg";
  if (!bench::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                          "testsrc=size=640x360", "-frames:v", "1", picture},
                         log)
           .ok) {
    return false;
  }
  const std::string bytes = ReadFileBytes(picture).value_or("");
  std::vector<double> covers;
  for (int round = 0; round < kRounds; ++round) {
    const double start = bench::ProcessCpuSeconds();
    if (!MakeCoverArt(bytes).status) return false;
    covers.push_back(bench::ProcessCpuSeconds() - start);
  }
  const double coverRatio = 1.0 + Median(covers) / Median(without);
  bench::PrintFigure({"cover from a 640x360 picture, mp3 conversion processor (with / without)",
                      FormatNumber(Median(without) + Median(covers), "s", 3),
                      FormatNumber(Median(without), "s", 3), coverRatio, goal,
                      coverRatio <= kCpuRatioGoal});

  // 128 kbit/s asked of the input's 128 kbit/s MP3: copied.
  std::filesystem::create_directories(dir + "/copy");
  if (!WriteFileAtomically(dir + "/copy/const.dat", "[const]\nConvertOptions.AudioBitrate=128\n")) {
    return false;
  }
  TSettings copying({dir + "/copy", dir + "/data", dir + "/common"});
  std::vector<double> copies, encodes;
  for (int round = 0; round < kRounds; ++round) {
    ConverterRun copy;
    FfmpegRun ffmpeg;
    const auto ours = [&] {
      copy = RunConverter(copying, input, dir + "/copy", "mp3", 1, 1, false);
    };
    const auto theirs = [&] {
      ffmpeg = RunFfmpeg(input, "libmp3lame", dir + "/ffmpeg128.mp3", log, 128);
    };
    // Every other round begins with ffmpeg, so that neither always meets the machine warm.
    round % 2 == 0 ? (ours(), theirs()) : (theirs(), ours());
    if (!copy.ok || !ffmpeg.ok) return false;
    copies.push_back(copy.cpuSeconds);
    encodes.push_back(ffmpeg.cpuSeconds);
  }
  bench::PrintFigure(
      {"mp3 at 128 kbit/s from a 128 kbit/s stream, processor (our copy / ffmpeg "
       "encoding)",
       FormatNumber(Median(copies), "s", 3), FormatNumber(Median(encodes), "s", 3),
       Median(copies) / Median(encodes), "", std::nullopt});
  return true;
}

int Main(const std::string& only) {
  bench::PrintLoad("conversion");
  const std::string dir = std::filesystem::temp_directory_path() / "tunevale-conversion-bench";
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
  if (only == "songs") {
    const bool ok = MeasureSongExtras(dir, input, log);
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
  }
  bool allOk = true;
  for (const Format format : {Format{"mp3", "libmp3lame"}, Format{"aac", "aac"}}) {
    const std::string type = format.type;
    if (!only.empty() && only != type) continue;
    std::vector<double> ours, theirs, ourCpu, theirCpu, theirProcessCpu, cpuRatios, stalls;
    for (int round = 0; round < kRounds; ++round) {
      ConverterRun converter;
      FfmpegRun ffmpeg;
      const auto convert = [&] {
        converter = RunConverter(settings, input, dir + "/converter", type, 1, 1, false);
      };
      const auto encode = [&] {
        ffmpeg = RunFfmpeg(input, format.codec, dir + "/ffmpeg." + type, log);
      };
      round % 2 == 0 ? (convert(), encode()) : (encode(), convert());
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
      cpuRatios.push_back(converter.cpuSeconds / ffmpeg.cpuSeconds);
    }
    for (int round = 0; allOk && round < kStallRounds; ++round) {
      const ConverterRun metered =
          RunConverter(settings, input, dir + "/metered", type, 2, 2, true);
      allOk = metered.ok;
      stalls.push_back(metered.longestStallMs);
    }
    if (!allOk) break;
    // The two runs of a round follow each other, so they share the machine's load of the
    // moment: the median of the rounds' ratios leaves the load's drift out better than the
    // ratio of the medians (both shown).
    const double cpuRatio = Median(cpuRatios);
    const double stall = *std::max_element(stalls.begin(), stalls.end());
    std::printf(
        "%s at %d kbit/s, median of %d rounds: processor time %.3f s, the ffmpeg program's %.3f "
        "s (its whole process %.3f s), ratio of the medians %.3f, rounds' ratios %.3f to %.3f, "
        "their median %.3f; wall time %.3f s and %.3f s\n",
        format.type, kBitrateKbps, kRounds, Median(ourCpu), Median(theirCpu),
        Median(theirProcessCpu), Median(ourCpu) / Median(theirCpu),
        *std::min_element(cpuRatios.begin(), cpuRatios.end()),
        *std::max_element(cpuRatios.begin(), cpuRatios.end()), cpuRatio, Median(ours),
        Median(theirs));
    char goal[16];
    std::snprintf(goal, sizeof goal, "<= %.2f", kCpuRatioGoal);
    bench::PrintFigure({"conversion " + type + " processor", FormatNumber(Median(ourCpu), "s", 3),
                        FormatNumber(Median(theirCpu), "s", 3), cpuRatio, goal,
                        cpuRatio <= kCpuRatioGoal});
    bench::PrintFigure({"conversion " + type + " wall", FormatNumber(Median(ours), "s", 3),
                        FormatNumber(Median(theirs), "s", 3), Median(ours) / Median(theirs), "",
                        std::nullopt});
    bench::PrintFigure({"UI stall, 2 " + type + " conversions and their ends",
                        FormatNumber(stall, "ms", 2), "", std::nullopt, "< 20 ms",
                        stall < kStallGoalMs});
  }

  // The same meter with nothing converting: what the rest of the machine alone costs the UI
  // thread, to read the stalls above against.
  {
    EventLoop loop;
    const bench::StallMeter meter(loop);
    loop.RunUntil([] { return false; }, kIdleMeterTime);
    bench::PrintFigure({"UI stall, no conversion (the machine's own)",
                        FormatNumber(meter.LongestMs(), "ms", 2), "", std::nullopt, "",
                        std::nullopt});
  }

  // What several conversions at once gain: the same songs one at a time and one per core.
  if (allOk && only.empty()) {
    const ConverterRun serial =
        RunConverter(settings, input, dir + "/serial", "mp3", kParallelSongs, 1, false);
    const ConverterRun parallel =
        RunConverter(settings, input, dir + "/parallel", "mp3", kParallelSongs, 0, false);
    allOk = serial.ok && parallel.ok;
    if (allOk) {
      std::printf("%d MP3 conversions: processor time %.3f s one per core, %.3f s one at a time\n",
                  kParallelSongs, parallel.cpuSeconds, serial.cpuSeconds);
      bench::PrintFigure(
          {"conversion, " + std::to_string(kParallelSongs) + " at once against one at a time, wall",
           FormatNumber(parallel.seconds, "s", 3), FormatNumber(serial.seconds, "s", 3),
           parallel.seconds / serial.seconds, "", std::nullopt});
    }
  }
  if (allOk && only.empty()) allOk = MeasureSongExtras(dir, input, log);
  std::filesystem::remove_all(dir);
  return allOk ? 0 : 1;
}

}  // namespace
}  // namespace tunevale

int main(int argc, char** argv) { return tunevale::Main(argc > 1 ? argv[1] : ""); }
