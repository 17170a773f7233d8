#include "download/multi_downloader.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include "download/list_saver.h"
#include "download/task_params.h"
#include "net/network_thread.h"
#include "support/printers.h"
#include "support/scripted_http_server.h"
#include "support/site_process.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"
#include "util/files.h"
#include "util/name_value_list.h"
#include "util/text.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;

struct Event {
  int index;
  EDownloadState state;
  bool operator==(const Event&) const = default;
};

void PrintTo(const Event& event, std::ostream* out) {
  *out << "{" << event.index << ", " << StateName(event.state) << "}";
}

// A queue on a real network thread against a real stand-in site; the test's EventLoop is the
// UI thread.
class QueueTest : public testing::Test {
 protected:
  explicit QueueTest(std::vector<std::string> siteArgs = {})
      : site_(std::move(siteArgs)), network_(loop_), md_(network_) {
    listening_.push_back(
        md_.OnStateChanged.Subscribe([this](TDownloadList&, int index, EDownloadState state) {
          events_.push_back({index, state});
        }));
    listening_.push_back(
        md_.OnFinishedEvent.Subscribe([this](TDownloadList&, int index, const std::string& fileName,
                                             const std::string& result, uint64_t length) {
          finished_.push_back(std::to_string(index) + ":" + fileName + ":" + result + ":" +
                              std::to_string(length));
        }));
  }

  // Ids of the catalogue, as the site's result page lists them.
  std::vector<std::string> SongIds() {
    httplib::Client client(site_.Base());
    const std::string page = client.Get("/results?search_query=&page=1")->body;
    std::vector<std::string> ids;
    for (size_t at = page.find("/watch?v="); at != std::string::npos;
         at = page.find("/watch?v=", at + 1)) {
      const std::string id = page.substr(at + 9, 11);
      if (ids.empty() || ids.back() != id) ids.push_back(id);
    }
    return ids;
  }

  std::string StreamUrl(const std::string& id) {
    httplib::Client client(site_.Base());
    const std::string watch = client.Get(("/watch?v=" + id).c_str())->body;
    const size_t t = watch.find("&t=");
    return site_.Base() + "/get_video?video_id=" + id + "&t=" + watch.substr(t + 3, 16);
  }

  TDownloadItem& Item(int index) { return *md_.DownloadList().Items(index); }

  bool WaitFor(const std::function<bool()>& done) { return loop_.RunUntil(done, 30s); }
  bool WaitForState(int index, EDownloadState state) {
    return WaitFor([&] { return Item(index).State() == state; });
  }
  // The network thread takes its commands in order: once a request made now has ended, every
  // cancel sent before it is done, and a stopped transfer's file has its last bytes.
  bool NetworkSettled(const std::string& url) {
    bool ended = false;
    network_.Start({.url = url}, {.onEnd = [&](HttpResult) { ended = true; }});
    return WaitFor([&] { return ended; });
  }

  test::TempDir dir_;
  test::SiteProcess site_;
  EventLoop loop_;
  NetworkThread network_;
  TMultiDownloader md_;
  std::vector<Event> events_;
  std::vector<std::string> finished_;
  std::vector<Subscription> listening_;
};

TEST_F(QueueTest, RefusesATaskOfTheSameSongOrFileAndAnEndedOneGivesWay) {
  EXPECT_TRUE(md_.AddTask("http://h/a", dir_.Path("a.mtd"), false, 0, ""));
  EXPECT_FALSE(md_.AddTask("http://h/a", dir_.Path("other.mtd"), false, 0, ""));
  EXPECT_FALSE(md_.AddTask("http://h/b", dir_.Path("A.MTD"), false, 0, ""));
  EXPECT_EQ(md_.DownloadList().Count(), 1);
  EXPECT_TRUE(events_.empty());
  // Without a video id a task is known by its address.
  const TaskIdentity a = IdentityOf(" http://h/a ", NameValueList());
  EXPECT_EQ(md_.DownloadList().Conflict(a, dir_.Path("new.mtd")), 0);
  // The song's task refuses another while it waits, runs or converts; once it has ended, the
  // new task takes its place, and may write the file the ended one wrote, but never another
  // task's.
  for (const EDownloadState state : {KDownloading, KConverting}) {
    Item(0).SetState(state);
    EXPECT_EQ(md_.DownloadList().Conflict(a, dir_.Path("new.mtd")), 0) << state;
  }
  EXPECT_TRUE(md_.AddTask("http://h/b", dir_.Path("b.mtd"), false, 0, ""));
  Item(0).Fail("gone");
  Item(1).SetState(KFinished);
  EXPECT_EQ(md_.DownloadList().Conflict(a, dir_.Path("new.mtd")), -1);
  const uint64_t failedId = Item(0).Id();
  EXPECT_FALSE(md_.AddTask("http://h/a", dir_.Path("B.mtd"), false, 0, ""));
  EXPECT_TRUE(md_.AddTask("http://h/a", dir_.Path("other.mtd"), false, 0, ""));
  ASSERT_EQ(md_.DownloadList().Count(), 2);
  EXPECT_EQ(md_.DownloadList().Key(0), "http://h/a");
  EXPECT_EQ(Item(0).FileName, dir_.Path("other.mtd"));
  EXPECT_EQ(Item(0).State(), KReady);
  EXPECT_NE(Item(0).Id(), failedId);
  EXPECT_EQ(md_.DownloadList().FindById(failedId), nullptr);
  EXPECT_TRUE(md_.AddTask("http://h/b", dir_.Path("b.mtd"), false, 0, ""));
  ASSERT_EQ(md_.DownloadList().Count(), 2);
  EXPECT_EQ(md_.DownloadList().Key(1), "http://h/b");
  EXPECT_EQ(Item(1).State(), KReady);
  EXPECT_EQ(md_.DownloadList().IndexOfFileName(dir_.Path("B.MTD")), 1);
}

TEST_F(QueueTest, WholeChainFromRedirectServiceToStreamFile) {
  const std::string id = SongIds().at(3);
  std::string redirectContent;
  const Subscription redirects = md_.OnRedirectEvent.Subscribe(
      [&](TDownloadItem&, const std::string& content, std::string& url, TRedirOptions& options) {
        redirectContent = content;
        const NameValueList answer(SplitLines(content));
        url = answer.Value("RedirectURL").empty() ? answer.Value("DownloadURL")
                                                  : answer.Value("RedirectURL");
        options.INeedRedirect = true;
        options.RedirectTheme = 1;
      });
  const std::string service = site_.Base() + "/client/download.php?SC_KEY=x&ID=" + id;
  ASSERT_TRUE(md_.AddTask(service, dir_.Path("dl/song.mp3.mtd"), true, 2, ""));
  md_.Schedule();
  // The download is complete; the task is finished once its owner has made the file.
  ASSERT_TRUE(WaitForState(0, KConverting));
  EXPECT_EQ(md_.CountUnfinished(), 1);
  EXPECT_EQ(md_.DownloadList().NextReadyIndex(), -1);
  Item(0).EndConversion(Status::Ok());
  EXPECT_EQ(Item(0).State(), KFinished);

  EXPECT_NE(redirectContent.find("/watch?v=" + id), std::string::npos);
  httplib::Client client(site_.Base());
  const std::string stream = client.Get(StreamUrl(id).substr(site_.Base().size()).c_str())->body;
  EXPECT_EQ(test::ReadFile(dir_.Path("dl/song.mp3.mtd")), stream);
  ASSERT_EQ(finished_.size(), 1u);
  EXPECT_EQ(finished_[0],
            "0:" + dir_.Path("dl/song.mp3.mtd") + "::" + std::to_string(stream.size()));
  EXPECT_EQ(Item(0).VideoId, id);
  EXPECT_EQ(Item(0).Percent, 100u);
  // Connecting for each of the three steps, data arriving, converting, then finished.
  EXPECT_EQ(events_.front(), (Event{0, KBeforeConnecting}));
  ASSERT_GE(events_.size(), 2u);
  EXPECT_EQ(events_[events_.size() - 2], (Event{0, KConverting}));
  EXPECT_EQ(events_.back(), (Event{0, KFinished}));
  EXPECT_EQ(md_.DownloadList().Key(0), service);
}

TEST_F(QueueTest, FailuresEndTheTaskAsFailed) {
  const auto ids = SongIds();
  const std::string notFound = StreamUrl(ids[2]);
  ASSERT_TRUE(site_.SetFault(ids[0], "drop"));
  ASSERT_TRUE(site_.SetFault(ids[1], "notoken"));
  ASSERT_TRUE(site_.SetFault(ids[2], "404"));
  ASSERT_TRUE(md_.AddTask(StreamUrl(ids[0]), dir_.Path("0.mtd"), false, 0, ""));
  ASSERT_TRUE(md_.AddTask(site_.Base() + "/watch?v=" + ids[1], dir_.Path("1.mtd"), true, 1, ""));
  ASSERT_TRUE(md_.AddTask(notFound, dir_.Path("2.mtd"), false, 0, ""));
  ASSERT_TRUE(md_.AddTask("", dir_.Path("3.mtd"), false, 0, ""));
  md_.SetMaxTasks(4);
  md_.Schedule();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(WaitForState(i, KFailed)) << i;
  EXPECT_TRUE(finished_.empty());
  // Each keeps why.
  const std::string reasons[] = {"", "names no stream", "404", "no address"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(Item(i).FailReason.empty()) << i;
    EXPECT_NE(Item(i).FailReason.find(reasons[i]), std::string::npos) << Item(i).FailReason;
    // What a failed task wrote (half a stream, an error page) is gone at once.
    EXPECT_FALSE(std::filesystem::exists(dir_.Path(std::to_string(i) + ".mtd"))) << i;
  }
  // Failed tasks run no more: nothing to ask about at the exit.
  EXPECT_FALSE(md_.IsBusy());
  EXPECT_EQ(md_.CountUnfinished(), 4);

  // A failed task can be reset and run again once the site is well.
  ASSERT_TRUE(site_.SetFault(ids[0], "none"));
  Item(0).Reset();
  EXPECT_EQ(Item(0).State(), KReady);
  EXPECT_TRUE(Item(0).FailReason.empty());
  md_.Schedule();
  EXPECT_TRUE(WaitForState(0, KConverting));
}

class SlowQueueTest : public QueueTest {
 protected:
  SlowQueueTest() : QueueTest({"--stream-seconds", "30"}) {}

  // Four tasks whose streams trickle, so that they stay running.
  void AddSlowTasks() {
    const auto ids = SongIds();
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(site_.SetFault(ids[i], "slow"));
      ASSERT_TRUE(
          md_.AddTask(StreamUrl(ids[i]), dir_.Path(std::to_string(i) + ".mtd"), false, 0, ""));
    }
  }
  std::vector<EDownloadState> States() {
    std::vector<EDownloadState> states;
    for (int i = 0; i < md_.DownloadList().Count(); ++i) states.push_back(Item(i).State());
    return states;
  }
  bool Running(int index) {
    return Item(index).State() == KBeforeConnecting || Item(index).State() == KDownloading;
  }
};

TEST_F(SlowQueueTest, ScheduleKeepsTheTopTasksRunning) {
  AddSlowTasks();
  md_.SetMaxTasks(2);
  md_.Schedule();
  EXPECT_EQ(States(),
            (std::vector<EDownloadState>{KBeforeConnecting, KBeforeConnecting, KReady, KReady}));

  // [A running, B ready, C running, D ready]: B starts, C goes back to ready.
  Item(1).Abort();
  Item(2).Start();
  events_.clear();
  md_.Schedule();
  EXPECT_TRUE(Running(0));
  EXPECT_TRUE(Running(1));
  EXPECT_EQ(Item(2).State(), KReady);
  EXPECT_EQ(Item(3).State(), KReady);
  EXPECT_EQ(events_, (std::vector<Event>{{1, KBeforeConnecting}, {2, KAbort}, {2, KReady}}));

  // None may run, then two again from the top.
  md_.SetMaxTasks(0);
  md_.Schedule();
  EXPECT_EQ(States(), (std::vector<EDownloadState>{KReady, KReady, KReady, KReady}));
  md_.SetMaxTasks(2);
  md_.DownloadList().MoveDown(0);  // moving starts nothing by itself
  EXPECT_EQ(States(), (std::vector<EDownloadState>{KReady, KReady, KReady, KReady}));
  md_.Schedule();
  EXPECT_TRUE(Running(0));
  EXPECT_TRUE(Running(1));
  EXPECT_EQ(md_.DownloadList().Key(1), StreamUrl(SongIds()[0]));
}

TEST_F(SlowQueueTest, ProgressRisesSteadilyAndAbortStartsOver) {
  AddSlowTasks();
  std::vector<uint64_t> readed;
  uint64_t total = 0;
  const Subscription progress =
      md_.OnProgress.Subscribe([&](TDownloadList&, int index, uint64_t totalSize, uint64_t bytes) {
        if (index == 0) readed.push_back(bytes), total = totalSize;
      });
  md_.SetMaxTasks(1);
  md_.Schedule();
  ASSERT_TRUE(WaitFor([&] { return readed.size() >= 3; }));
  EXPECT_TRUE(std::is_sorted(readed.begin(), readed.end()));
  EXPECT_GT(total, readed.back());
  EXPECT_EQ(Item(0).Percent, readed.back() * 100 / total);

  events_.clear();
  Item(0).Abort();
  EXPECT_EQ(events_, (std::vector<Event>{{0, KAbort}, {0, KReady}}));
  EXPECT_TRUE(Item(0).Aborted);
  // Nothing more comes from the stopped transfer.
  const size_t reports = readed.size();
  loop_.RunUntil([] { return false; }, 300ms);
  EXPECT_EQ(readed.size(), reports);
  // Nor is anything of it left: the task starts over, and the same song queued again must
  // not find its name taken.
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("0.mtd")));
}

TEST_F(SlowQueueTest, APausedTaskHoldsNoSlotAndItsResumeContinuesTheFileExactly) {
  AddSlowTasks();
  md_.SetMaxTasks(1);
  md_.Schedule();
  const std::string file = dir_.Path("0.mtd");
  ASSERT_TRUE(WaitFor([&] { return RegularFileSize(file).value_or(0) >= 16384; }));
  ASSERT_TRUE(Item(0).Pause());
  EXPECT_EQ(Item(0).State(), KReady);
  EXPECT_GE(RegularFileSize(file).value_or(0), 16384u) << "a pause keeps what came";
  md_.Schedule();
  EXPECT_FALSE(Running(0));
  EXPECT_TRUE(Running(1)) << "the paused task gave up its slot";

  // Hammered on a running task: each resume asks for the rest of what the file has.
  ASSERT_TRUE(WaitFor([&] { return Item(1).State() == KDownloading; }));
  for (int i = 0; i < 10; ++i) {
    Item(1).Pause();
    Item(1).Resume();
    md_.Schedule();
    loop_.RunUntil([] { return false; }, 30ms);
  }
  for (int i = 1; i < 4; ++i) Item(i).Pause();
  md_.Schedule();
  const auto ids = SongIds();
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(site_.SetFault(ids[i], "none"));
  md_.SetMaxTasks(2);
  Item(0).Resume();
  Item(1).Resume();
  md_.Schedule();
  ASSERT_TRUE(WaitForState(0, KConverting));
  ASSERT_TRUE(WaitForState(1, KConverting));
  httplib::Client client(site_.Base());
  for (int i = 0; i < 2; ++i) {
    const std::string whole = client.Get(StreamUrl(ids[i]).substr(site_.Base().size()))->body;
    EXPECT_EQ(ReadFileBytes(dir_.Path(std::to_string(i) + ".mtd")), whole) << i;
  }
  EXPECT_FALSE(Item(0).Pause()) << "a converting task has nothing to pause";
  EXPECT_EQ(Item(2).State(), KReady);
  EXPECT_TRUE(Item(2).Paused);
}

// A server that sends ranges continues the file; one that ignores them sends it whole, which
// replaces what the file had: either way the file is the stream, never a wrong splice.
TEST_F(QueueTest, AResumeAsksForTheRestAndTakesAWholeAnswerAsWell) {
  constexpr size_t kSize = 200000;
  const std::string stream = test::PatternBytes(0, kSize);
  for (const bool rangesServed : {true, false}) {
    SCOPED_TRACE(rangesServed ? "206" : "200");
    test::ScriptedHttpServer server;
    server.Serve("/song",
                 {.body = stream, .blockSize = 4096, .blockPause = std::chrono::milliseconds(20)});
    const std::string file = dir_.Path(rangesServed ? "ranged.mtd" : "whole.mtd");
    ASSERT_TRUE(md_.AddTask(server.Url("/song"), file, false, 0, ""));
    const int index = md_.DownloadList().Count() - 1;
    md_.Schedule();
    ASSERT_TRUE(WaitFor([&] { return RegularFileSize(file).value_or(0) >= 8192; }));
    ASSERT_TRUE(Item(index).Pause());
    ASSERT_TRUE(NetworkSettled(server.Url("/ping")));
    const uint64_t kept = RegularFileSize(file).value_or(0);
    ASSERT_GT(kept, 0u);
    ASSERT_LT(kept, kSize);
    if (rangesServed) {
      server.Serve("/song", {.status = 206,
                             .headers = {"Content-Range: bytes " + std::to_string(kept) + "-" +
                                         std::to_string(kSize - 1) + "/" + std::to_string(kSize)},
                             .body = stream.substr(kept)});
    } else {
      server.Serve("/song", {.body = stream});
    }
    Item(index).Resume();
    md_.Schedule();
    ASSERT_TRUE(WaitForState(index, KConverting));
    EXPECT_EQ(ReadFileBytes(file), stream);
    const std::vector<test::RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].Header("Range"), std::nullopt);
    EXPECT_EQ(requests[2].Header("Range"), "bytes=" + std::to_string(kept) + "-");
  }
}

// The site's slow stream sends a few KB every tenth of a second: the shown rate and time left
// are those that a clock beside the transfer measures.
TEST_F(SlowQueueTest, RateAndTimeLeftFollowTheTrueRate) {
  AddSlowTasks();
  using Clock = TransferRate::Clock;
  std::vector<std::pair<Clock::time_point, uint64_t>> seen;
  uint64_t total = 0;
  const Subscription progress =
      md_.OnProgress.Subscribe([&](TDownloadList&, int index, uint64_t totalSize, uint64_t bytes) {
        if (index != 0) return;
        seen.push_back({Clock::now(), bytes});
        total = totalSize;
      });
  md_.SetMaxTasks(1);
  md_.Schedule();
  ASSERT_TRUE(
      WaitFor([&] { return seen.size() > 2 && seen.back().first - seen.front().first > 4s; }));
  const std::chrono::duration<double> span = seen.back().first - seen.front().first;
  const double trueRate =
      static_cast<double>(seen.back().second - seen.front().second) / span.count();
  EXPECT_NEAR(Item(0).Rate.BytesPerSecond(), trueRate, trueRate * 0.2);
  const double trueLeft = static_cast<double>(total - seen.back().second) / trueRate;
  ASSERT_TRUE(Item(0).Rate.SecondsLeft());
  EXPECT_NEAR(static_cast<double>(*Item(0).Rate.SecondsLeft()), trueLeft, trueLeft * 0.2);
}

// Three downloads share the overall limit: from the moment all three run until the last has
// ended, the queue takes the limit's rate, neither more nor much less.
TEST_F(SlowQueueTest, ALimitHoldsTheWholeQueuesRate) {
  constexpr double kLimit = 384 * 1024;
  using Clock = std::chrono::steady_clock;
  const auto ids = SongIds();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(
        md_.AddTask(StreamUrl(ids[i]), dir_.Path(std::to_string(i) + ".mtd"), false, 0, ""));
  }
  network_.SetRateLimit(static_cast<uint64_t>(kLimit));
  std::array<uint64_t, 3> bytes{};
  std::optional<Clock::time_point> allRunning;
  uint64_t bytesWhenAllRunning = 0;
  const Subscription progress =
      md_.OnProgress.Subscribe([&](TDownloadList&, int index, uint64_t, uint64_t read) {
        bytes.at(index) = read;
        if (!allRunning && std::ranges::all_of(bytes, [](uint64_t b) { return b > 0; })) {
          allRunning = Clock::now();
          bytesWhenAllRunning = bytes[0] + bytes[1] + bytes[2];
        }
      });
  md_.SetMaxTasks(3);
  md_.Schedule();
  ASSERT_TRUE(WaitFor([&] {
    return Item(0).State() == KConverting && Item(1).State() == KConverting &&
           Item(2).State() == KConverting;
  }));
  const Clock::time_point end = Clock::now();
  ASSERT_TRUE(allRunning);
  uint64_t total = 0;
  for (int i = 0; i < 3; ++i)
    total += RegularFileSize(dir_.Path(std::to_string(i) + ".mtd")).value_or(0);
  const std::chrono::duration<double> span = end - *allRunning;
  ASSERT_GT(span.count(), 2.0) << "too short to tell a rate";
  EXPECT_NEAR(static_cast<double>(total - bytesWhenAllRunning) / span.count(), kLimit,
              kLimit * 0.1);
}

TEST_F(SlowQueueTest, DeleteAndClear) {
  AddSlowTasks();
  md_.SetMaxTasks(2);
  md_.Schedule();
  events_.clear();
  md_.DownloadList().Delete(0);  // no events for a deleted task
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(md_.DownloadList().Count(), 3);
  md_.DownloadList().Delete(7);
  EXPECT_EQ(md_.DownloadList().Count(), 3);
  md_.DownloadList().Clear();  // aborts with events, then empties
  EXPECT_EQ(events_, (std::vector<Event>{{0, KAbort}, {0, KReady}}));
  EXPECT_EQ(md_.DownloadList().Count(), 0);
}

TEST_F(QueueTest, SavedListComesBackWithFinishedAndReadyTasks) {
  const auto ids = SongIds();
  ASSERT_TRUE(site_.SetFault(ids[1], "slow"));
  ASSERT_TRUE(site_.SetFault(ids[2], "404"));
  ASSERT_TRUE(md_.AddTask(StreamUrl(ids[0]), dir_.Path("0.mtd"), false, 0, ""));
  ASSERT_TRUE(md_.AddTask(StreamUrl(ids[1]), dir_.Path("1.mtd"), false, 0, ""));
  ASSERT_TRUE(md_.AddTask(StreamUrl(ids[2]), dir_.Path("2.mtd"), false, 0, ""));
  Item(0).Comment.Add("Title=Rock & Roll");
  md_.SetMaxTasks(3);
  md_.Schedule();
  ASSERT_TRUE(WaitForState(0, KConverting));
  Item(0).EndConversion(Status::Ok());
  ASSERT_TRUE(WaitForState(2, KFailed));
  // The middle one is still on its way, as at an exit during a download.
  EXPECT_TRUE(Item(1).Running());
  ASSERT_TRUE(md_.DownloadList().SaveToFile(dir_.Path("downloadlist.sav")));

  TMultiDownloader reloaded(network_);
  reloaded.DownloadList().LoadFromFile(dir_.Path("downloadlist.sav"));
  ASSERT_EQ(reloaded.DownloadList().Count(), 3);
  EXPECT_EQ(reloaded.DownloadList().Items(0)->State(), KFinished);
  EXPECT_EQ(reloaded.DownloadList().Items(0)->Percent, 100u);
  EXPECT_EQ(Read(reloaded.DownloadList().Items(0)->Comment, taskparam::Title), "Rock & Roll");
  EXPECT_EQ(reloaded.DownloadList().Items(1)->State(), KReady);
  EXPECT_EQ(reloaded.DownloadList().Items(2)->State(), KReady);
  EXPECT_EQ(reloaded.CountUnfinished(), 2);
  // Loading the same file again adds nothing: their download files are taken.
  reloaded.DownloadList().LoadFromFile(dir_.Path("downloadlist.sav"));
  EXPECT_EQ(reloaded.DownloadList().Count(), 3);
  reloaded.DownloadList().ClearFinished();
  EXPECT_EQ(reloaded.DownloadList().Count(), 2);
}

TEST_F(QueueTest, ListIsSavedWithinASecondOfAChange) {
  ListSaver saver(md_.DownloadList(), loop_, dir_.Path("downloadlist.sav"));
  const Subscription changes = md_.OnListChanged.Subscribe([&] { saver.Changed(); });
  ASSERT_TRUE(md_.AddTask("http://h/a", dir_.Path("a.mtd"), false, 0, ""));
  ASSERT_TRUE(md_.AddTask("http://h/b", dir_.Path("b.mtd"), false, 0, ""));
  EXPECT_TRUE(test::ReadFile(dir_.Path("downloadlist.sav")).empty());
  ASSERT_TRUE(WaitFor([&] { return !test::ReadFile(dir_.Path("downloadlist.sav")).empty(); }));
  EXPECT_EQ(ParseSavedList(test::ReadFile(dir_.Path("downloadlist.sav"))).size(), 2u);
  md_.DownloadList().Delete(0);
  ASSERT_TRUE(saver.SaveNow());
  EXPECT_EQ(ParseSavedList(test::ReadFile(dir_.Path("downloadlist.sav"))).size(), 1u);
  // A folder that cannot be written: the error is kept and told once, the old file stays
  // whole, and the write is tried again until it works.
  ListSaver blocked(md_.DownloadList(), loop_, dir_.Path("blocked/downloadlist.sav"));
  std::vector<std::string> told;
  blocked.OnFailed = [&](const Status& failure) { told.push_back(failure.error); };
  test::WriteFile(dir_.Path("blocked"), "a file where the folder should be");
  EXPECT_FALSE(blocked.SaveNow());
  EXPECT_FALSE(blocked.LastError().empty());
  EXPECT_FALSE(blocked.SaveNow());
  EXPECT_EQ(told.size(), 1u);
  std::filesystem::remove(dir_.Path("blocked"));
  std::filesystem::create_directory(dir_.Path("blocked"));
  ASSERT_TRUE(loop_.RunUntil(
      [&] {
        return ParseSavedList(test::ReadFile(dir_.Path("blocked/downloadlist.sav"))).size() == 1;
      },
      ListSaver::kRetryDelay * 3));
  EXPECT_TRUE(blocked.LastError().empty());
  EXPECT_EQ(told.size(), 1u);
}

}  // namespace
}  // namespace tunevale
