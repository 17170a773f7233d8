#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/file_lock.h"
#include "support/cli_site_test.h"
#include "util/text.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Without a site of its own the command line starts the user's yt-dlp service, a
// tunevale-site beside it. Its yt-dlp is Debian's, reaching the stand-in site through the
// test's extractor plugin.
class CliOwnServiceTest : public test::CliSiteTest {
 protected:
  CliOwnServiceTest() {
    test::WriteFile(dir_.Path("machine/tunevale/Setting.dat"),
                    "[setting]\r\nYtDlpProgram=/usr/bin/yt-dlp\r\nYtDlpSearch=tvsitesearch\r\n"
                    "YtDlpExtractors=tunevalesite,tunevalesite:search\r\n");
  }

  std::map<std::string, std::string> OwnEnv() const {
    auto env = Env();
    env["TUNEVALE_SITE"] = "";
    env["PYTHONPATH"] = TUNEVALE_YTDLP_PLUGIN_DIR;
    env["TUNEVALE_STANDIN_SITE"] = site_.Base();
    return env;
  }
  test::RunResult Search(const std::string& program = TUNEVALE_CLI) {
    return test::RunToEnd({program, "search", "love"}, OwnEnv(), 120s);
  }
  // The service's file in the runtime folder whose name ends so.
  std::string ServiceFile(const std::string& ending) const {
    for (const auto& entry : fs::directory_iterator(dir_.Path())) {
      if (entry.path().string().ends_with(ending)) return entry.path().string();
    }
    return dir_.Path("no-service" + ending);
  }
  struct Address {
    std::string base;
    int pid = 0;
  };
  Address ServiceAddress() const {
    const std::vector<std::string> lines = SplitLines(test::ReadFile(ServiceFile(".service")));
    if (lines.size() < 2) return {};
    return {lines[0], ParseDecimalInt(lines[1]).value_or(0)};
  }
  static bool Runs(int pid) {
    // One nobody has reaped yet has ended too.
    const std::string stat = test::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    return !stat.empty() && stat.find(") Z ") == std::string::npos;
  }
  static bool EndsWithin(int pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Runs(pid) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
    }
    return !Runs(pid);
  }
  static void ExpectFoundLove(const test::RunResult& search) {
    EXPECT_EQ(search.exitCode, 0) << search.output;
    EXPECT_NE(search.stdoutText.find("Love"), std::string::npos) << search.output;
  }
};

// Started by the first program, joined by the next while one uses it, replaced when killed,
// and ended by itself once the last program has gone. Here the test's own shared lock stands
// for a window that stays open between the searches.
TEST_F(CliOwnServiceTest, TheServiceIsSharedAndEndsWithTheLastProgram) {
  ExpectFoundLove(Search());
  const Address first = ServiceAddress();
  ASSERT_TRUE(first.base.starts_with("http://127.0.0.1:")) << first.base;
  ASSERT_GT(first.pid, 0);
  EXPECT_TRUE(EndsWithin(first.pid, 5s));
  // The token is for this user only; the folder is the runtime folder, open to us alone.
  EXPECT_EQ(fs::status(ServiceFile(".service")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  FileLock window = FileLock::Take(ServiceFile(".service-users"), FileLock::Kind::kShared, 0s);
  ASSERT_TRUE(window.Held()) << window.Error();
  ExpectFoundLove(Search());
  const Address started = ServiceAddress();
  EXPECT_NE(started.base, first.base);
  std::this_thread::sleep_for(2s);  // the service has looked for its users since
  ExpectFoundLove(Search());
  const Address joined = ServiceAddress();
  EXPECT_EQ(joined.base, started.base);
  EXPECT_EQ(joined.pid, started.pid);
  ASSERT_TRUE(Runs(joined.pid));

  ASSERT_EQ(::kill(joined.pid, SIGKILL), 0);
  ASSERT_TRUE(EndsWithin(joined.pid, 5s));
  ExpectFoundLove(Search());
  const Address replaced = ServiceAddress();
  EXPECT_NE(replaced.pid, joined.pid);
  EXPECT_NE(replaced.base, joined.base);
  EXPECT_TRUE(Runs(replaced.pid));

  window = FileLock();
  EXPECT_TRUE(EndsWithin(replaced.pid, 5s));
}

// A service that cannot be started leaves the program without a search service, and the
// search says why.
TEST_F(CliOwnServiceTest, AServiceThatCannotStartIsTheSearchFailure) {
  const fs::path program = dir_.Path("program/bin/tunevale-cli");
  fs::create_directories(program.parent_path());
  fs::copy_file(TUNEVALE_CLI, program);
  const test::RunResult missing = Search(program.string());
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(
      missing.output.find("the search for 'love' failed: The search service could not be "
                          "started: " +
                          dir_.Path("program/bin/tunevale-site") + ": No such file or directory"),
      std::string::npos)
      << missing.output;

  test::WriteFile(dir_.Path("machine/tunevale/Setting.dat"),
                  "[setting]\r\nYtDlpSearch=two words\r\n");
  const test::RunResult refused = Search();
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find("ended at its start: tunevale-site: cannot use --search-prefix "
                                "two words"),
            std::string::npos)
      << refused.output;
}

}  // namespace
}  // namespace tunevale
