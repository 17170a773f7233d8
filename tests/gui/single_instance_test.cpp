#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include "app/instance_protocol.h"
#include "gui/app/start_refusal.h"
#include "platform/local_socket.h"
#include "support/child_process.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "util/text.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::RunToEnd;

// Real processes of the program, isolated in a folder of their own.
class SingleInstanceTest : public testing::Test {
 protected:
  std::map<std::string, std::string> Env() const {
    return {{"HOME", dir_.Path("home")},
            {"XDG_RUNTIME_DIR", dir_.Path("run")},
            {"XDG_DATA_HOME", dir_.Path("data")},
            {"XDG_CONFIG_HOME", dir_.Path("config")},
            {"TUNEVALE_COMMON_DATA_DIR", dir_.Path("machine")},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"QT_LOGGING_RULES", "tunevale.instance.debug=true"}};
  }

  std::unique_ptr<ChildProcess> StartFirst(const std::string& program = TUNEVALE_GUI,
                                           std::vector<std::string> params = {}) {
    params.insert(params.begin(), program);
    auto first = std::make_unique<ChildProcess>(params, Env());
    EXPECT_TRUE(first->WaitForOutput("listening", 30s)) << first->Output();
    return first;
  }

  test::RunResult Start(const std::vector<std::string>& params,
                        const std::string& program = TUNEVALE_GUI) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), params.begin(), params.end());
    return RunToEnd(argv, Env(), 30s);
  }

  // The same program with other constants: a copy of the binary beside its own const.dat.
  std::string OtherProgram(const std::string& constDat) const {
    const std::string folder = dir_.Path("other/");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(TUNEVALE_GUI, folder + "tunevale",
                               std::filesystem::copy_options::overwrite_existing);
    test::WriteFile(folder + "const.dat", constDat);
    return folder + "tunevale";
  }

  void SetUp() override { std::filesystem::create_directories(dir_.Path("run")); }

  // A start that cannot go on says why on standard error and in a box, which stays until it
  // is closed (here by the end of the session); the exit code.
  std::optional<int> RefusedStart(const std::map<std::string, std::string>& env,
                                  const std::string& reason, std::vector<std::string> params = {}) {
    params.insert(params.begin(), TUNEVALE_GUI);
    ChildProcess start(params, env);
    EXPECT_TRUE(start.WaitForOutput(reason, 30s)) << start.Output();
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(start.Running()) << "no box";
    start.Signal(SIGTERM);
    const std::optional<int> code = start.Wait(30s);
    EXPECT_EQ(start.Output().find("listening"), std::string::npos) << start.Output();
    return code;
  }

  std::vector<std::string> RunFolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path("run"))) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // Sends a request as a second start would, without waiting for its answer.
  void Post(InstanceMessage message, int32_t wparam) {
    for (const std::string& name : RunFolderEntries()) {
      if (!name.ends_with(".sock")) continue;
      auto connection = ConnectLocalSocket(dir_.Path("run/" + name));
      ASSERT_TRUE(connection);
      ASSERT_TRUE(SendAll(connection->Get(), EncodeInstanceRequest({message, wparam, {}}), 5s));
      return;
    }
    FAIL() << "no socket in the runtime folder";
  }

  test::TempDir dir_;
};

TEST_F(SingleInstanceTest, SecondStartHandsOverItsFirstParameterAndEnds) {
  auto first = StartFirst();
  const std::string document = "/home/me/My Music/it's \"here\"; $(x).mp3";
  const test::RunResult second = Start({document, "-ignored"});
  EXPECT_EQ(second.exitCode, 0);
  const std::string expected = "copy data " + std::to_string(document.size()) +
                               " bytes: " + BytesToHex(document.data(), document.size());
  EXPECT_TRUE(first->WaitForOutput(expected, 10s)) << first->Output();
  EXPECT_TRUE(first->Running());

  // A switch as first parameter hands nothing over.
  EXPECT_EQ(Start({"--s", "later.mp3"}).exitCode, 0);
  EXPECT_EQ(Start({"s"}).exitCode, 0);
  EXPECT_TRUE(first->WaitForOutput("copy data 1 bytes: 73", 10s));
  EXPECT_TRUE(first->Running()) << "--s and a bare s must not stop the running instance";
  EXPECT_EQ(first->Output().find("later.mp3"), std::string::npos);
}

TEST_F(SingleInstanceTest, StopSwitchInEverySpellingEndsTheRunningInstance) {
  for (const char* spelling : {"-s", "-S", "/s", "/S"}) {
    auto first = StartFirst();
    const test::RunResult stop = Start({"x", spelling});
    EXPECT_EQ(stop.exitCode, 0) << spelling;
    EXPECT_EQ(first->Wait(20s), 0) << spelling;
  }
  // With nothing running a stop request just ends.
  EXPECT_EQ(Start({"-s"}).exitCode, 0);
}

TEST_F(SingleInstanceTest, ProgramsWithAnotherIdIgnoreEachOther) {
  auto theirs =
      StartFirst(OtherProgram("[const]\nApp.GUID={A1B1BECC-C893-4F33-AA3A-1F50D45B4139}\n"
                              "App.ID=99\nApp.Ver=9.9.9.9\n"));
  // Our start finds the role taken by a program that is not us: it talks to nobody and ends.
  EXPECT_EQ(Start({"-s"}).exitCode, 0);
  EXPECT_EQ(RefusedStart(Env(), "holds the download queue", {"handed.mp3"}), 0);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(theirs->Running());
  EXPECT_EQ(theirs->Output().find("copy data"), std::string::npos);
}

TEST_F(SingleInstanceTest, ProgramsWithOtherGuidsRunSideBySide) {
  auto theirs = StartFirst(OtherProgram("[const]\nApp.GUID={OTHER}\nApp.ID=99\n"));
  auto ours = StartFirst();
  EXPECT_TRUE(theirs->Running());
  EXPECT_TRUE(ours->Running());
  EXPECT_EQ(Start({"-s"}).exitCode, 0);
  EXPECT_EQ(ours->Wait(20s), 0);
  EXPECT_TRUE(theirs->Running());
}

TEST_F(SingleInstanceTest, AKilledInstanceDoesNotBlockTheNextStart) {
  auto first = StartFirst();
  first->Signal(SIGKILL);
  first->Wait(10s);
  auto next = StartFirst();
  EXPECT_TRUE(next->Running());
}

TEST_F(SingleInstanceTest, RestartReplacesTheRunningInstance) {
  auto first = StartFirst();
  ChildProcess restarted({TUNEVALE_GUI, "-r"}, Env());
  EXPECT_EQ(first->Wait(20s), 0);
  EXPECT_TRUE(restarted.WaitForOutput("listening", 30s)) << restarted.Output();
  EXPECT_EQ(Start({"-s"}).exitCode, 0);
  EXPECT_EQ(restarted.Wait(20s), 0);
}

TEST_F(SingleInstanceTest, EndOfSessionClosesWithExitCodeZero) {
  auto first = StartFirst(TUNEVALE_GUI, {"-autorun"});
  first->Signal(SIGTERM);
  EXPECT_EQ(first->Wait(20s), 0);
}

TEST_F(SingleInstanceTest, HelpAndVersionPrintAndTouchNoInstance) {
  const test::RunResult help = Start({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.stdoutText.find("Usage: tunevale"), std::string::npos) << help.output;
  EXPECT_NE(help.stdoutText.find("-autorun"), std::string::npos);
  const test::RunResult version = Start({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.stdoutText, "0.1.0.0\n") << version.output;
  // Neither took the lock nor listened.
  EXPECT_TRUE(RunFolderEntries().empty()) << testing::PrintToString(RunFolderEntries());

  // With an instance running they print just the same, and the instance hears nothing.
  auto first = StartFirst();
  EXPECT_EQ(Start({"-s", "--version"}).stdoutText, "0.1.0.0\n");
  EXPECT_EQ(Start({"/home/me/x.mp3", "--help"}).exitCode, 0);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(first->Running());
  EXPECT_EQ(first->Output().find("copy data"), std::string::npos) << first->Output();
}

TEST_F(SingleInstanceTest, ARestartForTheScopeKeepsTheCommandLine) {
  // A site that does not answer: each start that was given it says so on its output, which
  // the restarted copy shares with the first.
  const std::string site = "http://127.0.0.1:9/";
  const std::string notice = "the services of " + site + " cannot be used";
  auto first = StartFirst(TUNEVALE_GUI, {"--site", site, "-autorun"});
  EXPECT_NE(first->Output().find(notice), std::string::npos) << first->Output();
  Post(InstanceMessage::kAppRestart, 0);
  EXPECT_EQ(first->Wait(20s), 0);
  // The copy started and took over the instance, with the same site.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  std::string output;
  for (;;) {
    output = first->Output();
    size_t listening = 0;
    for (size_t at = output.find("listening"); at != std::string::npos;
         at = output.find("listening", at + 1)) {
      ++listening;
    }
    if (listening >= 2 || std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_NE(output.find(notice), output.rfind(notice)) << output;
  EXPECT_EQ(Start({"-s"}).exitCode, 0);
  EXPECT_TRUE(first->WaitForStreamsClosed(20s)) << "the restarted copy did not end";
}

TEST_F(SingleInstanceTest, ALockFolderThatIsNotOursStartsNothing) {
  // Without a runtime folder the lock goes in TMPDIR/tunevale-UID; here that is a link that
  // another user could have planted.
  std::filesystem::create_directories(dir_.Path("tmp"));
  std::filesystem::create_directory_symlink(dir_.Path("run"),
                                            dir_.Path("tmp/tunevale-" + std::to_string(getuid())));
  auto env = Env();
  env["XDG_RUNTIME_DIR"] = "";
  env["TMPDIR"] = dir_.Path("tmp");
  EXPECT_EQ(RefusedStart(env, "not started"), 1);
  EXPECT_TRUE(RunFolderEntries().empty());
}

// Only root that keeps the browser's sandbox is refused; either switch that drops the sandbox
// lets root start, and any other user starts as it is.
TEST(WebEngineRefusal, OnlyRootKeepingTheSandboxIsRefused) {
  const struct {
    bool root;
    std::optional<std::string> disableSandbox;
    std::string flags;
    bool refused;
  } cases[] = {
      {true, std::nullopt, "--disable-gpu", true},
      {true, "", "", true},
      {true, "1", "", false},
      {true, std::nullopt, "--disable-gpu --no-sandbox", false},
      {false, std::nullopt, "", false},
  };
  for (const auto& c : cases) {
    test::ScopedEnv disable("QTWEBENGINE_DISABLE_SANDBOX", c.disableSandbox);
    test::ScopedEnv flags("QTWEBENGINE_CHROMIUM_FLAGS", c.flags);
    const std::string refusal = WebEngineRefusal(c.root);
    EXPECT_EQ(!refusal.empty(), c.refused) << c.root << " " << c.flags;
    if (c.refused) {
      EXPECT_NE(refusal.find("QTWEBENGINE_DISABLE_SANDBOX=1"), std::string::npos);
    }
  }
}

// The real program as root: the box and the exit code.
TEST_F(SingleInstanceTest, RootWithTheBrowsersSandboxIsToldWhatToDoInstead) {
  if (::geteuid() != 0) GTEST_SKIP() << "the browser engine refuses only root";
  auto env = Env();
  env["QTWEBENGINE_DISABLE_SANDBOX"] = "";
  env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--disable-gpu";
  EXPECT_EQ(RefusedStart(env, "QTWEBENGINE_DISABLE_SANDBOX=1"), 1);
}

}  // namespace
}  // namespace tunevale
