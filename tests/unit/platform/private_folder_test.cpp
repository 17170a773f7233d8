/*
 * Tests MakePrivateFolder, which makes a folder with mode 0700 or narrows one that is already
 * there to that mode. It refuses a symbolic link, a plain file, a path whose parent is missing,
 * and a folder owned by another user. For the link and the file, the error names the path.
 */
#include "platform/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace tunevale {
namespace {

mode_t ModeOf(const std::string& path) {
  // lstat describes a link itself rather than its target, and the mask keeps the permission,
  // setuid, setgid and sticky bits without the file type.
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(PrivateFolder, MadeOrClosedToOthers) {
  test::TempDir dir;
  const std::string made = dir.Path("made");
  ASSERT_TRUE(MakePrivateFolder(made));
  EXPECT_EQ(ModeOf(made), 0700u);
  // Ours but open to everybody (an old umask, a hand-made folder): closed again.
  const std::string open = dir.Path("open");
  ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
  // chmod is called after mkdir because the umask may have narrowed the 0777 that mkdir asked for.
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  ASSERT_TRUE(MakePrivateFolder(open));
  EXPECT_EQ(ModeOf(open), 0700u);
  // Already right: left as it is.
  EXPECT_TRUE(MakePrivateFolder(made));
}

TEST(PrivateFolder, WhatAnotherUserCouldHavePutThereIsRefused) {
  test::TempDir dir;
  ASSERT_TRUE(MakePrivateFolder(dir.Path("target")));
  // The link leads to a folder that passes on its own, so its refusal shows that links are not
  // followed.
  std::filesystem::create_directory_symlink(dir.Path("target"), dir.Path("link"));
  test::WriteFile(dir.Path("file"), "x");
  for (const std::string name : {"link", "file"}) {
    const Status status = MakePrivateFolder(dir.Path(name));
    EXPECT_FALSE(status) << name;
    EXPECT_NE(status.error.find(dir.Path(name)), std::string::npos) << status.error;
  }
  EXPECT_FALSE(MakePrivateFolder(dir.Path("missing/parent")));

  // Only root can give a folder to another user, so the rest runs only as root.
  if (::getuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  const std::string theirs = dir.Path("theirs");
  ASSERT_EQ(::mkdir(theirs.c_str(), 0700), 0);
  // 65534 is used only as an owner other than root, who runs this part.
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  const Status status = MakePrivateFolder(theirs);
  EXPECT_FALSE(status);
  EXPECT_NE(status.error.find("another user"), std::string::npos) << status.error;
}

}  // namespace
}  // namespace tunevale
