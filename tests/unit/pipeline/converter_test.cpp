/*
 * Drives the converter on an event loop the way the application does. Inputs are added as numbered
 * tasks and each gets output options. Start begins a run, and the loop is turned until OnTerminate
 * reports index -1, which closes the run. The fixture records every (index, finished) report in
 * order, so each test can read back what ended, in which order and with what outcome. The cases
 * check task indices after adds and deletes, serial and parallel runs, the workers' nice value,
 * audio equal to the ffmpeg program's, a loop that keeps turning during a run, and cancelling by
 * destruction.
 */
#include "pipeline/converter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/thread_priority.h"
#include "support/conversion_rig.h"
#include "support/media_tools.h"
#include "support/temp_dir.h"
#include "unit/pipeline/flv_inputs.h"
#include "util/event_loop.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;
using test::FolderEntries;
using test::Inputs;
using test::TempDir;

// Two channels at 44100 Hz and 64000 bit/s: the same settings the ffmpeg comparison passes as -ar
// 44100 -ac 2 -b:a 64k, where only the codec is swapped.
TOutputOptions Mp3To(const std::string& path) {
  TOutputOptions options;
  options.fileName = path;
  options.audioCodec = "libmp3lame";
  options.audioChannels = 2;
  options.audioSampleRate = 44100;
  options.audioBitrate = 64000;
  return options;
}

// The nice values of this process's threads.
std::vector<int> ThreadNiceValues() {
  std::vector<int> values;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    const std::string stat = test::ReadFile(task.path().string() + "/stat");
    // The thread's name sits in parentheses and may itself hold spaces or ')', so the last ')' is
    // found and the two bytes ') ' are skipped; the stream then starts at the state, the 3rd
    // field.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    // After the name: the state is the 3rd field of the line, the nice value the 19th.
    for (int i = 3; i <= 19 && fields >> field; ++i) {
    }
    // After the loop, the field read last is the 19th, the nice value.
    values.push_back(std::stoi(field));
  }
  return values;
}

// Reports are kept in the order the converter made them; RunClosed is true only when the last one
// carries index -1, so an empty list counts as still open.
struct Ends {
  std::vector<std::pair<int, bool>> calls;
  bool RunClosed() const { return !calls.empty() && calls.back().first == -1; }
};

class ConverterTest : public testing::Test {
 protected:
  // Subscribed in the constructor so that reports are recorded from the first Start on.
  ConverterTest() {
    terminated_ = converter_.OnTerminate.Subscribe(
        [this](int index, bool finished) { ends_.calls.emplace_back(index, finished); });
  }
  // Turns the loop, where the reports arrive, until the run is closed or two minutes pass; callers
  // assert on the result, so a run that hangs ends the test instead of leaving it to read half a
  // run.
  bool WaitForRunEnd() {
    return loop_.RunUntil([this] { return ends_.RunClosed(); }, 2min);
  }

  TempDir dir_;
  EventLoop loop_;
  // Declared after loop_, which it takes by reference, so it is built after the loop and destroyed
  // before it; dir_, declared first, outlives both.
  TCCAVConverter converter_{loop_};
  Ends ends_;
  Subscription terminated_;
};

// Indices are positions in the list: refused inputs add nothing, a delete moves later tasks down,
// and SetOutput, OutputOptions and DeleteTask refuse indices outside the list.
TEST_F(ConverterTest, TasksAreKeptInOrderAndReadBack) {
  EXPECT_TRUE(converter_.LoadLibraries());
  EXPECT_TRUE(converter_.LoadLibraries());
  std::string error;
  // A WAV file named .flv is refused with the reason written into error; the absent file below is
  // refused with no error string passed in.
  EXPECT_EQ(converter_.AddInput({Inputs().unlisted}, &error), -1);
  EXPECT_NE(error.find("is in none of the formats read"), std::string::npos) << error;
  EXPECT_EQ(converter_.AddInput({dir_.Path("absent.flv")}), -1);
  EXPECT_EQ(converter_.TaskCount(), 0);

  ASSERT_EQ(converter_.AddInput({Inputs().mp3Mono}), 0);
  ASSERT_EQ(converter_.AddInput({Inputs().aacStereo}), 1);
  ASSERT_EQ(converter_.AddInput({Inputs().noAudio}), 2);
  EXPECT_FALSE(converter_.OutputOptions(0));
  EXPECT_TRUE(converter_.SetOutput(1, Mp3To("/music/b.mp3")));
  EXPECT_FALSE(converter_.SetOutput(3, Mp3To("/music/d.mp3")));
  EXPECT_FALSE(converter_.SetOutput(-1, Mp3To("/music/d.mp3")));
  EXPECT_EQ(converter_.OutputOptions(1)->fileName, "/music/b.mp3");
  EXPECT_EQ(converter_.OutputOptions(1)->audioBitrate, 64000);
  EXPECT_FALSE(converter_.OutputOptions(3));

  // Deleting task 0 moves the task that has an output to index 0 and leaves two tasks, so index 2
  // is then out of range.
  EXPECT_TRUE(converter_.DeleteTask(0));
  EXPECT_EQ(converter_.TaskCount(), 2);
  EXPECT_EQ(converter_.OutputOptions(0)->fileName, "/music/b.mp3");
  EXPECT_FALSE(converter_.DeleteTask(2));
  EXPECT_EQ(converter_.LastError(0), "");
}

// With the default limit of one, tasks run in list order. Task 1 has no audio and ends with
// finished false, and the run still goes on to task 2 before the closing -1.
TEST_F(ConverterTest, ARunConvertsInListOrderOneAtATimeAndEndsWithMinusOne) {
  EXPECT_EQ(converter_.MaxConversions(), 1);
  converter_.SetMaxConversions(1);
  const std::string inputs[] = {Inputs().aacStereo, Inputs().noAudio, Inputs().mp3Mono};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(converter_.AddInput({inputs[i]}), i);
    converter_.SetOutput(i, Mp3To(dir_.Path(std::to_string(i) + ".mp3")));
  }
  // A task without an output waits.
  ASSERT_EQ(converter_.AddInput({Inputs().mp3Mono}), 3);
  std::vector<std::vector<std::string>> seenAtEnds;
  // Replaces the fixture's handler; it still records into ends_, so WaitForRunEnd sees the closing
  // -1, and it also lists the folder at each report.
  terminated_ = converter_.OnTerminate.Subscribe([&](int index, bool finished) {
    ends_.calls.emplace_back(index, finished);
    seenAtEnds.push_back(FolderEntries(dir_.Path("")));
  });
  converter_.Start();
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(ends_.calls,
            (std::vector<std::pair<int, bool>>{{0, true}, {1, false}, {2, true}, {-1, true}}));
  // Each file was there when its end was reported, and the next one not yet.
  ASSERT_EQ(seenAtEnds.size(), 4u);
  // Only 0.mp3 is there at the first report because task 2 had not started; the failed task 1
  // leaves no file, as the third snapshot shows.
  EXPECT_EQ(seenAtEnds[0], std::vector<std::string>{"0.mp3"});
  EXPECT_EQ(seenAtEnds[2], (std::vector<std::string>{"0.mp3", "2.mp3"}));
  EXPECT_NE(converter_.LastError(1).find("no audio"), std::string::npos);
  EXPECT_EQ(converter_.TaskCount(), 4);
}

// With a limit of two, both long inputs run at the same time, and the short third one waits for a
// free slot.
TEST_F(ConverterTest, UpToTheLimitRunAtOnceAndTheRunEndsAfterTheLast) {
  converter_.SetMaxConversions(2);
  const std::string inputs[] = {test::LongInput(), test::LongInput(), Inputs().mp3Mono};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(converter_.AddInput({inputs[i]}), i);
    converter_.SetOutput(i, Mp3To(dir_.Path(std::to_string(i) + ".mp3")));
  }
  converter_.Start();
  // Both long ones are written beside their names at the same time; the third waits.
  std::vector<std::string> written;
  // Polls for at least five seconds in 1 ms steps; an output being written has a name made of its
  // final name and a dot.
  for (int i = 0; i < 5000 && written.size() < 2; ++i) {
    std::this_thread::sleep_for(1ms);
    written = FolderEntries(dir_.Path(""));
  }
  ASSERT_EQ(written.size(), 2u);
  EXPECT_TRUE(written[0].starts_with("0.mp3.")) << written[0];
  EXPECT_TRUE(written[1].starts_with("1.mp3.")) << written[1];
  // Both workers yield to the UI thread.
  const std::vector<int> nice = ThreadNiceValues();
  EXPECT_EQ(std::count(nice.begin(), nice.end(), kWorkerNiceness), 2);
  // On Linux, gettid with PRIO_PROCESS reads the nice value of this thread alone; the test thread,
  // which runs the loop, keeps 0.
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), 0);
  ASSERT_TRUE(WaitForRunEnd());
  ASSERT_EQ(ends_.calls.size(), 4u);
  // The closing -1 is left out and the rest sorted, as parallel tasks may end in either order.
  std::vector<std::pair<int, bool>> taskEnds(ends_.calls.begin(), ends_.calls.end() - 1);
  std::sort(taskEnds.begin(), taskEnds.end());
  EXPECT_EQ(taskEnds, (std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, true}}));
  // Each output now has its final name, and no partly written file is left.
  EXPECT_EQ(FolderEntries(dir_.Path("")), (std::vector<std::string>{"0.mp3", "1.mp3", "2.mp3"}));
}

// The encoders get exactly the samples that the ffmpeg program gives them at the same
// settings: audio already at 44100 Hz stereo as it is, other audio resampled the same way.
TEST_F(ConverterTest, TheAudioIsWhatTheFfmpegProgramMakesAtTheSameSettings) {
  // Three inputs by two codecs make six runs, each adding one task whose index is one higher.
  const std::string inputs[] = {Inputs().mp3AsOutput, Inputs().mp3Mono, Inputs().aacStereo};
  const std::pair<std::string, std::string> formats[] = {{"libmp3lame", "mp3"}, {"aac", "aac"}};
  int index = 0;
  for (const std::string& input : inputs) {
    for (const auto& [codec, extension] : formats) {
      SCOPED_TRACE(input + " to " + extension);
      TOutputOptions options = Mp3To(dir_.Path("ours" + std::to_string(index) + "." + extension));
      options.audioCodec = codec;
      ASSERT_EQ(converter_.AddInput({input}), index);
      converter_.SetOutput(index++, options);
      // Cleared so that front() and the closing -1 belong to this run.
      ends_.calls.clear();
      converter_.Start();
      ASSERT_TRUE(WaitForRunEnd());
      // index was already advanced, so index - 1 is this run's task.
      ASSERT_EQ(ends_.calls.front().second, true) << converter_.LastError(index - 1);
      const std::string theirs = dir_.Path("theirs." + extension);
      ASSERT_EQ(test::RunFfmpeg(
                    {"-i", input, "-vn", "-c:a", codec, "-ar", "44100", "-ac", "2", "-b:a", "64k"},
                    theirs),
                "");
      const auto ourAudio = test::ProbeAudio(options.fileName);
      const auto theirAudio = test::ProbeAudio(theirs);
      ASSERT_TRUE(ourAudio && theirAudio);
      // The MD5 of the decoded samples is compared, so container headers and tags may differ while
      // the audio must not.
      EXPECT_EQ(ourAudio->decodedMd5, theirAudio->decodedMd5);
    }
  }
}

// The tick counts loop turns made before any task end was reported; more than 100 shows the
// conversion did not hold the loop.
TEST_F(ConverterTest, TheUiThreadGoesOnWhileAConversionRuns) {
  ASSERT_EQ(converter_.AddInput({test::LongInput()}), 0);
  converter_.SetOutput(0, Mp3To(dir_.Path("long.mp3")));
  // A timer of the UI thread: it reposts itself and notes whether the conversion had ended.
  int ticksDuringConversion = 0;
  std::function<void()> tick = [&] {
    if (ends_.calls.empty()) ++ticksDuringConversion;
    // Reposting stops once the run is closed, so no endless chain of ticks is left on the loop.
    if (!ends_.RunClosed()) loop_.Post(tick);
  };
  converter_.Start();
  EXPECT_TRUE(ends_.calls.empty());  // Start returns before the conversion
  loop_.Post(tick);
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(ends_.calls.front(), std::make_pair(0, true));
  EXPECT_GT(ticksDuringConversion, 100);
}

// Uses its own loop and converter so the converter can be destroyed mid-run while its loop stays
// alive to be drained.
TEST_F(ConverterTest, DestroyingTheConverterCancelsItsConversion) {
  EventLoop loop;
  auto converter = std::make_unique<TCCAVConverter>(loop);
  bool reported = false;
  const Subscription terminated =
      converter->OnTerminate.Subscribe([&](int, bool) { reported = true; });
  ASSERT_EQ(converter->AddInput({test::LongInput()}), 0);
  converter->SetOutput(0, Mp3To(dir_.Path("long.mp3")));
  converter->Start();
  // Wait until the output is being written beside its name.
  for (int i = 0; i < 2000 && FolderEntries(dir_.Path("")).empty(); ++i) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(FolderEntries(dir_.Path("")).size(), 1u);
  converter.reset();
  // Runs whatever the converter posted before it was destroyed; no end report may come out of it.
  loop.ProcessPending();
  EXPECT_FALSE(reported);
  // The partly written output goes with the converter.
  EXPECT_TRUE(FolderEntries(dir_.Path("")).empty());
}

}  // namespace
}  // namespace tunevale
