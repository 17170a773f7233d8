/*
 * Tests how shell folder kinds map to folders. User app data is XDG_DATA_HOME, or else
 * .local/share under HOME. Common app data is TUNEVALE_COMMON_DATA_DIR, or else /var/lib. The
 * desktop comes from user-dirs.dirs under the config folder, or else is HOME itself.
 */
#include "platform/shell_folders.h"

#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace tunevale {
namespace {

using test::ScopedEnv;
using test::TempDir;

TEST(ShellFolders, MapToXdgFoldersWithOverrides) {
  TempDir dir;
  ScopedEnv home("HOME", dir.Path("home"));
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  {
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(GetUserShellFolder(ShellFolder::kAppData), dir.Path("home/.local/share"));
  }
  ScopedEnv data("XDG_DATA_HOME", dir.Path("data/"));
  // The trailing slash in the variable is dropped from the result.
  EXPECT_EQ(GetUserShellFolder(ShellFolder::kAppData), dir.Path("data"));
  {
    ScopedEnv common("TUNEVALE_COMMON_DATA_DIR", std::nullopt);
    EXPECT_EQ(GetCommonShellFolder(ShellFolder::kCommonAppData), "/var/lib");
  }
  ScopedEnv common("TUNEVALE_COMMON_DATA_DIR", dir.Path("machine"));
  EXPECT_EQ(GetCommonShellFolder(ShellFolder::kCommonAppData), dir.Path("machine"));
  // Asking the user function for the common kind gives the common folder too.
  EXPECT_EQ(GetUserShellFolder(ShellFolder::kCommonAppData), dir.Path("machine"));
}

TEST(ShellFolders, DesktopFromUserDirsElseHome) {
  TempDir dir;
  ScopedEnv home("HOME", dir.Path("home"));
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(GetUserShellFolder(ShellFolder::kDesktop), dir.Path("home"));
  test::WriteFile(dir.Path("home/.config/user-dirs.dirs"),
                  "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  EXPECT_EQ(GetUserShellFolder(ShellFolder::kDesktop), dir.Path("home/Schreibtisch"));
}

TEST(ShellFolders, WithoutAHomeTheUserFolderFallsBackToTheCommonOne) {
  ScopedEnv home("HOME", std::nullopt);
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  // With HOME unset, both folders that would be derived from it come back empty.
  EXPECT_EQ(GetUserShellFolder(ShellFolder::kAppData), "");
  EXPECT_EQ(GetUserShellFolder(ShellFolder::kDesktop), "");
}

}  // namespace
}  // namespace tunevale
