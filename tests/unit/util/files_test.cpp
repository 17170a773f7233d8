/*
 * Tests the file helpers against a temporary folder. It covers CRLF text saving and atomic
 * replacement, including writes through symbolic links, dangling links, read-only files and link
 * loops. It also covers byte reading, listing by mask and creating folder chains.
 */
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
  // Every line break, whether "\n", "\r" or "\r\n", becomes CRLF, and the last line gets one too.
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
  // The replacement keeps the old 0640 permissions, and the folder holds only the one file
  // afterwards.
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
  // The error text includes the path that could not be written.
  EXPECT_NE(status.error.find("blocker/file"), std::string::npos);
}

// A settings file kept in a dotfiles folder and linked into place: the link stays, its target
// gets the new content, and the temporary file was made beside the target, not the link.
TEST(WriteFileAtomically, WritesThroughSymbolicLinks) {
  struct Case {
    const char* what;
    std::string link;    // relative to the temporary folder
    std::string target;  // what the link holds; relative ones are read from the link's folder
  };
  TempDir dir;
  std::filesystem::create_directories(dir.Path("dots/deeper"));
  std::filesystem::create_directories(dir.Path("conf"));
  const Case cases[] = {
      {"absolute", "conf/a.dat", dir.Path("dots/a.dat")},
      {"relative", "conf/b.dat", "../dots/b.dat"},
      {"chain", "conf/c.dat", "../dots/c-link"},
  };
  std::filesystem::create_symlink("deeper/c.dat", dir.Path("dots/c-link"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string link = dir.Path(c.link);
    std::filesystem::create_symlink(c.target, link);
    // weakly_canonical follows every link, including the chain through c-link, to the file that
    // must receive the content.
    const std::string finalFile = std::filesystem::weakly_canonical(link);
    WriteFile(finalFile, "old");
    ASSERT_TRUE(WriteFileAtomically(link, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(finalFile), "new");
    EXPECT_EQ(ReadFile(link), "new");
  }
  // Nothing was left beside the links or the targets.
  for (const char* folder : {"conf", "dots", "dots/deeper"}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path(folder))) {
      EXPECT_EQ(entry.path().string().find(".dat."), std::string::npos) << entry.path();
    }
  }
}

TEST(WriteFileAtomically, ADanglingLinkGetsItsTargetMade) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path("dots"));
  std::filesystem::create_symlink("dots/new.dat", dir.Path("new.dat"));
  // The link's missing target is created with the new content, and the link itself stays a link.
  ASSERT_TRUE(WriteFileAtomically(dir.Path("new.dat"), "made"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("new.dat")));
  EXPECT_EQ(ReadFile(dir.Path("dots/new.dat")), "made");
}

TEST(WriteFileAtomically, RefusesReadOnlyFilesAndLinkLoops) {
  TempDir dir;
  const std::string path = dir.Path("Setting.dat");
  WriteFile(path, "kept");
  ::chmod(path.c_str(), 0444);
  const Status readOnly = WriteFileAtomically(path, "new");
  EXPECT_FALSE(readOnly);
  // The read-only file is refused with an error that says so, and its content is kept, also when
  // it is reached through a link.
  EXPECT_NE(readOnly.error.find("read-only"), std::string::npos) << readOnly.error;
  EXPECT_EQ(ReadFile(path), "kept");
  // Read-only through a link as well.
  std::filesystem::create_symlink(path, dir.Path("link.dat"));
  EXPECT_FALSE(WriteFileAtomically(dir.Path("link.dat"), "new"));
  EXPECT_EQ(ReadFile(path), "kept");

  std::filesystem::create_symlink("loop-b", dir.Path("loop-a"));
  std::filesystem::create_symlink("loop-a", dir.Path("loop-b"));
  const Status loop = WriteFileAtomically(dir.Path("loop-a"), "x");
  EXPECT_FALSE(loop);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("loop-a")));
  // The loop fails, and only Setting.dat, link.dat and the two loop links remain, so no temporary
  // file was left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            4);
}

TEST(ReadFileBytes, GivesNothingForFoldersAndMissingFiles) {
  TempDir dir;
  EXPECT_FALSE(ReadFileBytes(dir.Path()));
  EXPECT_FALSE(ReadFileBytes(dir.Path("missing")));
  WriteFile(dir.Path("bin"), std::string("a\0b", 3));
  // Bytes are returned exactly, including the embedded NUL.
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
  // The mask matches without case and includes hidden files but not folders. Names are appended
  // after the existing "kept" entry in no fixed order, hence the sort.
  ListFiles(dir.Path("langs/*.lan"), names, false);
  std::sort(names.begin() + 1, names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"kept", ".hidden.lan", "English.lan", "German.LAN"}));

  std::vector<std::string> withFolder;
  // Passing true gives full paths instead of bare names.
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
  // A path through an existing file fails, and so does an empty path.
  EXPECT_FALSE(ForceDirectories(""));
}

}  // namespace
}  // namespace tunevale
