/*
 * Tests the saved download list: a text with a [Global] section holding ItemCount and one section
 * per task, numbered from 0. SerializeSavedList writes that text, and ParseSavedList reads it
 * back, keeping what it can from damaged or foreign files. IsUnreadableSavedList decides whether a
 * file should be kept aside rather than overwritten, and SetAsideUnreadableFile renames such a
 * file. ResolveSavedTasks runs on the parsed tasks and settles which ones come back and in which
 * state. Several tests chain serialize, parse and resolve the same way a start reads the file.
 */
#include "download/saved_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "support/temp_dir.h"
#include "util/files.h"
#include "util/name_value_list.h"

namespace tunevale {
namespace {

SavedTask Task(const std::string& url, EDownloadState state, std::vector<std::string> comment) {
  return {url,   "/tmp/dl/" + url.substr(url.size() - 1) + ".mtd",
          "",    std::move(comment),
          state, {true, 2, ""}};
}

// Pins the exact bytes: CRLF line ends, a blank line after each section, keys in a fixed order,
// and the comment entry written inside double quotes.
TEST(SavedList, WritesTheKnownLayout) {
  const std::string text =
      SerializeSavedList({Task("http://h/a", KFinished, {"Title=Rock & Roll"})});
  EXPECT_EQ(text,
            "[Global]\r\nItemCount=1\r\n\r\n"
            "[0]\r\nURL=http://h/a\r\nFileName=/tmp/dl/a.mtd\r\nCaption=\r\n"
            "Comment=\"Title=Rock & Roll\"\r\nState=5\r\nINeedRedirect=1\r\nRedirectTheme=2\r\n"
            "RedirectURL=\r\n\r\n");
}

// The state is the only field that changes on a round trip. A finished task stays finished, while
// a downloading or a failed one comes back ready. Quotes inside a comment entry, several entries
// and non-ASCII text all survive unchanged.
TEST(SavedList, RoundTripKeepsFinishedAndMakesTheRestReady) {
  const std::vector<SavedTask> tasks = {
      Task("http://h/1", KFinished, {"Title=Say \"hi\"", "Long=225"}),
      Task("http://h/2", KDownloading, {"Artist=Zoë & Zeno"}),
      Task("http://h/3", KFailed, {}),
  };
  const std::vector<SavedTask> loaded = ParseSavedList(SerializeSavedList(tasks));
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded[0].state, KFinished);
  EXPECT_EQ(loaded[1].state, KReady);
  EXPECT_EQ(loaded[2].state, KReady);
  for (size_t i = 0; i < tasks.size(); ++i) {
    EXPECT_EQ(loaded[i].url, tasks[i].url);
    EXPECT_EQ(loaded[i].fileName, tasks[i].fileName);
    EXPECT_EQ(loaded[i].comment, tasks[i].comment);
    EXPECT_EQ(loaded[i].redirect, tasks[i].redirect);
  }
}

// Older readers know no pausing: a paused task must read to them as one to run.
TEST(SavedList, APausedTaskIsStoredAsReadyWithAKeyOfItsOwn) {
  SavedTask paused = Task("http://h/p", KReady, {});
  paused.paused = true;
  const std::string text = SerializeSavedList({paused, Task("http://h/r", KReady, {})});
  // State=1 is the same value a ready task gets, and the Paused key comes after RedirectURL, so a
  // reader that ignores it still runs the task.
  EXPECT_NE(text.find("State=1\r\nINeedRedirect=1\r\nRedirectTheme=2\r\nRedirectURL=\r\n"
                      "Paused=1\r\n"),
            std::string::npos);
  const std::vector<SavedTask> loaded = ParseSavedList(text);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].state, KReady);
  EXPECT_TRUE(loaded[0].paused);
  EXPECT_FALSE(loaded[1].paused);

  // Only a ready task can be paused; a key on a finished one is passed over.
  const std::vector<SavedTask> finished =
      ParseSavedList("[Global]\nItemCount=1\n[0]\nURL=http://h/f\nState=5\nPaused=1\n");
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].state, KFinished);
  EXPECT_FALSE(finished[0].paused);
}

// Section and key names match regardless of case, and values lose their surrounding spaces.
// Sections are taken by index from 0 to ItemCount-1, not in file order. "[2]" lies beyond the
// count and is ignored, and "[03]" is not taken as an index at all.
TEST(SavedList, ReadsOnlyWhatItemCountCoversInIndexOrder) {
  const std::string text =
      "[global]\nitemcount=2\n"
      "[1]\nURL=http://h/second\n"
      "[0]\nurl=  http://h/first  \nState=5\nRedirectTheme=x\n"
      "[2]\nURL=http://h/left-over\n"
      "[03]\nURL=http://h/not-an-index\n";
  const std::vector<SavedTask> loaded = ParseSavedList(text);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].url, "http://h/first");
  EXPECT_EQ(loaded[0].state, KFinished);
  // RedirectTheme=x is not a number, so the value falls back to 1 rather than keeping the 2 that
  // the writer uses.
  EXPECT_EQ(loaded[0].redirect.RedirectTheme, 1);
  EXPECT_EQ(loaded[1].url, "http://h/second");
}

// Empty text gives no tasks, and neither does a huge count with no sections behind it.
TEST(SavedList, DamagedFilesLoadWhatIsValid) {
  EXPECT_TRUE(ParseSavedList("").empty());
  EXPECT_TRUE(ParseSavedList("[Global]\nItemCount=2000000000\n").empty());
  // Truncated in the middle of a section, and a section with no values.
  const std::vector<SavedTask> truncated = ParseSavedList(
      "[Global]\nItemCount=3\n[0]\nURL=http://h/a\nFileName=/x\n[1]\n[2]\nURL=http://h/c\nComm");
  // Section [1] has no values and is skipped, and the half-written "Comm" line is dropped. That
  // leaves [0] and [2], so the task from [2] lands at position 1.
  ASSERT_EQ(truncated.size(), 2u);
  EXPECT_EQ(truncated[1].url, "http://h/c");

  // A fixed seed makes the megabyte of random bytes the same on every run, so a failure can be
  // repeated.
  std::mt19937 random(3);
  std::string junk(1 << 20, '\0');
  for (char& c : junk) c = static_cast<char>(random());
  EXPECT_TRUE(ParseSavedList(junk).empty());

  const std::string longValue(5000, 'x');
  const auto cut = ParseSavedList("[Global]\nItemCount=1\n[0]\nURL=http://h/" + longValue + "\n");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].url.size(), 2047u);
}

// What other editors and older saves do to the file: none of it may lose a task.
TEST(SavedList, ReadsAByteOrderMarkAnyLineEndsAndACountBeyondTheIntegers) {
  // The sections mix CR-only, CRLF and LF line ends, and all three must split into lines.
  const std::string sections = "[0]\rURL=http://h/a\r[1]\r\nURL=http://h/b\n[2]\nURL=http://h/c\n";
  const struct {
    std::string text;
    size_t tasks;
  } cases[] = {
      {"\xEF\xBB\xBF[Global]\r\nItemCount=3\r\n" + sections, 3},
      {"[Global]\rItemCount=99999999999999999999\r" + sections, 3},
      {"[Global]\nItemCount=2\n" + sections, 2},
      {"[Global]\nItemCount=-5\n" + sections, 3},
      {sections, 3},  // no count at all
  };
  // Whatever the count says, none of these texts may be judged unreadable. A missing count, a
  // negative one, or one past the integer range reads every section there is; only a valid count
  // of 2 limits the tasks.
  for (const auto& c : cases) {
    const auto tasks = ParseSavedList(c.text);
    EXPECT_EQ(tasks.size(), c.tasks) << c.text;
    EXPECT_FALSE(IsUnreadableSavedList(c.text));
  }
  // Empty or blank text counts as readable, as does a count of 0 with a stray section after it. A
  // count the sections cannot fill, such as 2 with one section that has no URL, is unreadable, and
  // so is text that is not a list at all.
  const struct {
    std::string text;
    bool unreadable;
  } verdicts[] = {
      {"", false},
      {" \r\n", false},
      {"[Global]\r\nItemCount=0\r\n", false},
      {"\xEF\xBB\xBF[Global]\r\nItemCount=0\r\n[0]\r\nURL=http://h/left-over\r\n", false},
      {"[Global]\r\nItemCount=2\r\n[0]\r\nFileName=/x\r\n", true},
      {"\x01\x02 not a list at all", true},
  };
  for (const auto& v : verdicts) EXPECT_EQ(IsUnreadableSavedList(v.text), v.unreadable) << v.text;
}

// The first file set aside gets the suffix ".unreadable" and a later one ".unreadable.2", so the
// earlier copy is kept. The original path is gone afterwards, and a missing file gives
// std::nullopt.
TEST(SavedList, AnUnreadableListIsSetAsideWithoutReplacingAnother) {
  test::TempDir dir;
  const std::string path = dir.Path("downloadlist.sav");
  test::WriteFile(path, "first");
  EXPECT_EQ(SetAsideUnreadableFile(path), path + ".unreadable");
  test::WriteFile(path, "second");
  EXPECT_EQ(SetAsideUnreadableFile(path), path + ".unreadable.2");
  EXPECT_EQ(test::ReadFile(path + ".unreadable"), "first");
  EXPECT_EQ(test::ReadFile(path + ".unreadable.2"), "second");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(SetAsideUnreadableFile(dir.Path("missing.sav")), std::nullopt);
}

// A converting task is saved with its state and the size of its download, which only this
// program reads; to any other reader it is a task to run again. Taken up, it converts again
// only from a download that is there whole.
TEST(SavedList, AConvertingTaskComesBackConvertingOnlyWithItsWholeDownload) {
  // Three converting tasks share a stream size of 5 and differ only in what lies on disk: 5 bytes,
  // 3 bytes, or no file at all.
  test::TempDir dir;
  SavedTask whole = Task("http://h/w", KConverting, {"Title=Whole"});
  whole.fileName = dir.Path("w.mtd");
  whole.streamSize = 5;
  test::WriteFile(whole.fileName, "12345");
  SavedTask cut = whole;
  cut.url = "http://h/c";
  cut.fileName = dir.Path("c.mtd");
  test::WriteFile(cut.fileName, "123");
  SavedTask gone = whole;
  gone.url = "http://h/g";
  gone.fileName = dir.Path("g.mtd");
  SavedTask failed = Task("http://h/f", KFailed, {});
  failed.failReason = "http://h/f: 404";

  // FileSize comes after RedirectURL and is written only for the converting tasks. Their State=8
  // is a value that readers which ignore FileSize do not know.
  const std::string text = SerializeSavedList({whole, cut, gone, failed});
  EXPECT_NE(
      text.find("State=8\r\nINeedRedirect=1\r\nRedirectTheme=2\r\nRedirectURL=\r\nFileSize=5\r\n"),
      std::string::npos)
      << text;
  const std::vector<SavedTask> parsed = ParseSavedList(text);
  ASSERT_EQ(parsed.size(), 4u);
  EXPECT_EQ(parsed[0].state, KConverting);
  EXPECT_EQ(parsed[0].streamSize, 5u);
  // The failed task comes back ready, but its fail reason is kept.
  EXPECT_EQ(parsed[3].state, KReady);
  EXPECT_EQ(parsed[3].failReason, "http://h/f: 404");

  // Only the task whose file is as long as its stream size stays converting. The other two must
  // download again.
  const std::vector<SavedTask> taken = ResolveSavedTasks(parsed);
  ASSERT_EQ(taken.size(), 4u);
  EXPECT_EQ(taken[0].state, KConverting);
  EXPECT_EQ(taken[1].state, KReady);  // cut short
  EXPECT_EQ(taken[2].state, KReady);  // gone
}

// A task as this program and the one before it saved it: its address holds the keyword of the
// search that found the song.
SavedTask SongTask(const std::string& title, const std::string& keyword, const std::string& id,
                   const std::string& format, EDownloadState state, const std::string& file) {
  // Every comment carries Title and ConvertType. With a video id, Id and SC_Key are put in front,
  // in the order the previous version used.
  std::vector<std::string> comment{"Title=" + title, "ConvertType=" + format};
  if (!id.empty()) comment.insert(comment.begin(), {"Id=" + id, "SC_Key=" + keyword});
  // The keyword and the id appear in the address too, so with an empty id the address is what
  // tells two tasks apart.
  return {"http://s/client/download.php?SC_KEY=" + keyword + "&ID=" + id + "&TITLE=t&LONG=1",
          "/tmp/dl/" + file,
          "",
          std::move(comment),
          state,
          {true, 2, ""}};
}

// Joins the kept titles in order, so a case's result reads as a short string such as "BC".
std::string Titles(const std::vector<SavedTask>& tasks) {
  std::string titles;
  for (const SavedTask& task : tasks) titles += NameValueList(task.comment).Value("Title");
  return titles;
}

// Taken up as if queued one after the other: one task per song (its video id and format,
// whatever the keyword), and one per download file.
TEST(SavedList, ResolvingKeepsOneTaskPerSongAndPerFile) {
  struct Case {
    const char* what;
    std::vector<SavedTask> tasks;
    std::string kept;
  };
  // In "BC", the finished A gives way to B, which has the same id and format, and B takes A's
  // place ahead of C. A finished task that comes later is dropped instead. File names clash
  // regardless of case, as "A.MTD" does with "a.mtd". B cannot take A's place in the case kept as
  // "AC" because c.mtd already belongs to C.
  const Case cases[] = {
      {"one song found by two searches",
       {SongTask("A", "summer", "x", "mp3", KReady, "a.mtd"),
        SongTask("B", "waves", "x", "mp3", KReady, "b.mtd")},
       "A"},
      {"a finished task gives way, the later one taking its place",
       {SongTask("A", "summer", "x", "mp3", KFinished, "a.mtd"),
        SongTask("C", "other", "y", "mp3", KReady, "c.mtd"),
        SongTask("B", "waves", "x", "mp3", KReady, "b.mtd")},
       "BC"},
      {"a later finished task is dropped",
       {SongTask("A", "summer", "x", "mp3", KConverting, "a.mtd"),
        SongTask("B", "summer", "x", "mp3", KFinished, "b.mtd")},
       "A"},
      {"another format is another task",
       {SongTask("A", "summer", "x", "mp3", KReady, "a.mtd"),
        SongTask("B", "summer", "x", "aac", KReady, "b.mtd")},
       "AB"},
      {"another song writing the same file",
       {SongTask("A", "summer", "x", "mp3", KReady, "a.mtd"),
        SongTask("B", "summer", "y", "mp3", KFinished, "A.MTD")},
       "A"},
      {"the file of a task that gives way is free",
       {SongTask("A", "summer", "x", "mp3", KFinished, "a.mtd"),
        SongTask("B", "waves", "x", "mp3", KReady, "a.mtd")},
       "B"},
      {"a task whose file another song's has does not take a place",
       {SongTask("A", "summer", "x", "mp3", KFinished, "a.mtd"),
        SongTask("C", "other", "y", "mp3", KReady, "c.mtd"),
        SongTask("B", "waves", "x", "mp3", KReady, "c.mtd")},
       "AC"},
      {"without a video id, one address is one task",
       {SongTask("A", "summer", "", "mp3", KReady, "a.mtd"),
        SongTask("B", "summer", "", "aac", KReady, "b.mtd"),
        SongTask("C", "waves", "", "mp3", KReady, "c.mtd")},
       "AC"},
  };
  // The tasks go through the text first, so the comment entries are read back just as a start
  // reads them.
  for (const Case& c : cases) {
    // Through the file, as a start reads it.
    EXPECT_EQ(Titles(ResolveSavedTasks(ParseSavedList(SerializeSavedList(c.tasks)))), c.kept)
        << c.what;
  }
}

// The list as the previous version wrote it: the same song queued from two searches, both
// waiting, runs once.
TEST(SavedList, AListOfThePreviousVersionTakesUpOneTaskPerSong) {
  // The same song, id x1, was queued from the searches "summer" and "waves", with both tasks
  // waiting.
  const std::string text =
      "[Global]\r\nItemCount=2\r\n\r\n"
      "[0]\r\nURL=http://s/client/download.php?SC_KEY=summer&ID=x1&TITLE=Summer+Waves&LONG=200\r\n"
      "FileName=/tmp/dl/Summer Waves.mp3.mtd\r\nCaption=\r\n"
      "Comment=Action=2,Id=x1,SC_Key=summer,\"Title=Summer Waves\",Long=200,"
      "\"SavePath=/m/Summer Waves.mp3\",Page=1,ConvertType=mp3,PId=0\r\n"
      "State=1\r\nINeedRedirect=1\r\nRedirectTheme=2\r\nRedirectURL=\r\n\r\n"
      "[1]\r\nURL=http://s/client/download.php?SC_KEY=waves&ID=x1&TITLE=Summer+Waves&LONG=200\r\n"
      "FileName=/tmp/dl/(1)Summer Waves.mp3.mtd\r\nCaption=\r\n"
      "Comment=Action=2,Id=x1,SC_Key=waves,\"Title=Summer Waves\",Long=200,"
      "\"SavePath=/m/(1)Summer Waves.mp3\",Page=1,ConvertType=mp3,PId=0\r\n"
      "State=1\r\nINeedRedirect=1\r\nRedirectTheme=2\r\nRedirectURL=\r\n\r\n";
  const std::vector<SavedTask> taken = ResolveSavedTasks(ParseSavedList(text));
  ASSERT_EQ(taken.size(), 1u);
  // The first task is kept with its own file, and the "(1)" copy is dropped.
  EXPECT_EQ(taken[0].fileName, "/tmp/dl/Summer Waves.mp3.mtd");
}

}  // namespace
}  // namespace tunevale
