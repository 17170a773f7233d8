#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "download/saved_list.h"
#include "support/child_process.h"
#include "support/cli_site_test.h"
#include "support/conversion_rig.h"
#include "support/media_tools.h"
#include "support/site_process.h"
#include "support/temp_dir.h"
#include "util/text.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;

// The command-line program against a stand-in site: search, download, convert and tag,
// checked with ffprobe and mutagen.
using CliDownloadTest = test::CliSiteTest;

TEST_F(CliDownloadTest, SongsBecomeTaggedFilesInBothFormats) {
  // A title beyond Latin-1 from the catalogue, given by id; the other songs found by search.
  std::pair<std::string, std::string> wide;
  for (const auto& song : Catalogue()) {
    if (song.second.find("\xE5\xA4\x9C") != std::string::npos ||
        song.second.find("\xCE\xA9") != std::string::npos ||
        song.second.find("\xF0\x9F") != std::string::npos) {
      wide = song;
    }
  }
  ASSERT_FALSE(wide.first.empty());
  // Other songs for the second format: the queue refuses a song it holds already.
  for (const auto& [format, first] : {std::pair<std::string, int>{"mp3", 0}, {"aac", 1}}) {
    const std::string folder = dir_.Path("music-" + format);
    const std::string title = wide.second + (format == "aac" ? " (AAC)" : "");
    const test::RunResult result = Run({"download",
                                        "--format",
                                        format,
                                        "--to",
                                        folder,
                                        "--jobs",
                                        "2",
                                        "--convert-jobs",
                                        format == "mp3" ? "1" : "0",
                                        "--artist",
                                        "Αθηνά & Co",
                                        "--album",
                                        "東京の夜",
                                        "--search",
                                        "love",
                                        "--entry",
                                        std::to_string(first),
                                        "--search",
                                        "love",
                                        "--entry",
                                        std::to_string(first + 2),
                                        "--id",
                                        wide.first,
                                        "--title",
                                        title,
                                        "--seconds",
                                        "2"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> files = SplitLines(result.stdoutText);
    ASSERT_EQ(files.size(), 3u) << result.output;
    for (const std::string& file : files) {
      EXPECT_TRUE(StartsWithText(file, folder + "/")) << file;
      const auto audio = test::ProbeAudio(file);
      ASSERT_TRUE(audio) << file;
      EXPECT_EQ(audio->codec, format) << file;
      EXPECT_EQ(audio->sampleRate, 44100);
      EXPECT_EQ(audio->channels, 2);
      EXPECT_NEAR(audio->bitRate, 64000, 12000) << file;
      const auto tag = test::ReadId3(file);
      ASSERT_TRUE(tag) << file;
      EXPECT_EQ(tag->frames.at("TPE1").text, "Αθηνά & Co");
      EXPECT_EQ(tag->frames.at("TALB").text, "東京の夜");
    }
    // Files come in the order their conversions end.
    const std::string limited = folder + "/Αθηνά & Co-" + title + "." + format;
    ASSERT_NE(std::find(files.begin(), files.end(), limited), files.end()) << result.stdoutText;
    EXPECT_EQ(test::ReadId3(limited)->frames.at("TIT2").text, title);
    EXPECT_LE(test::ProbeAudio(limited)->seconds, 2.0);
  }
  // Every task is in the saved queue, finished.
  const test::RunResult queue = Run({"queue", "--json"});
  EXPECT_EQ(std::count(queue.stdoutText.begin(), queue.stdoutText.end(), '{'), 6);
  EXPECT_EQ(queue.stdoutText.find("\"ready\""), std::string::npos);
}

TEST_F(CliDownloadTest, AFailedSongFailsTheRunButNotTheOthers) {
  const auto songs = Catalogue();
  ASSERT_TRUE(site_.SetFault(songs[1].first, "404"));
  const test::RunResult result =
      Run({"download", "--to", dir_.Path("music"), "--id", songs[0].first, "--title", "first",
           "--id", songs[1].first, "--title", "second"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.stdoutText, dir_.Path("music") + "/first.mp3\n");
  EXPECT_NE(result.output.find("second: Failed"), std::string::npos) << result.output;
  EXPECT_EQ(Run({"download", "--to", dir_.Path("music")}).exitCode, 2);
  EXPECT_EQ(Run({"download", "--title", "no id"}).exitCode, 2);
  for (const char* convertJobs : {"-1", "two", ""}) {
    EXPECT_EQ(
        Run({"download", "--convert-jobs", convertJobs, "--id", songs[0].first, "--title", "again"})
            .exitCode,
        2)
        << convertJobs;
  }
}

// The conversion libraries come with a module of their own: a program without it, or with a
// file there that is no module, still downloads, and the task fails with the reason.
TEST_F(CliDownloadTest, WithoutItsMediaModuleATaskFailsWithTheReason) {
  namespace fs = std::filesystem;
  const auto songs = Catalogue();
  const fs::path program = dir_.Path("program/bin/tunevale-cli");
  fs::create_directories(program.parent_path());
  fs::copy_file(TUNEVALE_CLI, program);
  const fs::path module = test::MediaModuleOfCopy(program.parent_path());
  const struct {
    const char* content;  // none: no module at all
    const char* reason;
  } modules[] = {{nullptr, "cannot open shared object file"}, {"not a library", "file too short"}};
  for (size_t i = 0; i < std::size(modules); ++i) {
    if (modules[i].content) test::WriteFile(module.string(), modules[i].content);
    const std::string title = "song" + std::to_string(i);
    const test::RunResult run =
        test::RunToEnd({program.string(), "download", "--to", dir_.Path("music"), "--id",
                        songs[i].first, "--title", title},
                       Env(), 120s);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(title + ": Failed (Cannot convert: " + module.string()),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(modules[i].reason), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir_.Path("music/" + title + ".mp3")));
  }
}

// A task is its song and format: one video under two titles is refused the second time,
// another format of it is another file, and every task is finished only once its file is made.
TEST_F(CliDownloadTest, OneTaskPerSongAndFormat) {
  const auto songs = Catalogue();
  const std::string music = dir_.Path("music");
  const test::RunResult twice =
      Run({"download", "--to", music, "--jobs", "3", "--id", songs[0].first, "--title", "One",
           "--id", songs[0].first, "--title", "Two"});
  EXPECT_EQ(twice.exitCode, 1);
  EXPECT_EQ(twice.stdoutText, music + "/One.mp3\n") << twice.output;
  EXPECT_NE(
      twice.output.find("'Two' was not queued: task 0 ('One') for the same song is not finished"),
      std::string::npos)
      << twice.output;
  ASSERT_TRUE(test::ProbeAudio(music + "/One.mp3"));
  EXPECT_EQ(test::ReadId3(music + "/One.mp3")->frames.at("TIT2").text, "One");
  // The step between the download and the file shows.
  EXPECT_NE(twice.output.find("One: Converting"), std::string::npos) << twice.output;

  // Another format of the song is a task of its own, beside the finished one.
  const test::RunResult aac =
      Run({"download", "--format", "aac", "--to", music, "--id", songs[0].first, "--title", "One"});
  ASSERT_EQ(aac.exitCode, 0) << aac.output;
  EXPECT_EQ(test::ProbeAudio(music + "/One.aac")->codec, "aac");

  // A second task for a song whose first one still waits for a slot, or runs, is refused, by
  // name.
  const test::RunResult waiting = Run(
      {"download", "--to", music,          "--jobs",  "1",     "--id", songs[1].first, "--title",
       "First",    "--id", songs[2].first, "--title", "Waits", "--id", songs[2].first, "--title",
       "Waits",    "--id", songs[1].first, "--title", "First"});
  EXPECT_EQ(waiting.exitCode, 1);
  EXPECT_NE(waiting.output.find("'Waits' was not queued: task 3 ('Waits') for the same song has "
                                "not started yet"),
            std::string::npos)
      << waiting.output;
  EXPECT_NE(waiting.output.find("'First' was not queued: task 2 ('First') for the same song is "
                                "not finished yet"),
            std::string::npos)
      << waiting.output;
  EXPECT_TRUE(test::ProbeAudio(music + "/Waits.mp3"));
  EXPECT_EQ(test::FolderEntries(music),
            (std::vector<std::string>{"First.mp3", "One.aac", "One.mp3", "Waits.mp3"}));
  const test::RunResult queue = Run({"queue"});
  EXPECT_EQ(SplitLines(queue.stdoutText),
            (std::vector<std::string>{"0  finished      0:00  One  " + music + "/One.mp3",
                                      "1  finished      0:00  One  " + music + "/One.aac",
                                      "2  finished      0:00  First  " + music + "/First.mp3",
                                      "3  finished      0:00  Waits  " + music + "/Waits.mp3"}));
}

// The song that two searches find is one task, whichever keyword found it; once its file is
// deleted, downloading it again makes the same file, and its task keeps its place.
TEST_F(CliDownloadTest, ASongFoundByTwoSearchesIsMadeOnceAndAgainInItsPlace) {
  const auto firstEntry = [this](const char* keyword) {
    const test::RunResult search = Run({"search", keyword});
    std::istringstream line(SplitLines(search.stdoutText).at(0));
    std::string entry, id, length, title;
    line >> entry >> id >> length >> std::ws;
    std::getline(line, title);
    return std::pair{id, title};
  };
  const auto [id, title] = firstEntry("summer");
  ASSERT_EQ(firstEntry("waves").first, id) << "the catalogue has changed";
  const auto songs = Catalogue();
  const std::string music = dir_.Path("music");
  const std::string file = music + "/" + title + ".mp3";

  const test::RunResult both =
      Run({"download", "--to", music, "--search", "summer", "--entry", "0", "--search", "waves",
           "--entry", "0", "--id", songs[0].first, "--title", "Other"});
  EXPECT_EQ(both.exitCode, 1);
  std::vector<std::string> made = SplitLines(both.stdoutText);
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{music + "/Other.mp3", file})) << both.output;
  EXPECT_NE(both.output.find("'" + title + "' was not queued: task 0 ('" + title +
                             "') for the same song"),
            std::string::npos)
      << both.output;
  EXPECT_EQ(test::FolderEntries(music), (std::vector<std::string>{"Other.mp3", title + ".mp3"}));

  std::filesystem::remove(file);
  const test::RunResult again =
      Run({"download", "--to", music, "--search", "waves", "--entry", "0"});
  EXPECT_EQ(again.exitCode, 0) << again.output;
  EXPECT_EQ(again.stdoutText, file + "\n");
  EXPECT_TRUE(test::ProbeAudio(file));
  EXPECT_EQ(test::FolderEntries(music), (std::vector<std::string>{"Other.mp3", title + ".mp3"}));
  const test::RunResult queue = Run({"queue"});
  ASSERT_EQ(SplitLines(queue.stdoutText).size(), 2u) << queue.output;
  EXPECT_TRUE(SplitLines(queue.stdoutText)[0].ends_with("  " + title + "  " + file))
      << queue.stdoutText;
  EXPECT_TRUE(SplitLines(queue.stdoutText)[1].ends_with("  Other  " + music + "/Other.mp3"))
      << queue.stdoutText;
}

// Bad answers and bad stored values end their task as failed, with the reason, and the queue
// goes on with the next task at once.
TEST_F(CliDownloadTest, EveryFailureIsAFailureWithItsReasonAndTheQueueGoesOn) {
  const auto songs = Catalogue();
  const std::string music = dir_.Path("music");
  const struct {
    const char* fault;
    const char* title;
    const char* reason;
  } answers[] = {{"empty", "Empty", "the answer is empty"}, {"garbage", "NotFlv", "FLV"}};
  for (size_t i = 0; i < std::size(answers); ++i) {
    ASSERT_TRUE(site_.SetFault("stream", answers[i].fault));
    const test::RunResult run =
        Run({"download", "--to", music, "--id", songs[i].first, "--title", answers[i].title});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(music + "/" + answers[i].title + ".mp3 was not made: "),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(answers[i].reason), std::string::npos) << run.output;
    const test::RunResult listed = Run({"queue"});
    EXPECT_NE(listed.stdoutText.find("last try failed: "), std::string::npos) << listed.stdoutText;
  }
  ASSERT_TRUE(site_.SetFault("stream", "none"));

  // Stored values: a save folder that cannot be made, a task without a save path, a redirect
  // theme nobody knows, and no slot at all; the good task after them is made.
  test::WriteFile(dir_.Path("blocker"), "a file where a folder should be");
  const std::string temp = dir_.Path("machine/tunevale/Downloading/");
  const auto service = [&](const std::string& id) {
    return site_.Base() + "/client/download.php?SC_KEY=&ID=" + id + "&TITLE=t&LONG=0";
  };
  test::WriteFile(
      dir_.Path("machine/tunevale/downloadlist.sav"),
      SerializeSavedList(
          {{service(songs[2].first),
            temp + "a.mtd",
            "",
            {"Title=Blocked", "SavePath=" + dir_.Path("blocker/sub/Blocked.mp3")},
            KReady,
            {true, 2, ""}},
           {service(songs[3].first), temp + "b.mtd", "", {"Title=Nowhere"}, KReady, {true, 2, ""}},
           {site_.Base() + "/",
            temp + "c.mtd",
            "",
            {"Title=Odd", "SavePath=" + music + "/Odd.mp3"},
            KReady,
            {true, 9, ""}},
           {service(songs[4].first),
            temp + "d.mtd",
            "",
            {"Title=Good", "SavePath=" + music + "/Good.mp3", "ConvertType=mp3"},
            KReady,
            {true, 2, ""}}}));
  test::WriteFile(dir_.Path("machine/tunevale/Setting.dat"), "[setting]\r\nMaxTasks=0\r\n");
  const test::RunResult run = Run({"queue", "--run"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.stdoutText, music + "/Good.mp3\n") << run.output;
  for (const char* reason :
       {"cannot create the folder", "has no file", "unknown redirect theme 9"}) {
    EXPECT_NE(run.output.find(reason), std::string::npos) << reason << "\n" << run.output;
  }
  EXPECT_TRUE(test::ProbeAudio(music + "/Good.mp3"));
  EXPECT_EQ(test::ReadId3(music + "/Good.mp3")->frames.at("TIT2").text, "Good");
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("blocker/sub")));

  // A title longer than a file name may be gives a shortened name with its extension.
  const std::string longTitle(300, 'x');
  const test::RunResult longName =
      Run({"download", "--to", music, "--id", songs[5].first, "--title", longTitle});
  ASSERT_EQ(longName.exitCode, 0) << longName.output;
  const std::string file = SplitLines(longName.stdoutText).at(0);
  EXPECT_EQ(file, music + "/" + std::string(219, 'x') + ".mp3");
  EXPECT_EQ(test::ReadId3(file)->frames.at("TIT2").text, longTitle);
}

// queue --run is the user's answer: the unfinished tasks go on even when the window
// remembers the answer to drop them at its start; a download command keeps to that answer.
TEST_F(CliDownloadTest, QueueRunGoesOnWhateverTheRememberedAnswer) {
  const auto songs = Catalogue();
  const std::string music = dir_.Path("music");
  const auto saveTask = [&](const std::string& title) {
    test::WriteFile(
        dir_.Path("machine/tunevale/downloadlist.sav"),
        SerializeSavedList(
            {{site_.Base() + "/client/download.php?SC_KEY=&ID=" + songs[0].first +
                  "&TITLE=" + title + "&LONG=0",
              dir_.Path("machine/tunevale/Downloading/" + title + ".mp3.mtd"),
              "",
              {"Title=" + title, "SavePath=" + music + "/" + title + ".mp3", "ConvertType=mp3"},
              KReady,
              {true, 2, ""}}}));
  };
  // "Do not ask again", answered Cancel: drop the unfinished tasks.
  test::WriteFile(dir_.Path("machine/tunevale/Setting.dat"),
                  "[ShowAgain]\r\n24=0\r\n[ShowAgainModuleResult]\r\n24=2\r\n");
  saveTask("Dropped");
  const test::RunResult download =
      Run({"download", "--to", music, "--id", songs[1].first, "--title", "New"});
  ASSERT_EQ(download.exitCode, 0) << download.output;
  EXPECT_EQ(download.stdoutText, music + "/New.mp3\n");

  saveTask("Resumed");
  const test::RunResult run = Run({"queue", "--run"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.stdoutText, music + "/Resumed.mp3\n");
  EXPECT_EQ(test::FolderEntries(music), (std::vector<std::string>{"New.mp3", "Resumed.mp3"}));
}

// A paused task waits for the user's resume: queue --run makes the others and ends, and the
// paused one stays paused. The list as the previous version saved it, with one song queued
// from two searches, runs that song once.
TEST_F(CliDownloadTest, QueueRunEndsLeavingAPausedTaskPaused) {
  const auto songs = Catalogue();
  const std::string music = dir_.Path("music");
  const std::string temp = dir_.Path("machine/tunevale/Downloading/");
  const auto task = [&](const std::string& id, const std::string& keyword, const std::string& title,
                        const std::string& file) {
    return SavedTask{site_.Base() + "/client/download.php?SC_KEY=" + keyword + "&ID=" + id +
                         "&TITLE=" + title + "&LONG=0",
                     temp + file + ".mp3.mtd",
                     "",
                     {"Action=2", "Id=" + id, "SC_Key=" + keyword, "Title=" + title,
                      "SavePath=" + music + "/" + file + ".mp3", "ConvertType=mp3"},
                     KReady,
                     {true, 2, ""}};
  };
  SavedTask paused = task(songs[0].first, "love", "Paused", "Paused");
  paused.paused = true;
  test::WriteFile(dir_.Path("machine/tunevale/downloadlist.sav"),
                  SerializeSavedList({paused, task(songs[1].first, "summer", "Ready", "Ready"),
                                      task(songs[1].first, "waves", "Ready", "(1)Ready")}));
  const std::string pausedLine = "0  paused        0:00  Paused  " + music + "/Paused.mp3";
  EXPECT_EQ(SplitLines(Run({"queue"}).stdoutText),
            (std::vector<std::string>{pausedLine,
                                      "1  ready         0:00  Ready  " + music + "/Ready.mp3"}));

  const test::RunResult run = Run({"queue", "--run"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.stdoutText, music + "/Ready.mp3\n");
  EXPECT_NE(run.output.find(music + "/Paused.mp3 stays paused"), std::string::npos) << run.output;
  EXPECT_EQ(test::FolderEntries(music), std::vector<std::string>{"Ready.mp3"});
  EXPECT_EQ(SplitLines(Run({"queue"}).stdoutText),
            (std::vector<std::string>{pausedLine,
                                      "1  finished      0:00  Ready  " + music + "/Ready.mp3"}));
}

// The command's flags hold for that command only: the dialog's remembered folder, format,
// recent folders and tag histories stay as the user left them.
TEST_F(CliDownloadTest, ADownloadLeavesTheDialogsChoicesAlone) {
  const auto songs = Catalogue();
  const std::string stored =
      "[setting]\r\nMusicSaveTo=/home/me/Music\r\nMusicConvertingType=0\r\nSaveToCount=1\r\n"
      "SaveTo0=/home/me/Music\r\nArtistCount=1\r\nArtist0=Mine\r\nAlbumCount=0\r\n";
  test::WriteFile(dir_.Path("machine/tunevale/Setting.dat"), stored);
  const test::RunResult download =
      Run({"download", "--format", "aac", "--to", dir_.Path("cli"), "--artist", "Flagged",
           "--album", "Flagged Album", "--id", songs[0].first, "--title", "Song"});
  ASSERT_EQ(download.exitCode, 0) << download.output;
  const std::string after = test::ReadFile(dir_.Path("machine/tunevale/Setting.dat"));
  for (const char* line :
       {"MusicSaveTo=/home/me/Music\r\n", "MusicConvertingType=0\r\n", "SaveTo0=/home/me/Music\r\n",
        "SaveToCount=1\r\n", "Artist0=Mine\r\n", "ArtistCount=1\r\n", "AlbumCount=0\r\n"}) {
    EXPECT_NE(after.find(line), std::string::npos) << line << " in\n" << after;
  }
  EXPECT_EQ(after.find("Flagged"), std::string::npos) << after;
  EXPECT_EQ(after.find(dir_.Path("cli")), std::string::npos) << after;
}

// How the site answers the resume of a download killed halfway, and whether the partial file
// goes on or starts over.
struct ResumeCase {
  const char* name;
  const char* fault;         // of the song at the resume
  bool sizeChanged = false;  // the saved list remembers another size of the stream
  bool continues = true;
};

void PrintTo(const ResumeCase& resume, std::ostream* out) { *out << resume.name; }

class CliResumeTest : public CliDownloadTest, public testing::WithParamInterface<ResumeCase> {
 protected:
  CliResumeTest() : CliDownloadTest({"--stream-seconds", "20"}) {}
};

// A download killed with kill -9 in the middle of its stream goes on at the next queue --run
// from its partial file, asking only for the rest, so that no byte comes twice; a stream that is
// no longer the same (another part sent, the range refused, another size) starts over. Either
// way the song is made from the whole stream.
TEST_P(CliResumeTest, AKilledDownloadGoesOnFromItsPartialFile) {
  const ResumeCase& resume = GetParam();
  const auto songs = Catalogue();
  const std::string id = songs[0].first;
  ASSERT_TRUE(site_.SetFault(id, "slow"));
  test::ChildProcess interrupted(
      Cli({"download", "--to", dir_.Path("music"), "--id", id, "--title", "resumed"}), Env());
  // Killed once the saved list knows the stream's size and part of it is on disk.
  const std::string saved = dir_.Path("machine/tunevale/downloadlist.sav");
  const std::string temp = dir_.Path("machine/tunevale/Downloading");
  auto partialFile = [&]() -> std::string {
    for (const std::string& name : test::FolderEntries(temp)) {
      if (name.ends_with(".mtd")) return temp + "/" + name;
    }
    return {};
  };
  auto partialSize = [&]() -> uint64_t {
    const std::string file = partialFile();
    return file.empty() ? 0 : std::filesystem::file_size(file);
  };
  auto streamSize = [&]() -> uint64_t {
    const auto tasks = ParseSavedList(test::ReadFile(saved));
    return tasks.size() == 1 ? tasks[0].streamSize : 0;
  };
  for (int i = 0; i < 400 && (streamSize() == 0 || partialSize() < 16384); ++i) {
    std::this_thread::sleep_for(25ms);
  }
  interrupted.Signal(SIGKILL);
  interrupted.Wait(10s);
  const uint64_t partial = partialSize();
  const uint64_t whole = streamSize();
  ASSERT_GT(partial, 0u) << interrupted.Output();
  ASSERT_LT(partial, whole);
  if (resume.sizeChanged) {
    auto tasks = ParseSavedList(test::ReadFile(saved));
    tasks[0].streamSize = whole + 1000;
    test::WriteFile(saved, SerializeSavedList(tasks));
  }

  // The site logs the cut answer once it notices: before the resume's requests.
  for (int i = 0; i < 400 && StreamRequests(id).empty(); ++i) std::this_thread::sleep_for(25ms);
  const size_t logged = LogLines();
  ASSERT_TRUE(site_.SetFault(id, resume.fault));
  const test::RunResult resumed = Run({"queue", "--run"});
  ASSERT_EQ(resumed.exitCode, 0) << resumed.output;
  EXPECT_EQ(resumed.stdoutText, dir_.Path("music") + "/resumed.mp3\n");
  const std::vector<std::string> requests = StreamRequests(id, logged);
  ASSERT_FALSE(requests.empty()) << site_.Log();
  EXPECT_TRUE(requests[0].ends_with(" bytes=" + std::to_string(partial) + "-"))
      << requests[0] << resumed.output;
  if (resume.continues) {
    // The rest, once: with the bytes kept, the whole stream came once.
    EXPECT_EQ(requests.size(), 1u) << site_.Log();
    EXPECT_NE(requests[0].find(" -> 206 "), std::string::npos) << requests[0];
  } else {
    EXPECT_TRUE(std::any_of(requests.begin() + 1, requests.end(), [](const std::string& line) {
      return line.ends_with(" -> 200");
    })) << site_.Log();
  }
  EXPECT_EQ(partialFile(), "") << "the download goes once its song is made";

  ASSERT_TRUE(site_.SetFault(id, "none"));
  const test::RunResult straight =
      Run({"download", "--to", dir_.Path("music"), "--id", id, "--title", "straight"});
  ASSERT_EQ(straight.exitCode, 0) << straight.output;
  const auto pieced = test::ProbeAudio(dir_.Path("music/resumed.mp3"));
  const auto reference = test::ProbeAudio(dir_.Path("music/straight.mp3"));
  ASSERT_TRUE(pieced && reference);
  EXPECT_EQ(pieced->decodedMd5, reference->decodedMd5);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CliResumeTest,
    testing::Values(ResumeCase{"Continued", "none"},
                    ResumeCase{"WholeStreamForTheRange", "badrange", false, false},
                    ResumeCase{"RangeRefused", "rangerefused", false, false},
                    ResumeCase{"AnotherSize", "none", true, false}),
    [](const testing::TestParamInfo<ResumeCase>& info) { return std::string(info.param.name); });

// A stream whose every answer breaks off is tried again, each try asking for the rest, until
// it is whole; the list shows the try. A refusal is not tried again.
TEST_F(CliDownloadTest, ABrokenStreamIsContinuedWithRangesUntilWhole) {
  const auto songs = Catalogue();
  const std::string music = dir_.Path("music");
  ASSERT_TRUE(site_.SetFault(songs[0].first, "cut"));
  const test::RunResult cut =
      Run({"download", "--to", music, "--id", songs[0].first, "--title", "Cut"});
  ASSERT_EQ(cut.exitCode, 0) << cut.output;
  EXPECT_NE(cut.output.find("(try 2)"), std::string::npos) << cut.output;
  EXPECT_NE(cut.output.find("(try 3)"), std::string::npos) << cut.output;
  ASSERT_TRUE(site_.SetFault(songs[0].first, "none"));
  const test::RunResult whole =
      Run({"download", "--to", music, "--id", songs[0].first, "--title", "Whole"});
  ASSERT_EQ(whole.exitCode, 0) << whole.output;
  const auto pieced = test::ProbeAudio(music + "/Cut.mp3");
  const auto straight = test::ProbeAudio(music + "/Whole.mp3");
  ASSERT_TRUE(pieced && straight);
  EXPECT_EQ(pieced->decodedMd5, straight->decodedMd5);

  ASSERT_TRUE(site_.SetFault("stream", "404"));
  const test::RunResult refused =
      Run({"download", "--to", music, "--id", songs[1].first, "--title", "Refused"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find("status 404"), std::string::npos) << refused.output;
  EXPECT_EQ(refused.output.find("(try"), std::string::npos) << refused.output;
}

// A moment of a run at which it is killed: when the output holds a text, when that many
// files are made, or a time after all tasks are saved.
struct KillMoment {
  const char* name;
  const char* text = "";
  size_t files = 0;
  std::chrono::milliseconds after{0};
};

void PrintTo(const KillMoment& moment, std::ostream* out) { *out << moment.name; }

class CliKillTest : public CliDownloadTest, public testing::WithParamInterface<KillMoment> {
 protected:
  CliKillTest() : CliDownloadTest({"--stream-seconds", "20"}) {}
};

// Whenever a six-song run with three jobs is killed, queue --run makes every song once,
// valid and tagged, and leaves no stray file in the music or the temporary folder.
TEST_P(CliKillTest, QueueRunMakesEverySongAfterAKill) {
  const KillMoment& moment = GetParam();
  const auto songs = Catalogue();
  const std::string music = dir_.Path("music");
  std::vector<std::string> args = {"download", "--to", music, "--jobs", "3"};
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) {
    const std::string title = "Song " + std::to_string(i);
    args.insert(args.end(), {"--id", songs[i].first, "--title", title});
    names.push_back(title + ".mp3");
  }
  test::ChildProcess run(Cli(args), Env());
  const std::string saved = dir_.Path("machine/tunevale/downloadlist.sav");
  const auto until = [](const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(5ms);
  };
  until([&] { return ParseSavedList(test::ReadFile(saved)).size() == 6 || !run.Running(); });
  ASSERT_EQ(ParseSavedList(test::ReadFile(saved)).size(), 6u) << run.Output();
  if (*moment.text) until([&] { return run.Output().find(moment.text) != std::string::npos; });
  if (moment.files > 0) {
    until([&] { return SplitLines(run.Stdout()).size() >= moment.files || !run.Running(); });
  }
  std::this_thread::sleep_for(moment.after);
  run.Signal(SIGKILL);
  const bool killed = !run.Wait(10s).has_value();
  const size_t madeBefore = SplitLines(run.Stdout()).size();

  const test::RunResult resumed = Run({"queue", "--run"});
  EXPECT_EQ(resumed.exitCode, 0) << run.Output() << resumed.output;
  // Killed mid-run, the rest is made now; a run that had ended leaves nothing to do.
  EXPECT_GE(madeBefore + SplitLines(resumed.stdoutText).size(), killed ? 6u : 0u);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(test::FolderEntries(music), names) << run.Output() << resumed.output;
  for (int i = 0; i < 6; ++i) {
    const std::string file = music + "/Song " + std::to_string(i) + ".mp3";
    const auto audio = test::ProbeAudio(file);
    ASSERT_TRUE(audio) << file;
    EXPECT_EQ(audio->codec, "mp3");
    EXPECT_GT(audio->seconds, 15.0) << file;
    const auto tag = test::ReadId3(file);
    ASSERT_TRUE(tag) << file;
    EXPECT_EQ(tag->frames.at("TIT2").text, "Song " + std::to_string(i));
  }
  const std::string temp = dir_.Path("machine/tunevale/Downloading");
  for (const std::string& name : test::FolderEntries(temp)) {
    EXPECT_EQ(name, ".tunevale-temporary-folder") << "left in the temporary folder";
  }
  const test::RunResult queue = Run({"queue"});
  EXPECT_EQ(SplitLines(queue.stdoutText).size(), 6u);
  EXPECT_EQ(queue.stdoutText.find("ready"), std::string::npos) << queue.stdoutText;
}

INSTANTIATE_TEST_SUITE_P(
    TenMoments, CliKillTest,
    testing::Values(KillMoment{"AllQueued"}, KillMoment{"FirstDownloading", ": Downloading"},
                    KillMoment{"FirstConverting", ": Converting"}, KillMoment{"FirstFile", "", 1},
                    KillMoment{"SecondFile", "", 2}, KillMoment{"FourthFile", "", 4},
                    KillMoment{"FifthFile", "", 5}, KillMoment{"After50ms", "", 0, 50ms},
                    KillMoment{"After400ms", "", 0, 400ms},
                    KillMoment{"After1200ms", "", 0, 1200ms}),
    [](const testing::TestParamInfo<KillMoment>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tunevale
