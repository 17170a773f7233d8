/*
 * Exercises TSettings, which reads constants from const.dat, then an optional oem.dat, then site
 * constants given at run time, and keeps settings in a Setting.dat picked by SelectSettingsScope.
 * Each test builds a fresh TSettings over a temporary tree of program, user and common folders.
 * The fixture's const.dat sets App.ConfigPath to "tv", so the configuration folders end in "/tv/".
 * Setting writes are refused until a scope is chosen. After that, each write rewrites the file at
 * once unless a SettingsBatch is open, and a failed rewrite keeps its values in memory for the
 * next flush. The last test covers the process-wide instance made by InitSettings and freed by
 * DoneSettings.
 */
#include "config/settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <random>

#include "config/settings_batch.h"
#include "support/temp_dir.h"

namespace tunevale {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class SettingsTest : public testing::Test {
 protected:
  SettingsTest() {
    // App.Ver packs to 0x1234 and App.SubVer reads as 9 in the identity test. The two URL keys
    // give oem.dat and the site constants something to override.
    WriteFile(dir_.Path("program/const.dat"),
              "[const]\nApp.ConfigPath=tv\nApp.ID=7\nApp.Ver=1.2.3.4 beta\nApp.SubVer=9\n"
              "URL.SearchURL=http://const/\nURL.HomeURL=http://home/\n");
  }

  // Program, user data and common data folders, in the order SettingsFolders takes them, as the
  // braced lists elsewhere show.
  SettingsFolders Folders() const {
    return {dir_.Path("program"), dir_.Path("user"), dir_.Path("common")};
  }

  TempDir dir_;
};

TEST_F(SettingsTest, OemValuesWinEvenWhenEmpty) {
  // App.ID is present but empty here, so it must hide const.dat's 7 rather than fall through to
  // it.
  WriteFile(dir_.Path("program/oem.dat"), "[const]\nApp.ID=\nURL.SearchURL=http://oem/\n");
  const TSettings settings(Folders());
  // An empty oem value reads as 0, not as the default, because the key counts as present.
  EXPECT_EQ(settings.ReadConstInt("App.ID", 0), 0);
  EXPECT_EQ(settings.ReadConst("App.ID", "x"), "");
  EXPECT_EQ(settings.ReadConst("URL.SearchURL", ""), "http://oem/");
  EXPECT_EQ(settings.ReadConst("URL.HomeURL", ""), "http://home/");
  EXPECT_EQ(settings.ReadConst("Absent", "dflt"), "dflt");
  EXPECT_EQ(settings.ReadConstInt("Absent", 12), 12);
  EXPECT_TRUE(settings.ReadConstBool("Absent", true));
  EXPECT_EQ(settings.ReadConstInt("URL.HomeURL", 3), 3);
}

TEST_F(SettingsTest, SiteConstantsWinOverBothFiles) {
  WriteFile(dir_.Path("program/oem.dat"), "[const]\nURL.SearchURL=http://oem/\n");
  TSettings settings(Folders());
  // Site constants sit above both files. Keys they do not name, such as URL.HomeURL and App.ID,
  // still come from oem.dat or const.dat.
  settings.SetSiteConstants(IniFile::Parse("[const]\nURL.SearchURL=http://site/\n"));
  EXPECT_EQ(settings.ReadConst("URL.SearchURL", ""), "http://site/");
  EXPECT_EQ(settings.ReadConst("URL.HomeURL", ""), "http://home/");
  EXPECT_EQ(settings.ReadConstInt("App.ID", 0), 7);
}

TEST_F(SettingsTest, ConstructionReadsIdentityAndFolders) {
  const TSettings settings(Folders());
  EXPECT_EQ(settings.AppVer(), "1.2.3.4 beta");
  EXPECT_EQ(settings.PackedVer(), 0x1234);
  EXPECT_EQ(settings.SubVer(), 9);
  // Only the program folder is canonicalised. The user and common folders are the given paths
  // joined with ConfigPath and a slash.
  EXPECT_EQ(settings.ProgramDir(), std::filesystem::canonical(dir_.Path("program")).string() + "/");
  EXPECT_EQ(settings.UserConfigDir(), dir_.Path("user") + "/tv/");
  EXPECT_EQ(settings.CommonConfigDir(), dir_.Path("common") + "/tv/");
  // No settings folder exists until a scope is selected.
  EXPECT_EQ(settings.SettingsDir(), "");
}

TEST_F(SettingsTest, MissingConstantsFilesReadAsEmpty) {
  // The program folder does not exist, so neither constants file can be read.
  const TSettings settings({dir_.Path("nowhere"), dir_.Path("user"), dir_.Path("common")});
  EXPECT_EQ(settings.AppVer(), "");
  EXPECT_EQ(settings.PackedVer(), 0);
  // Without App.ConfigPath the configuration folder is the data folder with a doubled slash.
  EXPECT_EQ(settings.UserConfigDir(), dir_.Path("user") + "//");
}

TEST_F(SettingsTest, BeforeAScopeReadsGiveDefaultsAndWritesAreRefused) {
  TSettings settings(Folders());
  EXPECT_EQ(settings.ReadSetting("Language", "English"), "English");
  EXPECT_FALSE(settings.WriteSetting("Language", "German"));
  EXPECT_TRUE(settings.GetShowAgain(24));
  // Neither the read nor the refused write creates the settings file.
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("user/tv/Setting.dat")));
}

TEST_F(SettingsTest, FirstScopeCreatesAOneBlankSettingsFile) {
  TSettings settings(Folders());
  // false selects the per-user scope; the call at 95 passes true for the all-users one.
  ASSERT_TRUE(settings.SelectSettingsScope(false));
  EXPECT_EQ(settings.SettingsDir(),
            std::filesystem::canonical(dir_.Path("user/tv")).string() + "/");
  // A newly created settings file holds one space and a CRLF.
  EXPECT_EQ(ReadFile(dir_.Path("user/tv/Setting.dat")), " \r\n");
  // Choosing the per-user scope must not create the common folder.
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("common/tv")));

  TSettings allUsers(Folders());
  ASSERT_TRUE(allUsers.SelectSettingsScope(true));
  EXPECT_EQ(ReadFile(dir_.Path("common/tv/Setting.dat")), " \r\n");
}

TEST_F(SettingsTest, WritesAreFlushedAtOnceAndReadBackTyped) {
  TSettings settings(Folders());
  ASSERT_TRUE(settings.SelectSettingsScope(false));
  ASSERT_TRUE(settings.WriteSetting("Language", "German"));
  ASSERT_TRUE(settings.WriteSettingInt("MaxTasks", 3));
  ASSERT_TRUE(settings.WriteSettingBool("DLVisible", true));
  // Each write flushes the whole file under [setting], with CRLF line ends, booleans as 1 and a
  // blank line after the section.
  EXPECT_EQ(ReadFile(dir_.Path("user/tv/Setting.dat")),
            "[setting]\r\nLanguage=German\r\nMaxTasks=3\r\nDLVisible=1\r\n\r\n");

  TSettings reopened(Folders());
  ASSERT_TRUE(reopened.SelectSettingsScope(false));
  // Keys match case-insensitively, so "language" and "MAXTASKS" find what was written as
  // "Language" and "MaxTasks".
  EXPECT_EQ(reopened.ReadSetting("language", ""), "German");
  EXPECT_EQ(reopened.ReadSettingInt("MAXTASKS", 5), 3);
  EXPECT_TRUE(reopened.ReadSettingBool("DLVisible", false));
}

TEST_F(SettingsTest, StoredTextThatIsNoNumberReadsAsTheDefault) {
  // A file with LF-only line ends is accepted.
  WriteFile(dir_.Path("user/tv/Setting.dat"), "[setting]\nMaxTasks=abc\nDLVisible=2\nSkin=\n");
  TSettings settings(Folders());
  ASSERT_TRUE(settings.SelectSettingsScope(false));
  EXPECT_EQ(settings.ReadSettingInt("MaxTasks", 5), 5);
  // A stored "2" reads as true, not as the default false.
  EXPECT_TRUE(settings.ReadSettingBool("DLVisible", false));
  // A key stored with an empty value returns "" instead of the default.
  EXPECT_EQ(settings.ReadSetting("Skin", "Default"), "");
}

TEST_F(SettingsTest, ShowAgainMemoryAndItsClearing) {
  TSettings settings(Folders());
  ASSERT_TRUE(settings.SelectSettingsScope(false));
  // An id that was never set reads as shown, with result 1.
  EXPECT_TRUE(settings.GetShowAgain(24));
  EXPECT_EQ(settings.GetShowAgainResult(24), 1);
  ASSERT_TRUE(settings.SetShowAgain(24, false));
  ASSERT_TRUE(settings.SetShowAgainResult(24, 2));
  ASSERT_TRUE(settings.WriteSetting("Language", "German"));

  TSettings reopened(Folders());
  ASSERT_TRUE(reopened.SelectSettingsScope(false));
  EXPECT_FALSE(reopened.GetShowAgain(24));
  EXPECT_EQ(reopened.GetShowAgainResult(24), 2);
  // Setting id 24 leaves other ids, such as 19, at their defaults.
  EXPECT_TRUE(reopened.GetShowAgain(19));

  // Clearing drops the whole ShowAgain section from the file and keeps the [setting] values.
  ASSERT_TRUE(reopened.ClearShowAgain());
  EXPECT_TRUE(reopened.GetShowAgain(24));
  EXPECT_EQ(reopened.GetShowAgainResult(24), 1);
  EXPECT_EQ(ReadFile(dir_.Path("user/tv/Setting.dat")), "[setting]\r\nLanguage=German\r\n\r\n");
}

TEST_F(SettingsTest, UserFlagRecordsTheScope) {
  const TSettings settings(Folders());
  EXPECT_FALSE(settings.HasAllUsersFlag());
  // Merely constructing TSettings has made the user configuration folder.
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path("user/tv")));
  // With no UserFlag.ini present, the flag reads as true.
  EXPECT_TRUE(settings.GetAllUsersFlag());
  ASSERT_TRUE(settings.SetAllUsersFlag(false));
  EXPECT_TRUE(settings.HasAllUsersFlag());
  EXPECT_FALSE(settings.GetAllUsersFlag());
  // The flag file lives in the user configuration folder with a [Flag] section.
  EXPECT_EQ(ReadFile(dir_.Path("user/tv/UserFlag.ini")), "[Flag]\r\nAllUsers=0\r\n\r\n");
}

TEST_F(SettingsTest, CommonFolderThatCannotBeCreatedIsNotWritable) {
  EXPECT_TRUE(TSettings(Folders()).CanWriteCommonConfigDir());
  // A plain file at the common folder's path stops the folder from being created.
  WriteFile(dir_.Path("blocked"), "a file where the folder should be");
  const TSettings blocked({dir_.Path("program"), dir_.Path("user"), dir_.Path("blocked")});
  EXPECT_FALSE(blocked.CanWriteCommonConfigDir());
}

TEST_F(SettingsTest, FailedFlushReportsAndKeepsTheValueForTheNextOne) {
  TSettings settings(Folders());
  ASSERT_TRUE(settings.SelectSettingsScope(false));
  ASSERT_TRUE(settings.WriteSetting("Language", "German"));
  // Take the folder away and put a file in its place: no write can succeed, root or not.
  const std::string folder = dir_.Path("user/tv");
  std::filesystem::rename(folder, dir_.Path("user/moved"));
  WriteFile(folder, "blocker");

  const Status failed = settings.WriteSettingInt("MaxTasks", 2);
  EXPECT_FALSE(failed);
  EXPECT_FALSE(failed.error.empty());
  // The failed flush still leaves the new value readable from memory.
  EXPECT_EQ(settings.ReadSettingInt("MaxTasks", 5), 2);

  std::filesystem::remove(folder);
  std::filesystem::rename(dir_.Path("user/moved"), folder);
  // The first flush that succeeds writes the value that waited (MaxTasks=2) along with the new
  // one.
  ASSERT_TRUE(settings.WriteSetting("Skin", ""));
  EXPECT_EQ(ReadFile(folder + "/Setting.dat"),
            "[setting]\r\nLanguage=German\r\nMaxTasks=2\r\nSkin=\r\n\r\n");
}

// One user action, one rewrite: inside a batch the file on disk keeps its old content whole,
// and the end of the outermost batch writes everything at once.
TEST_F(SettingsTest, ABatchFlushesOnceAtItsEnd) {
  TSettings settings(Folders());
  ASSERT_TRUE(settings.SelectSettingsScope(false));
  const std::string file = dir_.Path("user/tv/Setting.dat");
  ASSERT_TRUE(settings.WriteSetting("Language", "German"));
  const std::string before = ReadFile(file);
  {
    SettingsBatch outer(settings);
    EXPECT_TRUE(settings.WriteSettingInt("MaxTasks", 3));
    {
      SettingsBatch inner(settings);
      EXPECT_TRUE(settings.SetShowAgain(19, false));
      // Finishing the inner batch writes nothing while the outer batch is still open.
      EXPECT_TRUE(inner.Finish());
    }
    EXPECT_TRUE(settings.WriteSetting("Language", "English"));
    EXPECT_EQ(ReadFile(file), before) << "nothing is written before the outermost end";
    EXPECT_EQ(settings.ReadSettingInt("MaxTasks", 5), 3) << "reads see the batch's writes";
  }
  // The ShowAgain section follows [setting], and the second Language write replaced the first in
  // place.
  EXPECT_EQ(ReadFile(file),
            "[setting]\r\nLanguage=English\r\nMaxTasks=3\r\n\r\n[ShowAgain]\r\n19=0\r\n\r\n");

  // A batch without writes leaves the file alone; a write after it flushes at once again.
  struct stat first {};
  ASSERT_EQ(::stat(file.c_str(), &first), 0);
  { SettingsBatch idle(settings); }
  struct stat second {};
  ASSERT_EQ(::stat(file.c_str(), &second), 0);
  // A batch with no writes leaves the file unreplaced, so its inode stays the same.
  EXPECT_EQ(first.st_ino, second.st_ino) << "not replaced";
  ASSERT_TRUE(settings.WriteSetting("Skin", "Night"));
  EXPECT_NE(ReadFile(file).find("Skin=Night"), std::string::npos);
}

// A full disk, as the limit on the size of files this process writes makes it: the failure is
// reported to the handler once while it lasts, the values wait in memory, and a write that
// works again writes them all.
TEST_F(SettingsTest, FlushFailuresReachTheHandlerOncePerFault) {
  TSettings settings(Folders());
  ASSERT_TRUE(settings.SelectSettingsScope(false));
  std::vector<std::string> reports;
  settings.SetFlushFailureHandler([&](const std::string& error) { reports.push_back(error); });

  struct rlimit previous {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // With SIGXFSZ ignored, going past the file size limit makes the write fail with an error
  // instead of ending the process.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit none = previous;
  // A soft limit of zero makes any write of data fail, much as a full disk would.
  none.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  const Status first = settings.WriteSetting("Language", "German");
  const Status second = settings.WriteSettingInt("MaxTasks", 3);
  Status batched;
  {
    SettingsBatch batch(settings);
    static_cast<void>(settings.WriteSetting("Skin", "Night"));
    batched = batch.Finish();
  }
  // The limit and handler are restored before any assertion, so one that fails and returns cannot
  // leave the process unable to write.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_FALSE(batched) << "the end of a batch reports its flush";
  // Three failed flushes during one fault produce a single report.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("Setting.dat"), std::string::npos) << reports[0];
  EXPECT_EQ(ReadFile(dir_.Path("user/tv/Setting.dat")), " \r\n") << "the old file stays whole";
  // Only Setting.dat remains in the folder, so no temporary file is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path("user/tv")),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file is left";

  // The first flush that works again writes all three values that waited, plus the new one.
  ASSERT_TRUE(settings.WriteSetting("DLVisible", "1"));
  EXPECT_EQ(ReadFile(dir_.Path("user/tv/Setting.dat")),
            "[setting]\r\nLanguage=German\r\nMaxTasks=3\r\nSkin=Night\r\nDLVisible=1\r\n\r\n");
  // A new fault after a success is news again.
  ::chmod(dir_.Path("user/tv/Setting.dat").c_str(), 0444);
  EXPECT_FALSE(settings.WriteSetting("Language", "English"));
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[1].find("read-only"), std::string::npos) << reports[1];
}

TEST_F(SettingsTest, BadFilesInPlaceOfTheInis) {
  // Folders where the files should be: defaults, reported errors, no crash. Without a readable
  // const.dat there is no App.ConfigPath, so the configuration folder is the data folder.
  std::filesystem::create_directories(dir_.Path("user/Setting.dat"));
  std::filesystem::create_directories(dir_.Path("user/UserFlag.ini"));
  std::filesystem::create_directories(dir_.Path("program2/const.dat"));
  TSettings settings({dir_.Path("program2"), dir_.Path("user"), dir_.Path("common")});
  EXPECT_EQ(settings.ReadConst("App.Ver", "none"), "none");
  EXPECT_FALSE(settings.HasAllUsersFlag());
  EXPECT_FALSE(settings.SetAllUsersFlag(true));
  // Selecting the scope fails because Setting.dat is a folder. Reads then give defaults and writes
  // are refused.
  EXPECT_FALSE(settings.SelectSettingsScope(false));
  EXPECT_EQ(settings.ReadSetting("Language", "English"), "English");
  EXPECT_FALSE(settings.WriteSetting("Language", "German"));
}

TEST_F(SettingsTest, HugeJunkSettingsFileStillStarts) {
  std::mt19937 random(7);
  // Fifty MiB of junk, filled in below.
  std::string junk(50 << 20, '\0');
  // Byte values 10 to 105 include LF (10) and CR (13), so the junk splits into many lines.
  for (char& c : junk) c = static_cast<char>(random() % 96 + 10);  // text-like, with line ends
  WriteFile(dir_.Path("user/tv/Setting.dat"), junk);
  TSettings settings(Folders());
  ASSERT_TRUE(settings.SelectSettingsScope(false));
  EXPECT_EQ(settings.ReadSettingInt("MaxTasks", 5), 5);
  // The write replaces the junk with a proper file, which the reopened instance reads back.
  ASSERT_TRUE(settings.WriteSettingInt("MaxTasks", 4));
  TSettings reopened(Folders());
  ASSERT_TRUE(reopened.SelectSettingsScope(false));
  EXPECT_EQ(reopened.ReadSettingInt("MaxTasks", 5), 4);
}

// A byte order mark is read past; a file that is no settings file at all is kept aside rather
// than written over, and so is one with a NUL.
TEST_F(SettingsTest, AByteOrderMarkIsReadAndJunkIsKeptAside) {
  // A UTF-8 byte order mark comes before the section header.
  WriteFile(dir_.Path("user/tv/Setting.dat"), "\xEF\xBB\xBF[setting]\r\nMaxTasks=3\r\n");
  TSettings settings(Folders());
  ASSERT_TRUE(settings.SelectSettingsScope(false));
  EXPECT_EQ(settings.ReadSettingInt("MaxTasks", 5), 3);
  // An empty result means nothing was set aside.
  EXPECT_EQ(settings.SetAsideSettingsFile(), "");

  // A PNG header, and a settings text whose fifteenth byte is a NUL; the explicit length keeps the
  // NUL in the string.
  const std::string junks[] = {"\x89PNG\r\n\x1a\nbinary", std::string("[setting]\r\nA=1\0", 15)};
  for (const std::string& junk : junks) {
    std::filesystem::remove(dir_.Path("user/tv/Setting.dat.unreadable"));
    WriteFile(dir_.Path("user/tv/Setting.dat"), junk);
    TSettings reopened(Folders());
    ASSERT_TRUE(reopened.SelectSettingsScope(false));
    // The rejected file is renamed with an ".unreadable" suffix, and its content is kept byte for
    // byte.
    EXPECT_EQ(reopened.SetAsideSettingsFile(), dir_.Path("user/tv/Setting.dat.unreadable"));
    EXPECT_EQ(ReadFile(dir_.Path("user/tv/Setting.dat.unreadable")), junk);
    // A fresh one-blank settings file takes its place.
    EXPECT_EQ(ReadFile(dir_.Path("user/tv/Setting.dat")), " \r\n");
  }
}

TEST_F(SettingsTest, InstallAgeOfFreshFoldersIsZeroDays) {
  TSettings settings(Folders());
  // Both calls touch the configuration folders first, so the age is measured on folders just made.
  settings.HasAllUsersFlag();
  settings.CanWriteCommonConfigDir();
  EXPECT_EQ(settings.GetInstallAgeDays(), 0);
}

TEST(SettingsInstance, InitIsIdempotentAndDoneFrees) {
  TempDir dir;
  const SettingsFolders folders{dir.Path(), dir.Path("u"), dir.Path("c")};
  // The process-wide instance starts out null.
  ASSERT_EQ(Settings(), nullptr);
  InitSettings(folders);
  TSettings* first = Settings();
  ASSERT_NE(first, nullptr);
  // A second InitSettings keeps the first instance rather than replacing it.
  InitSettings(folders);
  EXPECT_EQ(Settings(), first);
  // DoneSettings frees the instance and resets the global to null.
  DoneSettings();
  EXPECT_EQ(Settings(), nullptr);
}

}  // namespace
}  // namespace tunevale
