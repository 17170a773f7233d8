/*
 * Checks how DownloadEvents turns the download queue's callbacks into what a list view shows and
 * into conversion jobs. The fixture queues three tasks at an address where nothing answers and
 * gives each a save path in a temporary folder. Task 0 also gets a length of 200 s, and a
 * recording view with three rows is attached. Every state change of an item then repaints its row
 * and the running-task label on each attached view. Finished downloads leave through the
 * constructor's callback, which here collects ConversionJob values in jobs_. Texts come from a
 * language function when one is given, English otherwise.
 */
#include "pipeline/download_events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "download/task_params.h"
#include "i18n/lang_keys.h"
#include "net/network_thread.h"
#include "pipeline/task_row.h"
#include "support/recording_download_list_view.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"

namespace tunevale {
namespace {

class DownloadEventsTest : public testing::Test {
 protected:
  // The view is attached before any state change, so every later change reaches it.
  DownloadEventsTest() {
    events_.AttachView(view_);
    for (const char* name : {"a", "b", "c"}) {
      md_.AddTask(std::string("http://127.0.0.1:1/") + name, std::string("/nonexistent/") + name,
                  true, 2, "");
    }
    Write(Item(0).Comment, taskparam::Long, 200);
    for (int i = 0; i < 3; ++i) {
      Write(Item(i).Comment, taskparam::SavePath, dir_.Path("music/song.mp3"));
    }
    // Rows 0 to 2 exist; updates for a row at or past this count are not painted.
    view_.rows = 3;
  }
  TDownloadItem& Item(int index) { return *md_.DownloadList().Items(index); }

  test::TempDir dir_;
  EventLoop loop_;
  NetworkThread network_{loop_};
  TMultiDownloader md_{network_};
  std::vector<ConversionJob> jobs_;
  // Built after md_, whose events it handles, and after jobs_, which its callback fills.
  DownloadEvents events_{md_, [this](const ConversionJob& job) { jobs_.push_back(job); }};
  test::RecordingDownloadListView view_;
};

TEST_F(DownloadEventsTest, RedirectAnswerNamesTheWatchPageWhichTheTaskKeeps) {
  struct Case {
    const char* answer;
    const char* url;
  };
  // A non-empty RedirectURL wins and an empty one falls back to DownloadURL. Keys match in any
  // case, and lines may end in \r, \n or \r\n. An answer with neither key gives an empty URL.
  const Case cases[] = {
      {"RedirectURL=http://a/watch?v=1\r\nDownloadURL=http://b/watch?v=1", "http://a/watch?v=1"},
      {"RedirectURL=\nDownloadURL=http://b/watch?v=2", "http://b/watch?v=2"},
      {"downloadurl=http://b/watch?v=3\rother=x", "http://b/watch?v=3"},
      {"Error=unknown video", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string url = "http://service/";
    TRedirOptions options{false, 0, "kept"};
    events_.mdRedirectEvent(Item(0), c.answer, url, options);
    EXPECT_EQ(url, c.url) << c.answer;
    // Whatever the answer, the first two fields become true and 1, and the third is left as it
    // was.
    EXPECT_EQ(options, (TRedirOptions{true, 1, "kept"}));
    // Kept as the song's source, which its file's tag names.
    EXPECT_EQ(Read(Item(0).Comment, taskparam::SourceURL), c.url) << c.answer;
  }
}

// A length of 600 MiB with 300 MiB done shows 50%; a zero length leaves the last text, and a row
// past the view's rows gets nothing.
TEST_F(DownloadEventsTest, ProgressShowsThePercentageOnlyWithALength) {
  events_.mdProgress(md_.DownloadList(), 1, 600ull << 20, 300ull << 20);
  EXPECT_EQ(view_.status[1], "50%");
  events_.mdProgress(md_.DownloadList(), 1, 0, 12345);
  EXPECT_EQ(view_.status[1], "50%");
  events_.mdProgress(md_.DownloadList(), 7, 100, 50);  // no such row
  EXPECT_EQ(view_.status.count(7), 0u);
}

// The label counts tasks that are downloading or connecting. Image 0 goes with Downloading and
// Converting, 1 with Ready, Failed and waiting to convert, and 2 with Finished.
TEST_F(DownloadEventsTest, StatesPaintTheRowAndCountTheRunningTasks) {
  Item(0).SetState(KDownloading);
  EXPECT_EQ(view_.status[0], "Downloading");
  EXPECT_EQ(view_.images[0], 0);
  // A length of 200 s shows as 03:20; task 2, given no length, shows 00:00.
  EXPECT_EQ(view_.lengths[0], "03:20");
  EXPECT_EQ(view_.lengths[0], FormatLength(200));
  EXPECT_EQ(view_.label, "1 task is running. ");
  Item(1).SetState(KDownloading);
  Item(2).SetState(KBeforeConnecting);
  EXPECT_EQ(view_.label, "2 tasks are running. ");
  EXPECT_EQ(view_.status[2], "Connecting");
  EXPECT_EQ(view_.lengths[2], "00:00");
  Item(0).SetState(KFinished);
  EXPECT_EQ(view_.status[0], "Finished");
  EXPECT_EQ(view_.images[0], 2);
  Item(1).SetState(KAbort);  // goes on to ready at once
  EXPECT_EQ(view_.status[1], "Ready");
  EXPECT_EQ(view_.images[1], 1);
  Item(2).SetState(KReady);
  EXPECT_EQ(view_.label, "No tasks.");

  // Rows that are not there yet are left alone; the label still follows.
  view_.rows = 0;
  view_.status.clear();
  Item(2).SetState(KDownloading);
  EXPECT_TRUE(view_.status.empty());
  EXPECT_EQ(view_.label, "1 task is running. ");
  // Minutes are not folded into hours: 6005 s is 100 min 5 s.
  EXPECT_EQ(FormatLength(6005), "100:05");
}

// With one task allowed, task 1 waits until task 0 fails and then starts connecting.
TEST_F(DownloadEventsTest, AFailedTaskLetsTheNextOneStart) {
  md_.SetMaxTasks(1);
  Item(0).SetState(KDownloading);
  EXPECT_EQ(Item(1).State(), KReady);
  Item(0).SetState(KFailed);
  EXPECT_EQ(view_.status[0], "Failed");
  EXPECT_EQ(view_.images[0], 1);
  EXPECT_EQ(Item(1).State(), KBeforeConnecting);
}

// A task that a yt-dlp service refused tells why in the language, in its row's hint as the
// queue's event sets it and as a rebuilt row has it; the refusal is kept as it came.
TEST_F(DownloadEventsTest, AServicesRefusalIsSaidInTheLanguage) {
  // The key and a %1 marker show which text was chosen and where the refusal's own words went.
  const auto langText = [](std::string_view key) { return "<" + std::string(key) + ": %1>"; };
  DownloadEvents said(
      md_, [](const ConversionJob&) {}, langText);
  test::RecordingDownloadListView saidView;
  saidView.rows = 3;
  said.AttachView(saidView);
  const std::string refusal =
      "http://127.0.0.1:1/t/client/download.php: the server answered with status 502: "
      "YTDLP_REFUSED: [youtube] x: Sign in to confirm you're not a bot";
  // Only the words after YTDLP_REFUSED: go into the text; the view of events_, which has no
  // language, shows the whole refusal.
  Item(1).Fail(refusal);
  EXPECT_EQ(saidView.hints[1],
            "<MSG_YTDLP_REFUSED: [youtube] x: Sign in to confirm you're not a bot>");
  // A row rebuilt from the item gets the same hint the event painted.
  EXPECT_EQ(RowOfTask(Item(1), langText).hint, saidView.hints[1]);
  EXPECT_EQ(view_.hints[1], refusal) << "without a language";
  EXPECT_EQ(Item(1).FailReason, refusal);
}

// A converting task waits for a free conversion first, and says so until its conversion begins.
TEST_F(DownloadEventsTest, AFailedRowTellsWhyAndAConvertingRowSaysSo) {
  // The failure text is the row's hint until Reset clears it.
  Item(1).Fail("http://x/: 404 Not Found");
  EXPECT_EQ(view_.status[1], "Failed");
  EXPECT_EQ(view_.hints[1], "http://x/: 404 Not Found");
  Item(1).Reset();
  EXPECT_EQ(view_.status[1], "Ready");
  EXPECT_EQ(view_.hints[1], "");

  // Until ConversionBegun is set and ConversionStarted is called, a converting task shows as
  // waiting, with image 1.
  Item(2).SetState(KConverting);
  EXPECT_EQ(view_.status[2], "Waiting to convert");
  EXPECT_EQ(view_.images[2], 1);
  Item(2).ConversionBegun = true;
  events_.ConversionStarted(2);
  EXPECT_EQ(view_.status[2], "Converting");
  EXPECT_EQ(view_.images[2], 0);
  EXPECT_EQ(RowOfTask(Item(2), {}).status, "Converting");
  // A converting task transfers nothing.
  EXPECT_EQ(view_.label, "No tasks.");
  // A second DownloadEvents on the same queue, with a language that returns the bare key; both
  // views follow each item change.
  DownloadEvents german(
      md_, [](const ConversionJob&) {},
      [](std::string_view key) { return "<" + std::string(key) + ">"; });
  test::RecordingDownloadListView germanView;
  germanView.rows = 3;
  german.AttachView(germanView);
  // A failed conversion puts its error into the row's hint.
  Item(2).EndConversion(Status::Error("cannot write tags"));
  EXPECT_EQ(view_.hints[2], "cannot write tags");
  Item(2).Reset();
  Item(2).SetState(KConverting);
  EXPECT_EQ(germanView.status[2], "<MSG_STATUS_WAITING_TO_CONVERT>");
  EXPECT_EQ(view_.status[2], "Waiting to convert");
  EXPECT_EQ(RowOfTask(Item(2), {}).status, "Waiting to convert");
  Item(2).ConversionBegun = true;
  german.ConversionStarted(2);
  EXPECT_EQ(germanView.status[2], "<MSG_STATUS_CONVERTING>");

  // The conversion's progress shows on its row alone, and only while it converts.
  german.ConversionProgressed(2, 45);
  EXPECT_EQ(germanView.status[2], "<MSG_STATUS_CONVERTING> 45%");
  const std::string notConverting = view_.status[1];
  // Row 1 is not converting, and task 2 below is finished, so both progress reports leave the
  // status as it was.
  events_.ConversionProgressed(1, 50);
  EXPECT_EQ(view_.status[1], notConverting);
  Item(2).SetState(KFinished);
  events_.ConversionProgressed(2, 99);
  EXPECT_EQ(view_.status[2], "Finished");
}

TEST_F(DownloadEventsTest, ATaskStartsOnlyWithASaveFolderItCanWrite) {
  test::WriteFile(dir_.Path("file"), "a file where a folder should be");
  const struct {
    std::string savePath;
    const char* reason;  // nullptr: it may start
  } cases[] = {
      {"", "has no file"},
      {dir_.Path("file/sub/song.mp3"), "cannot create the folder"},
      {dir_.Path("new/deeper/song.mp3"), nullptr},
  };
  // An empty save path means no file. A path under a regular file cannot have its folder made. A
  // new nested folder is created, and the task may start.
  for (const auto& c : cases) {
    TDownloadItem item;
    item.Comment.SetValue("SavePath", c.savePath);
    const Status status = events_.mdStartTask(item);
    if (!c.reason) {
      EXPECT_TRUE(status) << status.error;
      EXPECT_TRUE(std::filesystem::is_directory(dir_.Path("new/deeper")));
    } else {
      EXPECT_NE(status.error.find(c.reason), std::string::npos)
          << c.savePath << ": " << status.error;
    }
  }
  // Through the queue: the task fails before any transfer, and the next one starts.
  md_.SetMaxTasks(1);
  // Task 0 gets no save path; Schedule starts it, it fails with the reason as its hint before any
  // transfer, and task 1 starts in its place.
  Item(0).Comment.SetValue("SavePath", "");
  md_.Schedule();
  EXPECT_EQ(Item(0).State(), KFailed);
  EXPECT_NE(view_.hints[0].find("has no file"), std::string::npos);
  EXPECT_EQ(Item(1).State(), KBeforeConnecting);
}

TEST_F(DownloadEventsTest, FinishedDownloadGoesToTheConverterWithItsParameters) {
  Write(Item(0).Comment, taskparam::SavePath, "/music/Rock & Roll.mp3");
  Write(Item(0).Comment, taskparam::ConvertType, "mp3");
  Write(Item(0).Comment, taskparam::Title, "Rock & Roll");
  // The job carries the downloaded file's name as given, the save path, convert type and title as
  // written, and the 200 s length set in the fixture.
  events_.mdFinishedEvent(md_.DownloadList(), 0, "/tmp/Rock & Roll.mp3.mtd");
  ASSERT_EQ(jobs_.size(), 1u);
  EXPECT_EQ(jobs_[0].fileName, "/tmp/Rock & Roll.mp3.mtd");
  EXPECT_EQ(jobs_[0].savePath, "/music/Rock & Roll.mp3");
  EXPECT_EQ(jobs_[0].convertType, "mp3");
  EXPECT_EQ(jobs_[0].seconds, 200);
  EXPECT_EQ(jobs_[0].title, "Rock & Roll");
  // Without a language function, the English texts are used.
  EXPECT_EQ(RunningTasksText(3), "3 tasks are running. ");
}

// The running-task label is the language's, the count put into its "%1".
TEST(RunningTasksText, TakesTheLanguagesWords) {
  const auto german = [](std::string_view key) {
    const std::map<std::string_view, std::string> texts = {
        {langkey::MSG_TASKS_NONE, "Keine Aufträge."},
        {langkey::MSG_TASKS_ONE, "1 Auftrag läuft."},
        {langkey::MSG_TASKS_MANY, "%1 Aufträge laufen."}};
    // The map holds only the three keys used; at throws on any other.
    return texts.at(key);
  };
  EXPECT_EQ(RunningTasksText(0, german), "Keine Aufträge.");
  EXPECT_EQ(RunningTasksText(1, german), "1 Auftrag läuft.");
  EXPECT_EQ(RunningTasksText(7, german), "7 Aufträge laufen.");
}

}  // namespace
}  // namespace tunevale
