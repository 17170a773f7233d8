/*
 * Tests reading creation times of files and folders, turning file times into day numbers with a
 * fraction for the time of day, and checking whether a folder can be read or written.
 */
#include "platform/file_times.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/folder_access.h"
#include "support/temp_dir.h"
#include "util/date_time.h"

namespace tunevale {
namespace {

TEST(FileTimes, CreationTimeOfFilesAndFolders) {
  test::TempDir dir;
  test::WriteFile(dir.Path("file"), "x");
  const std::time_t now = std::time(nullptr);
  for (const std::string& path : {dir.Path("file"), dir.Path()}) {
    const auto created = GetFileCreationTime(path);
    ASSERT_TRUE(created) << path;
    // The creation time only has to be within a minute of the clock.
    EXPECT_LE(std::abs(created->seconds - now), 60) << path;
  }
  EXPECT_FALSE(GetFileCreationTime(dir.Path("missing")));
}

TEST(FileTimes, ConversionKeepsUtcWithoutZoneShift) {
  // Second 0 is day 25569 and a day and a half later is 25570.5, so whole days and the fraction of
  // a day carry no time-zone shift.
  EXPECT_DOUBLE_EQ(FileTimeToDateTime({0, 0}), 25569.0);
  EXPECT_DOUBLE_EQ(FileTimeToDateTime({86400 + 43200, 0}), 25570.5);
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30, 0, 0, 0), 0.0);
  // Six hours is a quarter of a day, and DayNumber keeps only the whole days.
  EXPECT_DOUBLE_EQ(EncodeDateTime(2000, 1, 1, 6, 0, 0), 36526.25);
  EXPECT_EQ(DayNumber(36526.25), 36526);
}

TEST(FolderAccess, MissingFoldersAreNotWritable) {
  test::TempDir dir;
  EXPECT_TRUE(CanAccessFolder(FolderAccess::kWrite, dir.Path()));
  EXPECT_TRUE(CanAccessFolder(FolderAccess::kRead, dir.Path()));
  EXPECT_FALSE(CanAccessFolder(FolderAccess::kWrite, dir.Path("missing")));
  // A folder that exists but that this process cannot write fails as well.
  EXPECT_FALSE(CanAccessFolder(FolderAccess::kWrite, "/proc/1"));
}

}  // namespace
}  // namespace tunevale
