/*
 * Runs the built tunevale-cli as a child process and checks its stdout, its other output and its
 * exit code: --version, --help, argument mistakes, and the queue command that lists, removes and
 * clears tasks of the saved download list. CliQueueTest points HOME, XDG_RUNTIME_DIR,
 * XDG_DATA_HOME and TUNEVALE_COMMON_DATA_DIR into one temporary folder, so a test writes the list
 * with Save and then reads it back only through the program. Exit code 0 means success, 2 an
 * unusable command line, and 1 a request that cannot be done, such as a task index out of range or
 * a list that cannot be read.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "download/saved_list.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "util/text.h"

namespace tunevale {
namespace {

TEST(Cli, VersionPrintsTheVersionOfConstDat) {
  const test::RunResult result = test::RunToEnd({TUNEVALE_CLI, "--version"});
  EXPECT_EQ(result.exitCode, 0);
  // The whole of stdout is compared, newline included, so any extra printed line fails the test.
  EXPECT_EQ(result.stdoutText, "0.1.0.0\n");
}

TEST(Cli, HelpAndMistakes) {
  const test::RunResult help = test::RunToEnd({TUNEVALE_CLI, "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.stdoutText.find("--version"), std::string::npos);
  const test::RunResult wrong = test::RunToEnd({TUNEVALE_CLI, "--bogus"});
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_NE(wrong.output.find("unknown argument '--bogus'"), std::string::npos);
  // A run with no arguments at all counts as an argument mistake, exit code 2, like an unknown
  // flag.
  EXPECT_EQ(test::RunToEnd({TUNEVALE_CLI}).exitCode, 2);
}

// The CLI in a home of its own, with the per-user scope recorded.
class CliQueueTest : public testing::Test {
 protected:
  CliQueueTest() {
    // AllUsers=0 records the per-user scope, and with it the program finds its list under
    // data/tunevale, where Save writes it.
    test::WriteFile(dir_.Path("data/tunevale/UserFlag.ini"), "[Flag]\nAllUsers=0\n");
  }
  test::RunResult Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{TUNEVALE_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    // Every run gets the same environment, so runs within one test see each other's edits to the
    // saved list.
    return test::RunToEnd(argv, {{"HOME", dir_.Path("home")},
                                 {"XDG_RUNTIME_DIR", dir_.Path()},
                                 {"XDG_DATA_HOME", dir_.Path("data")},
                                 {"TUNEVALE_COMMON_DATA_DIR", dir_.Path("machine")}});
  }
  void Save(const std::vector<SavedTask>& tasks) {
    // Writes the list in the program's own format through SerializeSavedList, replacing any file
    // already there.
    test::WriteFile(dir_.Path("data/tunevale/downloadlist.sav"), SerializeSavedList(tasks));
  }
  test::TempDir dir_;
};

// The list as the program takes it up: a task writing another's download file dropped, a
// converting task converting only with its whole download, the reason of a failure kept.
TEST_F(CliQueueTest, ListsTheSavedTasks) {
  // Five bytes on disk for task d's download; task e points at a name beside it that does not
  // exist.
  test::WriteFile(dir_.Path("whole.mtd"), "12345");
  // Task c's download path differs from a's only in case and is dropped, so six tasks list as
  // five. Long=225 shows as 3:45 and the unreadable Long=x as 0:00; the converting task whose
  // download exists stays converting, the one whose file is missing shows as ready.
  Save({{"http://h/a",
         "/tmp/a.mtd",
         "",
         {"Title=Rock & Roll", "SavePath=/m/Rock & Roll.mp3", "Long=225"},
         KFinished,
         {true, 2, ""}},
        {"http://h/b", "/tmp/b.mtd", "", {"Title=Say \"hi\"\t\xE4", "Long=x"}, KReady, {}},
        {"http://h/c", "/TMP/A.MTD", "", {"Title=Same file"}, KReady, {}},
        {"http://h/d", dir_.Path("whole.mtd"), "", {"Title=Whole"}, KConverting, {}, "", 5},
        {"http://h/e", dir_.Path("whole.mtd.x"), "", {"Title=Cut"}, KConverting, {}, "", 5},
        {"http://h/f", "/tmp/f.mtd", "", {"Title=Failed"}, KFailed, {}, "http://h/f: 404"}});
  const test::RunResult text = Run({"queue"});
  EXPECT_EQ(text.exitCode, 0);
  // Rows are numbered after the drop, so Whole, task d, is row 2. Text mode prints the tab as '?'
  // and keeps the raw byte; a failed task shows as ready with its kept reason in parentheses.
  EXPECT_EQ(text.stdoutText,
            "0  finished      3:45  Rock & Roll  /m/Rock & Roll.mp3\n"
            "1  ready         0:00  Say \"hi\"?\xE4  \n"
            "2  converting    0:00  Whole  \n"
            "3  ready         0:00  Cut  \n"
            "4  ready         0:00  Failed    (last try failed: http://h/f: 404)\n");

  const test::RunResult json = Run({"queue", "--json"});
  EXPECT_EQ(json.exitCode, 0);
  // Python reads it back: valid JSON with the fields and values we wrote.
  test::WriteFile(dir_.Path("queue.json"), json.stdoutText);
  // ascii() makes the escapes visible: in the JSON the tab stays a tab, while the lone byte 0xE4
  // comes back as U+FFFD.
  const test::RunResult check = test::RunToEnd(
      {"python3", "-c",
       "import json, sys\n"
       "items = json.load(open(sys.argv[1]))\n"
       "print(len(items), items[0]['state'], items[0]['title'], items[0]['savePath'],"
       " items[0]['seconds'], items[0]['url'], items[1]['index'], ascii(items[1]['title']),"
       " items[2]['state'], items[4]['failReason'])\n",
       dir_.Path("queue.json")});
  // seconds is the number 225 and items[1]['index'] is 1, so the JSON uses the same numbering as
  // the text list.
  EXPECT_EQ(check.stdoutText,
            "5 finished Rock & Roll /m/Rock & Roll.mp3 225 http://h/a 1 'Say \"hi\"\\t\\ufffd' "
            "converting http://h/f: 404\n")
      << check.output;
}

TEST_F(CliQueueTest, EmptyOrMissingListAndBadArguments) {
  // With no list, JSON mode prints an empty array and text mode prints nothing to stdout, the
  // notice going only to the other output.
  EXPECT_EQ(Run({"queue", "--json"}).stdoutText, "[]\n");
  const test::RunResult text = Run({"queue"});
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_EQ(text.stdoutText, "");
  EXPECT_NE(text.output.find("No tasks in"), std::string::npos);
  // --xml is no known option, so it is an argument mistake, exit code 2.
  EXPECT_EQ(Run({"queue", "--xml"}).exitCode, 2);
}

// Finished tasks and single tasks leave the saved list; the rest stays as it was, in order.
TEST_F(CliQueueTest, ClearFinishedAndRemoveEditTheSavedList) {
  const std::string saved = dir_.Path("data/tunevale/downloadlist.sav");
  // Reads the list through the program, not the file, so the check also covers what the program
  // wrote back.
  const auto listed = [&] { return SplitLines(Run({"queue"}).stdoutText); };
  Save({{"http://h/a", "/t/a.mtd", "", {"Title=Done A"}, KFinished, {}},
        {"http://h/b", "/t/b.mtd", "", {"Title=Waiting B"}, KReady, {}},
        {"http://h/c", "/t/c.mtd", "", {"Title=Done C"}, KFinished, {}},
        {"http://h/d", "/t/d.mtd", "", {"Title=Failed D"}, KFailed, {}, "http://h/d: 404"},
        {"http://h/e", "/t/e.mtd", "", {"Title=Waiting E"}, KReady, {}}});

  // Removing index 1 shifts later tasks down; clearing then drops A and C, leaving D and E as rows
  // 0 and 1.
  const test::RunResult removed = Run({"queue", "--remove", "1"});
  EXPECT_EQ(removed.exitCode, 0) << removed.output;
  EXPECT_EQ(removed.stdoutText, "Removed task 1 ('Waiting B')\n");
  const test::RunResult cleared = Run({"queue", "--clear-finished"});
  EXPECT_EQ(cleared.exitCode, 0) << cleared.output;
  EXPECT_EQ(cleared.stdoutText, "Removed 2 finished tasks\n");
  EXPECT_EQ(listed(), (std::vector<std::string>{
                          "0  ready         0:00  Failed D    (last try failed: http://h/d: 404)",
                          "1  ready         0:00  Waiting E  "}));
  // Kept to prove that the failing calls below, and a clear with nothing to clear, leave the file
  // byte for byte as it was.
  const std::string before = test::ReadFile(saved);
  // Past the end, negative, not a number and empty all give exit code 1 and name the valid range
  // 0-1; only a missing value is an argument mistake.
  for (const char* index : {"2", "-1", "x", ""}) {
    const test::RunResult wrong = Run({"queue", "--remove", index});
    EXPECT_EQ(wrong.exitCode, 1) << index;
    EXPECT_NE(wrong.output.find(std::string("there is no task ") + index + "; the tasks are 0-1"),
              std::string::npos)
        << wrong.output;
  }
  EXPECT_EQ(Run({"queue", "--clear-finished"}).stdoutText, "Removed 0 finished tasks\n");
  EXPECT_EQ(test::ReadFile(saved), before);
  // --remove without its index, or together with --json, is an argument mistake, exit code 2.
  EXPECT_EQ(Run({"queue", "--remove"}).exitCode, 2);
  EXPECT_EQ(Run({"queue", "--remove", "0", "--json"}).exitCode, 2);

  // Nothing to edit: no list is made, and a list that cannot be read stays as it is.
  std::filesystem::remove(saved);
  // With no file, clearing succeeds and removing reports an empty queue; neither creates the file.
  EXPECT_EQ(Run({"queue", "--clear-finished"}).exitCode, 0);
  EXPECT_NE(Run({"queue", "--remove", "0"}).output.find("the queue is empty"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(saved));
  // Content that is no list makes listing, removing and clearing fail with code 1, and the file
  // stays as written.
  test::WriteFile(saved, "not a list at all");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"queue", "--clear-finished"},
        {"queue", "--remove", "0"},
        {"queue"}}) {
    const test::RunResult unreadable = Run(args);
    EXPECT_EQ(unreadable.exitCode, 1) << args.back();
    EXPECT_NE(unreadable.output.find("cannot be read"), std::string::npos) << unreadable.output;
  }
  EXPECT_EQ(test::ReadFile(saved), "not a list at all");
}

}  // namespace
}  // namespace tunevale
