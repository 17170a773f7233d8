#include "util/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "support/temp_dir.h"

namespace tunevale {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(SaveTextToFile, WritesEveryLineWithCrLf) {
  TempDir dir;
  ASSERT_TRUE(SaveTextToFile(" ", dir.Path("one")));
  EXPECT_EQ(ReadFile(dir.Path("one")), " \r\n");
  ASSERT_TRUE(SaveTextToFile("a\nb\rc\r\nd", dir.Path("mixed")));
  EXPECT_EQ(ReadFile(dir.Path("mixed")), "a\r\nb\r\nc\r\nd\r\n");
}

TEST(WriteFileAtomically, ReplacesWholeAndLeavesNoTemporaryFiles) {
  TempDir dir;
  const std::string path = dir.Path("Setting.dat");
  WriteFile(path, "old content");
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(WriteFileAtomically(path, "new"));
  EXPECT_EQ(ReadFile(path), "new");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(WriteFileAtomically, ReportsAFolderThatCannotBeWritten) {
  TempDir dir;
  // A regular file where the folder should be fails for every user, root included.
  WriteFile(dir.Path("blocker"), "x");
  const Status status = WriteFileAtomically(dir.Path("blocker/file"), "data");
  EXPECT_FALSE(status);
  EXPECT_NE(status.error.find("blocker/file"), std::string::npos);
}

TEST(ReadFileBytes, GivesNothingForFoldersAndMissingFiles) {
  TempDir dir;
  EXPECT_FALSE(ReadFileBytes(dir.Path()));
  EXPECT_FALSE(ReadFileBytes(dir.Path("missing")));
  WriteFile(dir.Path("bin"), std::string("a\0b", 3));
  EXPECT_EQ(ReadFileBytes(dir.Path("bin")), std::string("a\0b", 3));
}

TEST(ListFiles, MatchesFilesByMaskWithoutCase) {
  TempDir dir;
  WriteFile(dir.Path("langs/English.lan"), "");
  WriteFile(dir.Path("langs/German.LAN"), "");
  WriteFile(dir.Path("langs/.hidden.lan"), "");
  WriteFile(dir.Path("langs/notes.txt"), "");
  std::filesystem::create_directory(dir.Path("langs/folder.lan"));

  std::vector<std::string> names{"kept"};
  ListFiles(dir.Path("langs/*.lan"), names, false);
  std::sort(names.begin() + 1, names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"kept", ".hidden.lan", "English.lan", "German.LAN"}));

  std::vector<std::string> withFolder;
  ListFiles(dir.Path("langs/E*.lan"), withFolder, true);
  EXPECT_EQ(withFolder, (std::vector<std::string>{dir.Path("langs/English.lan")}));

  std::vector<std::string> none;
  ListFiles(dir.Path("missing/*.lan"), none, true);
  EXPECT_TRUE(none.empty());
}

TEST(ForceDirectories, CreatesParentsAndFailsOverAFile) {
  TempDir dir;
  EXPECT_TRUE(ForceDirectories(dir.Path("a/b/c")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("a/b/c")));
  WriteFile(dir.Path("file"), "x");
  EXPECT_FALSE(ForceDirectories(dir.Path("file/sub")));
  EXPECT_FALSE(ForceDirectories(""));
}

}  // namespace
}  // namespace tunevale
