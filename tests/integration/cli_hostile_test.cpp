#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "download/saved_list.h"
#include "support/cli_site_test.h"
#include "support/conversion_rig.h"
#include "support/media_tools.h"
#include "support/temp_dir.h"
#include "util/text.h"

namespace tunevale {
namespace {

// Files, servers and neighbours that mean harm, against the command-line program.
class CliHostileTest : public test::CliSiteTest {
 protected:
  std::string Machine(const std::string& name = "") const {
    return dir_.Path("machine/tunevale/" + name);
  }
  std::string Temp(const std::string& name) const { return Machine("Downloading/" + name); }
  std::string Service(const std::string& id) const {
    return site_.Base() + "/client/download.php?SC_KEY=&ID=" + id + "&TITLE=t&LONG=0";
  }
};

// A resume answered with a 206 of the whole stream, or with a 416, starts the file over: the
// song decodes to what an uninterrupted download gives, not to a third more.
TEST_F(CliHostileTest, AWrongOrRefusedRangeStartsTheFileOver) {
  const auto songs = Catalogue();
  const std::string music = dir_.Path("music");
  const test::RunResult whole =
      Run({"download", "--to", music, "--id", songs[0].first, "--title", "Whole"});
  ASSERT_EQ(whole.exitCode, 0) << whole.output;
  const auto straight = test::ProbeAudio(music + "/Whole.mp3");
  ASSERT_TRUE(straight);
  for (const char* kind : {"badrange", "rangerefused"}) {
    SCOPED_TRACE(kind);
    ASSERT_TRUE(site_.SetFault(songs[0].first, kind));
    const test::RunResult run =
        Run({"download", "--to", music, "--id", songs[0].first, "--title", kind});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("(try 2)"), std::string::npos) << run.output;
    const auto audio = test::ProbeAudio(music + "/" + kind + ".mp3");
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->decodedMd5, straight->decodedMd5);
    EXPECT_DOUBLE_EQ(audio->seconds, straight->seconds);
  }
}

// A failed task leaves no partial file in the temporary folder: queued again in the same
// run of the window, the song would otherwise get "(1)Song.mp3.mtd".
TEST_F(CliHostileTest, AFailedTaskLeavesNoPartialFile) {
  const auto songs = Catalogue();
  ASSERT_TRUE(site_.SetFault(songs[0].first, "drop"));
  const test::RunResult dropped =
      Run({"download", "--to", dir_.Path("music"), "--id", songs[0].first, "--title", "Song"});
  EXPECT_EQ(dropped.exitCode, 1) << dropped.output;
  EXPECT_NE(dropped.output.find("Song.mp3 was not made"), std::string::npos) << dropped.output;
  for (const std::string& name : test::FolderEntries(Temp(""))) {
    EXPECT_EQ(name, ".tunevale-temporary-folder") << "left in the temporary folder";
  }
}

// A stream beyond the cap (lowered here to 1 MiB by the setting) fails with its reason and
// leaves nothing behind.
TEST_F(CliHostileTest, AStreamBeyondTheCapFails) {
  test::SiteProcess longSite({"--stream-seconds", "200"});
  auto env = Env();
  env["TUNEVALE_SITE"] = longSite.Base();
  test::WriteFile(Machine("Setting.dat"), "[setting]\r\nMaxStreamMiB=1\r\n");
  const auto songs = Catalogue();
  const std::string music = dir_.Path("music");
  const test::RunResult run =
      test::RunToEnd(Cli({"download", "--to", music, "--id", songs[0].first, "--title", "Long"}),
                     env, std::chrono::seconds(120));
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("the stream is larger than 1 MiB"), std::string::npos) << run.output;
  for (const std::string& name : test::FolderEntries(Temp(""))) {
    EXPECT_EQ(name, ".tunevale-temporary-folder") << "left in the temporary folder";
  }
}

// A saved list that names files where the program never puts them: each task fails with its
// reason, and nothing is written there.
TEST_F(CliHostileTest, TasksOfTheSavedListWriteOnlyWhereTheProgramWould) {
  const auto songs = Catalogue();
  const std::string music = dir_.Path("music");
  const std::string profile = dir_.Path("home/.profile");
  test::WriteFile(profile, "# mine\n");
  std::filesystem::create_directories(music);
  std::filesystem::create_symlink(profile, music + "/Linked.mp3");
  const struct {
    std::string fileName;
    std::string savePath;
  } bad[] = {
      {profile, music + "/A.mp3"},
      {Temp("../../../home/.profile.mtd"), music + "/B.mp3"},
      {Temp("C.mp3.mtd"), profile},
      {Temp("D.mp3.mtd"), dir_.Path("home/.hidden.mp3")},
      {Temp("E.mp3.mtd"), music + "/Linked.mp3"},
      {Temp("F.mp3.mtd"), music + "/../home/F.mp3"},
  };
  std::vector<SavedTask> tasks;
  for (size_t i = 0; i < std::size(bad); ++i) {
    tasks.push_back({Service(songs[i].first),
                     bad[i].fileName,
                     "",
                     {"Title=t", "SavePath=" + bad[i].savePath, "ConvertType=mp3"},
                     KReady,
                     {true, 2, ""}});
  }
  tasks.push_back({Service(songs[9].first),
                   Temp("Good.mp3.mtd"),
                   "",
                   {"Title=Good", "SavePath=" + music + "/Good.mp3", "ConvertType=mp3"},
                   KReady,
                   {true, 2, ""}});
  test::WriteFile(Machine("downloadlist.sav"), SerializeSavedList(tasks));
  const test::RunResult run = Run({"queue", "--run"});
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_EQ(run.stdoutText, music + "/Good.mp3\n") << run.output;
  EXPECT_EQ(test::ReadFile(profile), "# mine\n");
  EXPECT_TRUE(std::filesystem::is_symlink(music + "/Linked.mp3"));
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("home/.hidden.mp3")));
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("home/F.mp3")));
  EXPECT_NE(run.output.find("is not a file of the temporary folder"), std::string::npos);
  EXPECT_NE(run.output.find("is not a place where Tunevale saves songs"), std::string::npos);
}

// An all-users folder that another user can change is not used: a saved list there that
// would write over the user's .profile is never read. The user is told once.
class CliAllUsersFolderTest : public CliHostileTest {
 protected:
  // The list is written by another user (nobody) when the test runs as root.
  void ExpectNotUsed(bool byAnotherUser = false) {
    const std::string profile = dir_.Path("home/.profile");
    test::WriteFile(profile, "# mine\n");
    const std::string list =
        SerializeSavedList({{Service(Catalogue()[0].first),
                             profile,
                             "",
                             {"Title=t", "SavePath=" + dir_.Path("music/t.mp3")},
                             KReady,
                             {true, 2, ""}}});
    if (byAnotherUser) {
      ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
      const test::RunResult written =
          test::RunToEnd({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c",
                          "printf %s \"$1\" > \"$0\"", Machine("downloadlist.sav"), list});
      ASSERT_EQ(written.exitCode, 0) << written.output;
    } else {
      test::WriteFile(Machine("downloadlist.sav"), list);
    }
    const test::RunResult run = Run({"queue", "--run"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("can be changed by other users"), std::string::npos) << run.output;
    EXPECT_EQ(test::ReadFile(profile), "# mine\n");
    const test::RunResult again = Run({"queue", "--run"});
    EXPECT_EQ(again.output.find("other users"), std::string::npos) << again.output;
    EXPECT_EQ(Run({"queue"}).stdoutText, "");
  }
};

TEST_F(CliAllUsersFolderTest, OneOthersCanWriteIsNotUsed) {
  std::filesystem::create_directories(Machine());
  ASSERT_EQ(::chmod(Machine().c_str(), 0777), 0);
  ExpectNotUsed();
}

TEST_F(CliAllUsersFolderTest, OneWhereAnotherUserPutAListIsNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user (setpriv)";
  std::filesystem::create_directories(Machine());
  ASSERT_EQ(::chmod(Machine().c_str(), 0777), 0);
  ExpectNotUsed(true);
}

TEST_F(CliAllUsersFolderTest, OneOfAnotherUserIsNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the folder to another user";
  std::filesystem::create_directories(Machine());
  ASSERT_EQ(::chown(Machine().c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(Machine().c_str(), 0755), 0);
  ExpectNotUsed();
}

// A lock file that cannot be made stops the command; it never runs the queue beside another.
TEST_F(CliHostileTest, ALockThatCannotBeMadeStopsTheCommand) {
  const auto songs = Catalogue();
  auto env = Env();
  env["XDG_RUNTIME_DIR"] = dir_.Path("gone");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"download", "--to", dir_.Path("music"), "--id", songs[0].first,
                                 "--title", "t"},
        {"queue", "--run"}}) {
    const test::RunResult run = test::RunToEnd(Cli(args), env, std::chrono::seconds(60));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("cannot make the lock file"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("another Tunevale process"), std::string::npos) << run.output;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("music")));
}

// A Setting.dat with a byte order mark keeps the user's values; one of junk is kept aside and
// the user told, as the list is.
TEST_F(CliHostileTest, SettingsWithAByteOrderMarkOrOfJunk) {
  test::WriteFile(Machine("Setting.dat"), "\xEF\xBB\xBF[setting]\r\nMusicSaveTo=/srv/music\r\n");
  // The run writes its settings (the language) whole.
  EXPECT_EQ(Run({"queue", "--run"}).exitCode, 0);
  EXPECT_NE(test::ReadFile(Machine("Setting.dat")).find("MusicSaveTo=/srv/music"),
            std::string::npos);

  std::string junk(512, '\0');
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>(i * 37 % 256);
  test::WriteFile(Machine("Setting.dat"), junk);
  const test::RunResult run = Run({"queue", "--run"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(Machine("Setting.dat.unreadable")), std::string::npos) << run.output;
  EXPECT_EQ(test::ReadFile(Machine("Setting.dat.unreadable")), junk);
}

// Control characters of a title reach neither the terminal nor the file name; names that
// would be hidden lose their leading dots.
TEST_F(CliHostileTest, ControlCharactersAndDotsOfTitles) {
  const auto songs = Catalogue();
  const std::string music = dir_.Path("music");
  const test::RunResult run =
      Run({"download", "--to", music, "--id", songs[0].first, "--title",
           "\x1b]0;owned\x07Sun\x1b[2J\xC2\x9Bgs", "--id", songs[1].first, "--title", "..Dots"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find('\x07'), std::string::npos);
  EXPECT_EQ(run.output.find("\x1b]"), std::string::npos);
  EXPECT_EQ(run.output.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(test::FolderEntries(music),
            (std::vector<std::string>{"Dots.mp3", "]0;ownedSun[2Jgs.mp3"}));
  for (const char* title : {".", "..", "///"}) {
    const test::RunResult hidden =
        Run({"download", "--to", music, "--id", songs[2].first, "--title", title});
    EXPECT_EQ(hidden.exitCode, 1) << title << hidden.output;
  }
  EXPECT_EQ(test::FolderEntries(music).size(), 2u);
}

// ItemCount=-5 with two sections: both tasks are read, and kept when the list is saved.
TEST_F(CliHostileTest, ANegativeItemCountReadsTheSectionsThatExist) {
  const auto songs = Catalogue();
  std::string list = SerializeSavedList(
      {{Service(songs[0].first), Temp("a.mp3.mtd"), "", {"Title=A"}, KReady, {true, 2, ""}},
       {Service(songs[1].first), Temp("b.mp3.mtd"), "", {"Title=B"}, KReady, {true, 2, ""}}});
  list.replace(list.find("ItemCount=2"), 11, "ItemCount=-5");
  test::WriteFile(Machine("downloadlist.sav"), list);
  const test::RunResult listed = Run({"queue"});
  EXPECT_EQ(SplitLines(listed.stdoutText).size(), 2u) << listed.output;
  EXPECT_EQ(Run({"queue", "--clear-finished"}).exitCode, 0);
  EXPECT_EQ(ParseSavedList(test::ReadFile(Machine("downloadlist.sav"))).size(), 2u);
}

// What a kill during an atomic write left beside the settings and the list goes at the next
// start; a write in progress (a new file) is left alone.
TEST_F(CliHostileTest, StrayFilesOfAKilledWriteAreRemoved) {
  test::WriteFile(Machine("Setting.dat"), "[setting]\r\n");
  for (const char* name : {"Setting.dat.Ab12Cd", "downloadlist.sav.Xy34Zw", "Setting.dat.N3wOne"}) {
    test::WriteFile(Machine(name), "[Global]\r\n");
  }
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
  std::filesystem::last_write_time(Machine("Setting.dat.Ab12Cd"), old);
  std::filesystem::last_write_time(Machine("downloadlist.sav.Xy34Zw"), old);
  EXPECT_EQ(Run({"queue", "--run"}).exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(Machine("Setting.dat.Ab12Cd")));
  EXPECT_FALSE(std::filesystem::exists(Machine("downloadlist.sav.Xy34Zw")));
  EXPECT_TRUE(std::filesystem::exists(Machine("Setting.dat.N3wOne")));
}

}  // namespace
}  // namespace tunevale
