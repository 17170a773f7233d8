#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <thread>

#include "support/child_process.h"
#include "support/cli_site_test.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::RunResult;

// The window and tunevale-cli, real processes sharing one user's folders and one stand-in
// site (its streams long enough that a slow one takes seconds): only one of them may run the
// download queue.
class QueueOwnerTest : public test::CliSiteTest {
 protected:
  QueueOwnerTest() : CliSiteTest({"--stream-seconds", "20"}) {}

  std::map<std::string, std::string> Env() const {
    auto env = CliSiteTest::Env();
    env["QT_QPA_PLATFORM"] = "offscreen";
    env["QT_LOGGING_RULES"] = "tunevale.instance.debug=true";
    return env;
  }

  std::unique_ptr<ChildProcess> StartWindow() {
    auto window = std::make_unique<ChildProcess>(std::vector<std::string>{TUNEVALE_GUI}, Env());
    EXPECT_TRUE(window->WaitForOutput("listening", 30s)) << window->Output();
    return window;
  }
  std::unique_ptr<ChildProcess> StartCli(const std::vector<std::string>& args) {
    return std::make_unique<ChildProcess>(CliSiteTest::Cli(args), Env());
  }
  RunResult RunCli(const std::vector<std::string>& args) {
    return test::RunToEnd(CliSiteTest::Cli(args), Env(), 120s);
  }
  // The audio files in a folder, waiting up to the time for at least `count`.
  std::vector<std::string> FilesIn(const std::string& folder, size_t count,
                                   std::chrono::seconds wait = 0s) const {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      std::vector<std::string> files;
      if (std::filesystem::is_directory(dir_.Path(folder))) {
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path(folder))) {
          const std::string name = entry.path().filename().string();
          if (name.ends_with(".mp3") || name.ends_with(".aac")) files.push_back(name);
        }
      }
      if (files.size() >= count || std::chrono::steady_clock::now() >= deadline) return files;
      std::this_thread::sleep_for(200ms);
    }
  }
};

TEST_F(QueueOwnerTest, TheCliHandsItsSongsToTheRunningWindow) {
  auto window = StartWindow();
  const RunResult handed =
      RunCli({"download", "--to", dir_.Path("music"), "--search", "love", "--entry", "0"});
  EXPECT_EQ(handed.exitCode, 0) << handed.output;
  EXPECT_NE(handed.output.find("is in the download queue of the running Tunevale window"),
            std::string::npos)
      << handed.output;
  // The window, not the CLI, makes the file.
  EXPECT_EQ(handed.stdoutText, "");
  EXPECT_EQ(FilesIn("music", 1, 60s).size(), 1u) << window->Output();
  EXPECT_NE(window->Output().find("handed download"), std::string::npos);

  // What would run the queue a second time is refused; listing the saved list is not.
  const RunResult run = RunCli({"queue", "--run"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("the Tunevale window is running and owns the download queue"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(RunCli({"queue"}).exitCode, 0);

  // The window's list, saved at its exit, holds the handed song: nothing overwrote it.
  EXPECT_EQ(test::RunToEnd({TUNEVALE_GUI, "-s"}, Env(), 30s).exitCode, 0);
  EXPECT_EQ(window->Wait(30s), 0);
  const RunResult queue = RunCli({"queue"});
  EXPECT_NE(queue.stdoutText.find("finished"), std::string::npos) << queue.output;
  EXPECT_EQ(FilesIn("music", 2).size(), 1u);
}

TEST_F(QueueOwnerTest, ASecondCliWaitsAndTheWindowStaysOutWhileACliRunsTheQueue) {
  const auto songs = Catalogue();
  ASSERT_GE(songs.size(), 2u);
  ASSERT_TRUE(site_.SetFault(songs[0].first, "slow"));
  auto first = StartCli(
      {"download", "--to", dir_.Path("first"), "--id", songs[0].first, "--title", "First"});
  // Once its task downloads it holds the queue.
  ASSERT_TRUE(first->WaitForOutput("Downloading", 60s)) << first->Output();

  {
    // Told in a box as well, which stays until it is closed (here by the end of the session).
    ChildProcess window({TUNEVALE_GUI}, Env());
    EXPECT_TRUE(window.WaitForOutput("another Tunevale process holds the download queue", 30s))
        << window.Output();
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(window.Running());
    window.Signal(SIGTERM);
    EXPECT_EQ(window.Wait(30s), 0);
    EXPECT_EQ(window.Output().find("listening"), std::string::npos) << window.Output();
  }

  auto second = StartCli(
      {"download", "--to", dir_.Path("second"), "--id", songs[1].first, "--title", "Second"});
  EXPECT_TRUE(second->WaitForOutput("waiting until it has ended", 30s)) << second->Output();
  EXPECT_TRUE(first->Running()) << first->Output();
  EXPECT_TRUE(FilesIn("second", 1).empty()) << "the second ran beside the first";

  EXPECT_EQ(first->Wait(120s), 0) << first->Output();
  EXPECT_EQ(second->Wait(120s), 0) << second->Output();
  EXPECT_EQ(FilesIn("first", 1).size(), 1u);
  EXPECT_EQ(FilesIn("second", 1).size(), 1u);
  // The second took up the list the first saved: both tasks are in it.
  const RunResult queue = RunCli({"queue", "--json"});
  size_t finished = 0;
  for (size_t at = queue.stdoutText.find("\"finished\""); at != std::string::npos;
       at = queue.stdoutText.find("\"finished\"", at + 1)) {
    ++finished;
  }
  EXPECT_EQ(finished, 2u) << queue.output;
}

TEST_F(QueueOwnerTest, ALockFolderThatIsNotOursKeepsTheCliOffTheQueue) {
  std::filesystem::create_directories(dir_.Path("tmp"));
  std::filesystem::create_directories(dir_.Path("run"));
  std::filesystem::create_directory_symlink(
      dir_.Path("run"), dir_.Path("tmp/tunevale-" + std::to_string(::getuid())));
  auto env = Env();
  env["XDG_RUNTIME_DIR"] = "";
  env["TMPDIR"] = dir_.Path("tmp");
  const RunResult run = test::RunToEnd({TUNEVALE_CLI, "queue", "--run"}, env, 30s);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("cannot be locked safely"), std::string::npos) << run.output;
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path("run")));
}

}  // namespace
}  // namespace tunevale
