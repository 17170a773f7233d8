// The real window (the program, not a rig) started again over what its last run, or an
// interrupted tunevale-cli, left: every task comes back, and each song is made once.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "download/saved_list.h"
#include "support/child_process.h"
#include "support/cli_site_test.h"
#include "support/conversion_rig.h"
#include "support/media_tools.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::RunResult;

constexpr int kContinue = 1;
constexpr int kDiscard = 2;

// Streams long enough that a slow one is still downloading when the window is killed, and
// that conversions one after the other leave several tasks converting at once.
class WindowRestartTest : public test::CliSiteTest {
 protected:
  WindowRestartTest() : CliSiteTest({"--stream-seconds", "120"}) {}

  std::map<std::string, std::string> Env() const {
    auto env = CliSiteTest::Env();
    env["QT_QPA_PLATFORM"] = "offscreen";
    env["QT_LOGGING_RULES"] = "tunevale.instance.debug=true";
    return env;
  }
  std::string SettingsDir() const { return dir_.Path("machine/tunevale/"); }
  std::string Music() const { return dir_.Path("music"); }

  // The answer "don't ask again" remembers for the continue question, and other settings.
  void WriteSettings(int rememberedAnswer, const std::string& more = "") {
    std::string text = "[setting]\r\n" + more;
    if (rememberedAnswer != 0) {
      text += "[ShowAgain]\r\n24=0\r\n[ShowAgainModuleResult]\r\n24=" +
              std::to_string(rememberedAnswer) + "\r\n";
    }
    test::WriteFile(SettingsDir() + "Setting.dat", text);
  }

  std::unique_ptr<ChildProcess> StartWindow(const std::vector<std::string>& switches = {}) {
    std::vector<std::string> argv{TUNEVALE_GUI};
    argv.insert(argv.end(), switches.begin(), switches.end());
    auto window = std::make_unique<ChildProcess>(argv, Env());
    EXPECT_TRUE(window->WaitForOutput("listening", 60s)) << window->Output();
    return window;
  }
  // Ends the window as tunevale -s does; nothing may be running then (no question).
  void StopWindow(ChildProcess& window) {
    EXPECT_EQ(test::RunToEnd({TUNEVALE_GUI, "-s"}, Env(), 30s).exitCode, 0);
    EXPECT_EQ(window.Wait(60s), 0) << window.Output();
  }
  // Songs handed to the running window by the command line, each with its title.
  void Hand(const std::vector<std::pair<std::string, std::string>>& songs) {
    std::vector<std::string> args{"download", "--to", Music()};
    for (const auto& [id, title] : songs) {
      args.insert(args.end(), {"--id", id, "--title", title});
    }
    const RunResult handed = test::RunToEnd(Cli(args), Env(), 60s);
    ASSERT_EQ(handed.exitCode, 0) << handed.output;
  }

  std::vector<SavedTask> Saved() const {
    return ParseSavedList(test::ReadFile(SettingsDir() + "downloadlist.sav"));
  }
  int SavedIn(EDownloadState state) const {
    const auto tasks = Saved();
    return static_cast<int>(std::count_if(
        tasks.begin(), tasks.end(), [state](const SavedTask& t) { return t.state == state; }));
  }
  bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
  std::vector<std::string> MusicFiles() const { return test::FolderEntries(Music()); }

  // Each title is one valid, tagged MP3 in the music folder, and nothing else is there.
  void ExpectMadeOnce(std::vector<std::string> titles) {
    std::vector<std::string> expected;
    for (const std::string& title : titles) expected.push_back(title + ".mp3");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(MusicFiles(), expected);
    for (const std::string& title : titles) {
      const std::string file = Music() + "/" + title + ".mp3";
      const auto audio = test::ProbeAudio(file);
      ASSERT_TRUE(audio) << file;
      EXPECT_EQ(audio->format, "mp3");
      EXPECT_GT(audio->seconds, 100.0) << file;
      const auto tag = test::ReadId3(file);
      ASSERT_TRUE(tag) << file;
      EXPECT_EQ(tag->frames.at("TIT2").text, title);
    }
  }
  void ExpectAllSavedFinished(size_t count) {
    const auto tasks = Saved();
    EXPECT_EQ(tasks.size(), count);
    for (const SavedTask& task : tasks) EXPECT_EQ(task.state, KFinished) << task.caption;
  }

  // A saved list as a killed run leaves it: tasks of the songs, unfinished, and one finished.
  void SaveUnfinishedList(const std::vector<std::pair<std::string, std::string>>& songs) {
    std::vector<SavedTask> tasks;
    for (const auto& [id, title] : songs) {
      tasks.push_back(
          {site_.Base() + "/client/download.php?SC_KEY=&ID=" + id + "&TITLE=" + title + "&LONG=0",
           SettingsDir() + "Downloading/" + title + ".mp3.mtd",
           "",
           {"Title=" + title, "SavePath=" + Music() + "/" + title + ".mp3", "ConvertType=mp3"},
           KReady,
           {true, 2, ""}});
    }
    tasks.push_back({site_.Base() + "/done",
                     SettingsDir() + "Downloading/Done.mp3.mtd",
                     "",
                     {"Title=Done", "SavePath=" + Music() + "/Done.mp3"},
                     KFinished,
                     {}});
    test::WriteFile(SettingsDir() + "downloadlist.sav", SerializeSavedList(tasks));
  }
};

// The downloads under way go on from their partial files, each asking only for the rest.
TEST_F(WindowRestartTest, KilledWhileDownloadingAfterOneFinishedEveryTaskComesBack) {
  const auto songs = Catalogue();
  ASSERT_GE(songs.size(), 3u);
  WriteSettings(kContinue);
  ASSERT_TRUE(site_.SetFault(songs[1].first, "slow"));
  ASSERT_TRUE(site_.SetFault(songs[2].first, "slow"));
  auto window = StartWindow();
  Hand({{songs[0].first, "Quick"}, {songs[1].first, "Slow One"}, {songs[2].first, "Slow Two"}});
  // Killed once the slow streams' sizes are saved and a part of each is on disk.
  auto partials = [&] {
    std::vector<uint64_t> sizes;
    for (const SavedTask& task : Saved()) {
      if (task.state == KFinished || task.streamSize == 0) continue;
      std::error_code error;
      const uint64_t size = std::filesystem::file_size(task.fileName, error);
      if (!error && size >= 16384) sizes.push_back(size);
    }
    return sizes;
  };
  ASSERT_TRUE(WaitUntil(
      [&] { return SavedIn(KFinished) == 1 && Saved().size() == 3 && partials().size() == 2; },
      120s))
      << window->Output();
  window->Signal(SIGKILL);
  window->Wait(10s);
  std::vector<uint64_t> kept = partials();
  ASSERT_EQ(kept.size(), 2u);
  // The cut answers are logged once the site notices, before the restart's requests.
  ASSERT_TRUE(WaitUntil([&] { return StreamRequests(songs[2].first).size() == 1; }, 10s));
  ASSERT_TRUE(WaitUntil([&] { return StreamRequests(songs[1].first).size() == 1; }, 10s));
  const size_t logged = LogLines();

  ASSERT_TRUE(site_.SetFault(songs[1].first, "none"));
  ASSERT_TRUE(site_.SetFault(songs[2].first, "none"));
  window = StartWindow();
  ASSERT_TRUE(WaitUntil([&] { return SavedIn(KFinished) == 3; }, 180s)) << window->Output();
  StopWindow(*window);
  ExpectAllSavedFinished(3);
  ExpectMadeOnce({"Quick", "Slow One", "Slow Two"});
  std::vector<uint64_t> asked;
  for (const std::string& id : {songs[1].first, songs[2].first}) {
    const std::vector<std::string> requests = StreamRequests(id, logged);
    ASSERT_EQ(requests.size(), 1u) << site_.Log();
    const size_t range = requests[0].find(" -> 206 bytes=");
    ASSERT_NE(range, std::string::npos) << requests[0];
    asked.push_back(std::stoull(requests[0].substr(range + 14)));
  }
  std::sort(asked.begin(), asked.end());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(asked, kept);
}

TEST_F(WindowRestartTest, KilledWhileConvertingOneAtATimeEachSongIsConvertedAgain) {
  const auto songs = Catalogue();
  ASSERT_GE(songs.size(), 4u);
  // The site makes each stream once; made beforehand, the downloads end together and their
  // conversions wait for each other.
  std::vector<std::string> warmUp{"download", "--to", dir_.Path("warm-up"), "--jobs", "4"};
  for (int i = 0; i < 4; ++i) warmUp.insert(warmUp.end(), {"--id", songs[i].first, "--title", "w"});
  ASSERT_EQ(Run(warmUp).exitCode, 0);
  std::filesystem::remove(SettingsDir() + "downloadlist.sav");
  WriteSettings(kContinue, "MaxConversions=1\r\n");
  auto window = StartWindow();
  Hand({{songs[0].first, "One"},
        {songs[1].first, "Two"},
        {songs[2].first, "Three"},
        {songs[3].first, "Four"}});
  // Their downloads are whole and wait for the one converter.
  ASSERT_TRUE(WaitUntil([&] { return SavedIn(KConverting) >= 2; }, 120s)) << window->Output();
  window->Signal(SIGKILL);
  window->Wait(10s);
  const int made = SavedIn(KFinished);

  window = StartWindow();
  ASSERT_TRUE(WaitUntil([&] { return SavedIn(KFinished) == 4; }, 180s)) << window->Output();
  StopWindow(*window);
  ExpectAllSavedFinished(4);
  ExpectMadeOnce({"One", "Two", "Three", "Four"});
  EXPECT_LT(made, 4);
  // Nothing the list needed was lost, and nothing is left over.
  for (const auto& entry : std::filesystem::directory_iterator(SettingsDir() + "Downloading")) {
    EXPECT_NE(entry.path().extension(), ".mtd") << entry.path();
  }
}

TEST_F(WindowRestartTest, TheWindowTakesUpAnInterruptedCommandLineDownload) {
  const auto songs = Catalogue();
  ASSERT_GE(songs.size(), 2u);
  WriteSettings(kContinue);
  ASSERT_TRUE(site_.SetFault(songs[1].first, "slow"));
  ChildProcess cli(Cli({"download", "--to", Music(), "--id", songs[0].first, "--title", "Made",
                        "--id", songs[1].first, "--title", "Interrupted"}),
                   Env());
  ASSERT_TRUE(WaitUntil([&] { return SavedIn(KFinished) == 1 && Saved().size() == 2; }, 120s))
      << cli.Output();
  cli.Signal(SIGINT);
  cli.Wait(10s);

  ASSERT_TRUE(site_.SetFault(songs[1].first, "none"));
  auto window = StartWindow();
  ASSERT_TRUE(WaitUntil([&] { return SavedIn(KFinished) == 2; }, 180s)) << window->Output();
  StopWindow(*window);
  ExpectAllSavedFinished(2);
  ExpectMadeOnce({"Made", "Interrupted"});
}

// Started in the tray, nobody has been asked: nothing is dropped, and an exit keeps every
// task. With the remembered answer the tasks go on while the window stays hidden.
TEST_F(WindowRestartTest, StartedHiddenTheTasksWaitForAnAnswerOrTakeTheRememberedOne) {
  const auto songs = Catalogue();
  ASSERT_GE(songs.size(), 2u);
  WriteSettings(0);
  SaveUnfinishedList({{songs[0].first, "First"}, {songs[1].first, "Second"}});
  auto window = StartWindow({"-autorun"});
  std::this_thread::sleep_for(2s);
  EXPECT_TRUE(MusicFiles().empty()) << "nothing runs before the answer";
  StopWindow(*window);
  auto tasks = Saved();
  ASSERT_EQ(tasks.size(), 3u);
  EXPECT_EQ(tasks[0].state, KReady);
  EXPECT_EQ(tasks[1].state, KReady);
  EXPECT_EQ(tasks[2].state, KFinished);

  WriteSettings(kContinue);
  window = StartWindow({"-autorun"});
  ASSERT_TRUE(WaitUntil([&] { return SavedIn(KFinished) == 3; }, 180s)) << window->Output();
  StopWindow(*window);
  ExpectMadeOnce({"First", "Second"});
}

TEST_F(WindowRestartTest, TheRememberedDiscardEmptiesTheList) {
  const auto songs = Catalogue();
  ASSERT_GE(songs.size(), 2u);
  WriteSettings(kDiscard);
  SaveUnfinishedList({{songs[0].first, "First"}, {songs[1].first, "Second"}});
  auto window = StartWindow();
  ASSERT_TRUE(WaitUntil([&] { return Saved().empty(); }, 30s)) << window->Output();
  StopWindow(*window);
  EXPECT_TRUE(Saved().empty());
  EXPECT_TRUE(MusicFiles().empty());
}

}  // namespace
}  // namespace tunevale
