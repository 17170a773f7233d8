/*
 * Tests starting other programs. OpenUrlInBrowser runs the command in BROWSER, or xdg-open from
 * PATH, with the URL as one argument. RunProgram starts a program, may wait up to a time-out, and
 * tells whether it started. ShellOpenFile hands a file to xdg-open from the file's own folder. The
 * programs started here are scripts that log each argument and their working folder, so each test
 * reads back exactly what was passed.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "util/text.h"

namespace tunevale {
namespace {

using test::ReadFile;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

// A stand-in program that writes each of its arguments on a line of its own into a file.
std::string MakeRecorder(const TempDir& dir, const std::string& name, const std::string& log) {
  const std::string path = dir.Path(name);
  // Each argument goes on a line of its own, and the last line, cwd=, is what WaitForFile waits
  // for as the sign the script has finished.
  WriteFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log +
                      "'; done\nprintf 'cwd=%s\\n' \"$PWD\" >> '" + log + "'\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

std::string WaitForFile(const std::string& path) {
  // Tries 500 times at 10 ms, about five seconds, then returns whatever is in the file.
  for (int i = 0; i < 500; ++i) {
    const std::string text = ReadFile(path);
    if (text.find("cwd=") != std::string::npos) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ReadFile(path);
}

TEST(OpenUrlInBrowser, PlacesTheUrlAsOneArgument) {
  struct Case {
    std::string browserArgs;  // after the program path
    std::string expectedPrefix;
  };
  // The URL holds quotes, a semicolon, command substitutions, both placeholders and a newline, and
  // it must arrive unchanged as one argument with the pwned file never made.
  const std::string url = "http://h/p?a=1&b='x\";rm -rf /tmp/nothing;$(touch pwned)`id`%1%s\nnext";
  const Case cases[] = {
      {" -url %1", "-url\n" + url + "\n"},
      {" --new-tab=%s", "--new-tab=" + url + "\n"},
      {"", url + "\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string log = dir.Path("args.log");
    const std::string browser = MakeRecorder(dir, "browser", log);
    // With %1 or %s the URL takes the place of the placeholder inside that argument, and without
    // one it is added as the last argument.
    ScopedEnv env("BROWSER", browser + c.browserArgs);
    ASSERT_TRUE(OpenUrlInBrowser(url));
    const std::string recorded = WaitForFile(log);
    EXPECT_TRUE(StartsWithText(recorded, c.expectedPrefix)) << recorded;
    EXPECT_FALSE(test::ReadFile(dir.Path("pwned")).size());
  }
}

TEST(OpenUrlInBrowser, RefusesWhatABrowserWouldTakeForAnOption) {
  TempDir dir;
  ScopedEnv env("BROWSER", MakeRecorder(dir, "browser", dir.Path("log")));
  // A URL beginning with a dash could be taken as a browser switch and is refused, and so is an
  // empty one.
  EXPECT_FALSE(OpenUrlInBrowser("--remote-debugging-port=9222"));
  EXPECT_FALSE(OpenUrlInBrowser(""));
}

TEST(OpenUrlInBrowser, FallsBackToXdgOpenAndFailsWithoutIt) {
  TempDir dir;
  const std::string log = dir.Path("args.log");
  MakeRecorder(dir, "xdg-open", log);
  // With BROWSER unset, xdg-open is looked up on PATH, and with a PATH that has no xdg-open the
  // call fails.
  ScopedEnv browser("BROWSER", std::nullopt);
  {
    ScopedEnv path("PATH", dir.Path());
    ASSERT_TRUE(OpenUrlInBrowser("http://example.invalid/x y"));
    EXPECT_TRUE(StartsWithText(WaitForFile(log), "http://example.invalid/x y\n"));
  }
  ScopedEnv emptyPath("PATH", dir.Path("nothing-here"));
  EXPECT_FALSE(OpenUrlInBrowser("http://example.invalid/"));
}

TEST(RunProgram, StartsWaitsAndReportsPrograms) {
  TempDir dir;
  EXPECT_TRUE(RunProgram({"sh", "-c", "echo done > '" + dir.Path("out") + "'"}, true, 10000));
  EXPECT_EQ(ReadFile(dir.Path("out")), "done\n");
  EXPECT_FALSE(RunProgram({dir.Path("no-such-program")}, true, 1000));
  // An empty command starts nothing and reports false.
  EXPECT_FALSE(RunProgram({}, false, 0));
  // A time-out still counts as started.
  const auto start = std::chrono::steady_clock::now();
  // Waiting 100 ms on a five-second sleep returns true long before the sleep ends, so the wait
  // gives up at its time-out.
  EXPECT_TRUE(RunProgram({"sleep", "5"}, true, 100));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST(ShellOpenFile, OpensTheFileInItsFolder) {
  TempDir dir;
  const std::string log = dir.Path("args.log");
  MakeRecorder(dir, "xdg-open", log);
  WriteFile(dir.Path("music/song; rm x.mp3"), "");
  ScopedEnv path("PATH", dir.Path());
  ASSERT_TRUE(ShellOpenFile(dir.Path("music/song; rm x.mp3")));
  const std::string recorded = WaitForFile(log);
  // The name with a semicolon and spaces reaches xdg-open as one argument, and the working folder
  // is the file's folder.
  EXPECT_EQ(recorded,
            dir.Path("music/song; rm x.mp3") + "\ncwd=" + dir.Path("music").substr(0) + "\n");
}

}  // namespace
}  // namespace tunevale
