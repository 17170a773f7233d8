/*
 * Tests where the folder for unfinished downloads lies and what ClearTempDir removes from it.
 * GetTempDir takes an absolute TemporaryDir setting, or else a Downloading folder under the
 * settings folder, and gives an empty path for a relative setting or settings without a selected
 * scope. ClearTempDir removes the program's .mtd files and the folders CreateTempDir made, with
 * everything in them. It leaves other files, other folders, links and what they lead to, and a set
 * folder the program did not make.
 */
#include "pipeline/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "config/key_access.h"
#include "support/temp_dir.h"
#include "util/paths.h"

namespace tunevale {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

// Every path below the folder, relative to it; symbolic links are listed, not followed.
std::set<std::string> Tree(const std::string& folder) {
  std::set<std::string> paths;
  std::error_code error;
  // The error_code form makes a folder that cannot be opened give an empty set instead of
  // throwing.
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    paths.insert(fs::relative(entry.path(), folder).string());
  }
  return paths;
}

class TempFolderTest : public testing::Test {
 protected:
  // Without SelectSettingsScope the settings have no folder, and GetTempDir then gives an empty
  // path, as the noScope case below shows.
  TempFolderTest() : settings_({dir_.Path("program"), dir_.Path("data"), dir_.Path("common")}) {
    EXPECT_TRUE(settings_.SelectSettingsScope(false));
  }

  void UseTempDir(const std::string& folder) {
    ASSERT_TRUE(Write(settings_, key::TemporaryDir, folder));
  }

  TempDir dir_;
  TSettings settings_;
};

TEST_F(TempFolderTest, TheFolderComesFromTheSettingOrLiesInTheSettingsFolder) {
  // Both the default folder and a set one always end with a slash, which is added when the setting
  // lacks it.
  EXPECT_EQ(GetTempDir(settings_), settings_.SettingsDir() + "Downloading/");
  UseTempDir(dir_.Path("tmp"));
  EXPECT_EQ(GetTempDir(settings_), dir_.Path("tmp/"));
  UseTempDir(dir_.Path("tmp/"));
  EXPECT_EQ(GetTempDir(settings_), dir_.Path("tmp/"));
  // A relative folder would depend on where the program was started: it is not used.
  UseTempDir("Downloading");
  EXPECT_EQ(GetTempDir(settings_), "");
  const TSettings noScope({dir_.Path("program"), dir_.Path("data"), dir_.Path("common")});
  EXPECT_EQ(GetTempDir(noScope), "");
}

TEST_F(TempFolderTest, AFolderTheProgramMadeIsEmptiedAndRemoved) {
  const std::string folder = GetTempDir(settings_);
  ASSERT_TRUE(CreateTempDir(folder));
  ASSERT_TRUE(CreateTempDir(folder + "older"));
  WriteFile(folder + "Song.mp3.mtd", "flv");
  WriteFile(folder + "(1)Song.mp3.mtd", "flv");
  WriteFile(folder + "older/Other.aac.mtd", "flv");
  // The folder and its older subfolder were both made by CreateTempDir, so all of it goes with the
  // .mtd files inside, while the settings folder above it stays.
  ClearTempDir(settings_);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::is_directory(settings_.SettingsDir()));
  // The next download makes it again.
  EXPECT_TRUE(CreateTempDir(folder));
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(TempFolderTest, OtherFilesAndFoldersStayAndSoDoesTheirFolder) {
  const std::string folder = dir_.Path("tmp/");
  UseTempDir(folder);
  ASSERT_TRUE(CreateTempDir(folder));
  WriteFile(folder + "Song.mp3.mtd", "flv");
  WriteFile(folder + "notes.txt", "keep");
  WriteFile(folder + "Song.mp3", "keep");
  WriteFile(folder + "Song.MTD", "keep");
  // A folder the program did not make is not entered, so its .mtd file stays, and Song.MTD shows
  // that the suffix is matched only as written.
  WriteFile(folder + "user folder/inner.mtd", "keep");
  ClearTempDir(settings_);
  // The mark left by CreateTempDir stays with the folder, because the folder came from the
  // setting.
  EXPECT_EQ(Tree(folder),
            (std::set<std::string>{".tunevale-temporary-folder", "notes.txt", "Song.mp3",
                                   "Song.MTD", "user folder", "user folder/inner.mtd"}));
}

TEST_F(TempFolderTest, AHomeFolderAsTheSettingLosesOnlyTheProgramsFiles) {
  const std::string home = dir_.Path("home/");
  WriteFile(home + ".bashrc", "export A=1");
  WriteFile(home + "Documents/letter.txt", "Dear");
  WriteFile(home + "Music/Song.mp3", "ID3");
  WriteFile(home + ".cache/app/x.mtd", "someone else's");
  WriteFile(dir_.Path("elsewhere/linked.mtd"), "behind a link");
  fs::create_directory_symlink(dir_.Path("elsewhere"), home + "link");
  fs::create_symlink(dir_.Path("elsewhere/linked.mtd"), home + "file-link.mtd");
  // The snapshot is taken before the program's own files are written, so equality afterwards means
  // those were removed and nothing else changed.
  const std::set<std::string> before = Tree(home);
  WriteFile(home + "Song.mp3.mtd", "flv");
  ASSERT_TRUE(CreateTempDir(home + "Downloading"));
  WriteFile(home + "Downloading/Other.mp3.mtd", "flv");

  // The setting is given without a trailing slash, as a user might type it.
  UseTempDir(ExcludeTrailingSlash(home));
  ClearTempDir(settings_);
  EXPECT_EQ(Tree(home), before);
  EXPECT_EQ(test::ReadFile(dir_.Path("elsewhere/linked.mtd")), "behind a link");
}

TEST_F(TempFolderTest, TheRootFolderAsTheSettingLosesNothing) {
  const std::set<std::string> before = [] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator("/")) names.insert(entry.path());
    return names;
  }();
  // Only the entries directly in the root are compared before and after.
  UseTempDir("/");
  ClearTempDir(settings_);
  std::set<std::string> after;
  for (const auto& entry : fs::directory_iterator("/")) after.insert(entry.path());
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace tunevale
