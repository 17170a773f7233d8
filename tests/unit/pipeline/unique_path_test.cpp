#include "pipeline/unique_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "add_task_rig.h"
#include "download/task_params.h"

namespace tunevale {
namespace {

class UniquePathTest : public test::AddTaskTest {
 protected:
  // Queues a waiting task that will convert into the save path (none when empty).
  void QueueSavingTo(const std::string& savePath, const std::string& tempPath = "") {
    const std::string index = std::to_string(Count());
    ASSERT_TRUE(md_.AddTask("http://127.0.0.1:1/" + index,
                            tempPath.empty() ? dir_.Path("queued" + index + ".mtd") : tempPath,
                            true, 2, ""));
    Write(Item(Count() - 1).Comment, taskparam::SavePath, savePath);
  }
};

TEST_F(UniquePathTest, NumberedPrefixForNamesTakenOnDiskOrInTheQueue) {
  struct Case {
    const char* what;
    std::vector<std::string> files;   // in the music folder
    std::vector<std::string> queued;  // save paths in the music folder, by queue index
    std::string expected;
  };
  const Case cases[] = {
      {"free", {}, {}, "Song.mp3"},
      {"file there", {"Song.mp3"}, {}, "(1)Song.mp3"},
      {"two files there", {"Song.mp3", "(1)Song.mp3"}, {}, "(2)Song.mp3"},
      {"queued at index 3", {}, {"a.mp3", "b.mp3", "c.mp3", "Song.mp3"}, "(3)Song.mp3"},
      {"queued, numbered file there", {"(3)Song.mp3"}, {"a", "b", "c", "Song.mp3"}, "(1)Song.mp3"},
      {"numbered by file, then queued: counts from the path",
       {"Song.mp3"},
       {"(1)Song.mp3"},
       "(0)Song.mp3"},
      {"only the first queued task counts", {}, {"Song.mp3", "Song.mp3"}, "(0)Song.mp3"},
      {"queue compares with case", {}, {"song.mp3"}, "Song.mp3"},
      {"numbered name queued too", {}, {"x.mp3", "Song.mp3", "(1)Song.mp3"}, "(2)Song.mp3"},
      {"a folder of that name", {"Song.mp3/"}, {}, "(1)Song.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    md_.DownloadList().Clear();
    const std::string music = dir_.Path("music/");
    std::filesystem::remove_all(music);
    std::filesystem::create_directories(music);
    for (const std::string& file : c.files) {
      if (file.ends_with('/')) {
        std::filesystem::create_directories(music + file);
      } else {
        test::WriteFile(music + file, "x");
      }
    }
    for (const std::string& savePath : c.queued) QueueSavingTo(music + savePath);
    EXPECT_EQ(MakeUniquePath(music + "Song.mp3", md_.DownloadList()), music + c.expected);
  }
}

TEST_F(UniquePathTest, ADownloadFileOfAQueuedTaskIsTakenInAnyCase) {
  // The queue refuses a second task for the same file, even one that no longer exists.
  QueueSavingTo(dir_.Path("music/Other.mp3"), dir_.Path("tmp/song.MP3.mtd"));
  EXPECT_EQ(MakeUniquePath(dir_.Path("tmp/Song.mp3.mtd"), md_.DownloadList()),
            dir_.Path("tmp/(1)Song.mp3.mtd"));
  EXPECT_EQ(MakeUniquePath(dir_.Path("tmp/Else.mp3.mtd"), md_.DownloadList()),
            dir_.Path("tmp/Else.mp3.mtd"));
}

// A new task of a song whose task has ended replaces that task, so it may have its names;
// not those of other tasks, nor a file that is there.
TEST_F(UniquePathTest, TheTaskThatIsReplacedTakesNoName) {
  QueueSavingTo(dir_.Path("music/Song.mp3"), dir_.Path("tmp/Song.mp3.mtd"));
  QueueSavingTo(dir_.Path("music/Other.mp3"), dir_.Path("tmp/Other.mp3.mtd"));
  struct Case {
    std::string path;
    int replaced;
    std::string expected;
  };
  const Case cases[] = {
      {"music/Song.mp3", -1, "music/(0)Song.mp3"},
      {"music/Song.mp3", 0, "music/Song.mp3"},
      {"tmp/Song.mp3.mtd", -1, "tmp/(1)Song.mp3.mtd"},
      {"tmp/Song.mp3.mtd", 0, "tmp/Song.mp3.mtd"},
      {"music/Other.mp3", 0, "music/(1)Other.mp3"},
      {"tmp/Other.mp3.mtd", 0, "tmp/(1)Other.mp3.mtd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeUniquePath(dir_.Path(c.path), md_.DownloadList(), c.replaced),
              dir_.Path(c.expected))
        << c.path << " replacing " << c.replaced;
  }
  test::WriteFile(dir_.Path("music/Song.mp3"), "the song, still there");
  EXPECT_EQ(MakeUniquePath(dir_.Path("music/Song.mp3"), md_.DownloadList(), 0),
            dir_.Path("music/(1)Song.mp3"));
}

}  // namespace
}  // namespace tunevale
