#include "download/queue_progress.h"

#include <gtest/gtest.h>

#include "download/multi_downloader.h"
#include "net/network_thread.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;

// A task of the queue as the figures see it: its state, and its stream as far as known.
struct TaskFacts {
  const char* name;
  EDownloadState state;
  uint64_t streamSize = 0;
  uint64_t received = 0;
  bool paused = false;
};

// A queue of every kind of task but a failed one.
const std::vector<TaskFacts> kQueue = {
    {"running", KDownloading, 1000, 400},  {"unknown", KReady},
    {"resumable", KReady, 2000, 500},      {"paused", KReady, 5000, 100, true},
    {"converting", KConverting, 800, 800}, {"finished", KFinished, 700, 700}};

class QueueProgressTest : public testing::Test {
 protected:
  // Adds the tasks with a partial download of the received size each.
  void Add(TMultiDownloader& md, const std::vector<TaskFacts>& tasks) {
    for (const TaskFacts& task : tasks) {
      const std::string file = dir_.Path(std::string(task.name) + ".mtd");
      test::WriteFile(file, std::string(task.received, 'x'));
      ASSERT_TRUE(md.AddTask(std::string("http://127.0.0.1:1/") + task.name, file, false, 0, ""));
      TDownloadItem& item = *md.DownloadList().Items(md.DownloadList().Count() - 1);
      item.StreamSize = task.streamSize;
      item.StreamReceived = task.received;
      if (task.paused) {
        ASSERT_TRUE(item.Pause());
      }
      item.SetState(task.state);
    }
  }
  std::set<uint64_t> AllIds(const TMultiDownloader& md) const {
    std::set<uint64_t> ids;
    for (int i = 0; i < md.DownloadList().Count(); ++i)
      ids.insert(md.DownloadList().Items(i)->Id());
    return ids;
  }

  test::TempDir dir_;
  EventLoop loop_;
  NetworkThread network_{loop_};
};

// Only tasks that will run count, paused and failed ones not; bytes left come from the
// streams' sizes as known, one of unknown size taken as large as the known ones on average.
TEST_F(QueueProgressTest, CountsTheTasksThatWillRunWithTheSizesKnown) {
  TMultiDownloader md(network_);
  Add(md, kQueue);
  Add(md, {{"failed", KFailed, 3000}});
  TDownloadItem& running = *md.DownloadList().Items(0);
  const auto now = TransferRate::Clock::now();
  running.Rate.Add(300, 1000, now - 1s);
  running.Rate.Add(400, 1000, now);

  const QueueProgress progress = ProgressOf(md.DownloadList(), AllIds(md));
  EXPECT_EQ(progress.total, 5);
  EXPECT_EQ(progress.made, 1);
  // 0.4 + 0 + 0.25 + 1 + 1 of 5.
  EXPECT_EQ(progress.percent, 53);
  EXPECT_DOUBLE_EQ(progress.bytesPerSecond, 100);
  ASSERT_TRUE(progress.bytesLeft);
  EXPECT_EQ(*progress.bytesLeft, 600u + 1500u + 1500u);
  EXPECT_EQ(progress.secondsLeft, 36);

  // Resumed, the paused task counts too; without a rate there is no time left to tell.
  md.DownloadList().Items(3)->Resume();
  md.DownloadList().Items(0)->Rate.Clear();
  const QueueProgress resumed = ProgressOf(md.DownloadList(), AllIds(md));
  EXPECT_EQ(resumed.total, 6);
  EXPECT_EQ(*resumed.bytesLeft, 600u + 1500u + 4900u + (1000u + 2000u + 5000u) / 3);
  EXPECT_EQ(resumed.secondsLeft, -1);

  // Nothing known about any stream: nothing to tell.
  TMultiDownloader fresh(network_);
  Add(fresh, {{"new", KReady}, {"other", KBeforeConnecting}});
  EXPECT_FALSE(ProgressOf(fresh.DownloadList(), AllIds(fresh)).bytesLeft);
}

// A restart takes up the same figures: the saved list keeps the streams' sizes, and the partial
// downloads on disk tell how far each came.
TEST_F(QueueProgressTest, ARestartGivesTheSameFigures) {
  TMultiDownloader md(network_);
  Add(md, kQueue);
  const QueueProgress before = ProgressOf(md.DownloadList(), AllIds(md));
  ASSERT_TRUE(md.DownloadList().SaveToFile(dir_.Path("downloadlist.sav")));

  TMultiDownloader restarted(network_);
  restarted.DownloadList().LoadFromFile(dir_.Path("downloadlist.sav"));
  ASSERT_EQ(restarted.DownloadList().Count(), 6);
  const QueueProgress after = ProgressOf(restarted.DownloadList(), AllIds(restarted));
  EXPECT_EQ(after.total, before.total);
  EXPECT_EQ(after.made, before.made);
  EXPECT_EQ(after.percent, before.percent);
  ASSERT_TRUE(after.bytesLeft && before.bytesLeft);
  EXPECT_EQ(*after.bytesLeft, *before.bytesLeft);
  EXPECT_EQ(restarted.DownloadList().Items(0)->Percent, 40u);
}

}  // namespace
}  // namespace tunevale
