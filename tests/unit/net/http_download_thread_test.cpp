/*
 * Tests THttpDownloadThread, a worker that runs one HTTP step into a file or into memory over a
 * shared NetworkThread, against a scripted local server. Step builds parameters with a single
 * attempt and quick limits. Worker attaches recorders for progress and for the end, and Run starts
 * the worker and spins the event loop until the end handler fires. The cases cover file content
 * and progress, the result rules for lengths, statuses and memory bodies, connection failure, form
 * posts, Stop, destroying the worker from its end handler, retries with ranges, the size cap and
 * the slow-transfer limits.
 */
#include "net/http_download_thread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/scripted_http_server.h"
#include "support/temp_dir.h"
#include "unit/net/net_test_support.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;
using test::ScriptedReply;

struct ProgressReport {
  std::string url;
  std::uint64_t bytesRead;
  std::uint64_t fileSize;
};

class HttpDownloadThreadTest : public ::testing::Test {
 protected:
  HttpDownloadParams Step(const std::string& path, bool toFile) {
    HttpDownloadParams params;
    params.AcceptTypes = "*/*";
    params.Agent = "MultiDownloader";
    params.URL = server.Url(path);
    // Every step writes to the same temporary file, so tests that run several steps remove it or
    // expect it to be rewritten.
    params.FileName = temp.Path("task.mp3.mtd");
    params.ToFile = toFile;
    params.Limits = test::QuickLimits();
    params.MaxAttempts = 1;  // tries again only where a test asks for it
    return params;
  }

  // A worker whose reports are recorded; ended is set by its end handler.
  std::unique_ptr<THttpDownloadThread> Worker(HttpDownloadParams params) {
    auto worker = std::make_unique<THttpDownloadThread>(network, std::move(params));
    worker->OnProgress = [this](THttpDownloadThread&, const std::string& url,
                                std::uint64_t bytesRead, std::uint64_t fileSize) {
      // Each report is kept for later checks; a report arriving after OnEnd has run counts as a
      // failure.
      EXPECT_FALSE(ended) << "progress after the end";
      progress.push_back({url, bytesRead, fileSize});
    };
    worker->OnEnd = [this](THttpDownloadThread&) { ended = true; };
    return worker;
  }

  // Runs the step to its end.
  std::unique_ptr<THttpDownloadThread> Run(HttpDownloadParams params) {
    // The shared end flag and the reports are reset so that each Run judges only its own worker.
    ended = false;
    progress.clear();
    auto worker = Worker(std::move(params));
    worker->Start();
    // The worker is returned even after a timeout, so the test can still inspect its state.
    EXPECT_TRUE(loop.RunUntil([this] { return ended; }, 20s));
    return worker;
  }

  EventLoop loop;
  test::ScriptedHttpServer server;
  test::TempDir temp;
  NetworkThread network{loop};
  std::vector<ProgressReport> progress;
  bool ended = false;
};

TEST_F(HttpDownloadThreadTest, WritesTheStreamToItsFileAndReportsProgress) {
  // 3 * 1024 * 1024 + 17 = 3145745 bytes.
  const std::uint64_t size = 3 * 1024 * 1024 + 17;
  server.Serve("/get_video", {.patternBytes = size});
  const auto worker = Run(Step("/get_video?video_id=abc&t=xyz", true));
  EXPECT_EQ(worker->State(), TransferState::kFinished);
  EXPECT_TRUE(worker->Result()) << worker->Error();
  EXPECT_EQ(worker->FileSize(), size);
  EXPECT_EQ(worker->BytesRead(), size);
  EXPECT_EQ(worker->HttpStatus(), 200);
  EXPECT_TRUE(worker->StringResult().empty());
  EXPECT_EQ(test::ReadFile(temp.Path("task.mp3.mtd")), test::PatternBytes(0, size));

  ASSERT_FALSE(progress.empty());
  // Every report carries the worker's address and the full size from the first one on; only
  // bytesRead grows, and the last report equals the size.
  for (const ProgressReport& report : progress) {
    EXPECT_EQ(report.url, worker->URL());
    EXPECT_EQ(report.fileSize, size);
  }
  EXPECT_EQ(progress.back().bytesRead, size);

  const test::RecordedRequest seen = test::OnlyRequest(server);
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.version, "HTTP/1.0");
  EXPECT_EQ(seen.target, "/get_video?video_id=abc&t=xyz");
  EXPECT_EQ(seen.Header("User-Agent"), "MultiDownloader");
  EXPECT_EQ(seen.Header("Accept"), "*/*");
  // Without the cache every request asks for a fresh copy.
  EXPECT_EQ(seen.Header("Pragma"), "no-cache");
}

TEST_F(HttpDownloadThreadTest, ResultFollowsTheLengthAndBodyRules) {
  struct Case {
    std::string name;
    ScriptedReply reply;
    bool toFile;
    bool binaryData = false;
    bool result;
    std::optional<std::string> fileAfter = {};  // nothing: no file was made
    std::string stringResult = {};
  };
  const std::string twenty = "0123456789abcdefghij";
  // Read together, the cases give these rules. A file body needs a length unless it is empty. A
  // short body fails but keeps what arrived, and a long one is cut at the announced length. An
  // error status fails even though its page is still written. Into memory, a page may lack a
  // length but must not be empty. BinaryData requires a length in both modes.
  const std::vector<Case> cases = {
      {.name = "whole body of the announced length",
       .reply = {.body = twenty},
       .toFile = true,
       .result = true,
       .fileAfter = twenty},
      {.name = "shorter than announced: the bytes that came stay",
       .reply = {.body = twenty, .closeAfter = 5},
       .toFile = true,
       .result = false,
       .fileAfter = twenty.substr(0, 5)},
      {.name = "longer than announced: cut at the length",
       .reply = {.body = twenty, .contentLength = "10"},
       .toFile = true,
       .result = true,
       .fileAfter = twenty.substr(0, 10)},
      {.name = "file body without length",
       .reply = {.body = twenty, .omitContentLength = true},
       .toFile = true,
       .result = false},
      {.name = "empty file body without length",
       .reply = {.body = "", .omitContentLength = true},
       .toFile = true,
       .result = true,
       .fileAfter = ""},
      {.name = "binary data without length",
       .reply = {.body = twenty, .omitContentLength = true},
       .toFile = true,
       .binaryData = true,
       .result = false},
      {.name = "error page of the announced length",
       .reply = {.status = 404, .body = "<h1>404</h1>"},
       .toFile = true,
       .result = false,
       .fileAfter = "<h1>404</h1>"},
      {.name = "page without length into memory",
       .reply = {.body = "page", .omitContentLength = true},
       .toFile = false,
       .result = true,
       .stringResult = "page"},
      {.name = "empty page into memory", .reply = {.body = ""}, .toFile = false, .result = false},
      {.name = "error page into memory",
       .reply = {.status = 500, .body = "oops"},
       .toFile = false,
       .result = false,
       .stringResult = "oops"},
      {.name = "binary data without length into memory",
       .reply = {.body = "page", .omitContentLength = true},
       .toFile = false,
       .binaryData = true,
       .result = false},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // The file is removed before each case, so the check that no file was made sees only this
    // case's step.
    std::filesystem::remove(temp.Path("task.mp3.mtd"));
    server.Serve("/step", testCase.reply);
    HttpDownloadParams params = Step("/step", testCase.toFile);
    params.BinaryData = testCase.binaryData;
    const auto worker = Run(params);
    EXPECT_EQ(worker->Result(), testCase.result) << worker->Error();
    // An error text is present exactly when the result is false.
    EXPECT_EQ(worker->Error().empty(), testCase.result);
    EXPECT_EQ(worker->StringResult(), testCase.stringResult);
    if (testCase.fileAfter) {
      EXPECT_EQ(test::ReadFile(temp.Path("task.mp3.mtd")), *testCase.fileAfter);
    } else {
      EXPECT_FALSE(std::filesystem::exists(temp.Path("task.mp3.mtd")));
    }
  }
}

TEST_F(HttpDownloadThreadTest, AStepThatCannotConnectFails) {
  HttpDownloadParams params = Step("/", true);
  // Nothing listens at this address, so the step fails before any file is created.
  params.URL = test::ClosedPortUrl();
  const auto worker = Run(params);
  EXPECT_FALSE(worker->Result());
  EXPECT_EQ(worker->State(), TransferState::kFailed);
  EXPECT_FALSE(worker->Error().empty());
  EXPECT_FALSE(std::filesystem::exists(temp.Path("task.mp3.mtd")));
}

TEST_F(HttpDownloadThreadTest, PostsTheFormBodyWithItsContentType) {
  server.Serve("/client/download.php", {.body = "URL=http://video/watch?v=abc"});
  HttpDownloadParams params = Step("/client/download.php", false);
  // The form body is sent exactly as given, already encoded.
  params.PostQuery = "ID=abc&TITLE=a+b%26c";
  params.Referer = "http://127.0.0.1/";
  const auto worker = Run(params);
  EXPECT_TRUE(worker->Result()) << worker->Error();
  EXPECT_EQ(worker->StringResult(), "URL=http://video/watch?v=abc");

  const test::RecordedRequest seen = test::OnlyRequest(server);
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.version, "HTTP/1.0");
  EXPECT_EQ(seen.body, "ID=abc&TITLE=a+b%26c");
  EXPECT_EQ(seen.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(seen.Header("Referer"), "http://127.0.0.1/");
}

TEST_F(HttpDownloadThreadTest, StopEndsTheStepSilentlyAndKeepsTheBytesSoFar) {
  server.Serve("/stream", {.patternBytes = 200'000, .blockSize = 500, .blockPause = 50ms});
  auto worker = Worker(Step("/stream", true));
  worker->Start();
  // Waits for the first progress report so that Stop lands mid-transfer. At 500 bytes every 50 ms,
  // the 200000 bytes would take about 20 s.
  ASSERT_TRUE(loop.RunUntil([this] { return !progress.empty(); }, 10s));
  worker->Stop();
  // Stop takes effect at once: the state is already kAborted when the call returns.
  EXPECT_EQ(worker->State(), TransferState::kAborted);
  EXPECT_FALSE(worker->Result());
  const std::size_t reportsAtStop = progress.size();
  // Running the loop another 500 ms shows that no late progress report and no end report follow.
  test::RunFor(loop, 500ms);
  EXPECT_EQ(progress.size(), reportsAtStop);
  EXPECT_FALSE(ended);
  test::ExpectStoppedPatternFile(temp.Path("task.mp3.mtd"), 200'000);
}

TEST_F(HttpDownloadThreadTest, TheEndHandlerMayDestroyTheWorker) {
  server.Serve("/page", {.body = "page"});
  auto worker = std::make_unique<THttpDownloadThread>(network, Step("/page", false));
  std::string content;
  // The handler resets the worker's only owner while running inside the worker's own callback. The
  // worker must tolerate that, and the text is read before the reset.
  worker->OnEnd = [&](THttpDownloadThread& ended) {
    content = ended.StringResult();
    worker.reset();
  };
  worker->Start();
  // The pointer turning null shows that OnEnd has run.
  ASSERT_TRUE(loop.RunUntil([&] { return worker == nullptr; }, 10s));
  EXPECT_EQ(content, "page");
}

// A broken transfer is tried again after a growing pause, asking for the rest of the file;
// a refusal is not.
TEST_F(HttpDownloadThreadTest, ABrokenTransferIsTriedAgainWithARangeAndARefusalIsNot) {
  ScriptedReply broken;
  broken.patternBytes = 100000;
  broken.closeAfter = 30000;
  server.Serve("/broken", broken);
  server.Serve("/missing", {404, {}, "Not Found"});
  HttpDownloadParams params = Step("/broken", true);
  params.MaxAttempts = 3;
  params.RetryPause = 50ms;
  std::vector<int> attempts;
  auto worker = Worker(params);
  // OnRetry receives the number of the try about to start, so three attempts report 2 and 3.
  worker->OnRetry = [&](THttpDownloadThread&, int attempt) { attempts.push_back(attempt); };
  ended = false;
  worker->Start();
  ASSERT_TRUE(loop.RunUntil([this] { return ended; }, 20s));
  EXPECT_FALSE(worker->Result());
  EXPECT_EQ(attempts, (std::vector<int>{2, 3}));
  EXPECT_EQ(worker->Attempt(), 3);
  EXPECT_NE(worker->Error().find("(try 3)"), std::string::npos) << worker->Error();
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // The first try asks for the whole file.
  EXPECT_FALSE(requests[0].Header("Range"));
  // This server ignores ranges and sends it all again: each try starts the file anew.
  EXPECT_EQ(requests[1].Header("Range"), "bytes=30000-");
  EXPECT_EQ(requests[2].Header("Range"), "bytes=30000-");
  // Every try rewrote the file from its start and was cut at 30000 bytes, so the file holds 30000
  // bytes, not 90000.
  EXPECT_EQ(std::filesystem::file_size(temp.Path("task.mp3.mtd")), 30000u);

  HttpDownloadParams missing = Step("/missing", true);
  missing.MaxAttempts = 3;
  missing.RetryPause = 50ms;
  // A 404 is a refusal and is not retried, so only one more request arrives, bringing the total to
  // four.
  const auto refused = Run(missing);
  EXPECT_FALSE(refused->Result());
  EXPECT_EQ(refused->Attempt(), 1);
  EXPECT_EQ(server.Requests().size(), 4u);
}

// A resume takes only the rest of the file: a 206 of another range, or a 416, starts the file
// over, and a try that got nothing keeps what the file holds.
TEST_F(HttpDownloadThreadTest, AResumeContinuesOnlyWhereTheFileEnds) {
  constexpr std::uint64_t kSize = 100000;
  const std::string rest = test::PatternBytes(30000, kSize - 30000);
  // The first answer in every case: 30000 of the 100000 bytes, then the connection closes.
  const ScriptedReply broken = {.patternBytes = kSize, .closeAfter = 30000};
  const ScriptedReply fromStart = {
      .status = 206, .headers = {"Content-Range: bytes 0-99999/100000"}, .patternBytes = kSize};
  const ScriptedReply refused = {.status = 416, .body = "Range Not Satisfiable"};
  // closeAfter 0 closes before any body byte, so this try adds nothing to the file.
  const ScriptedReply nothing = {.status = 206,
                                 .headers = {"Content-Range: bytes 30000-99999/100000"},
                                 .body = rest,
                                 .closeAfter = 0};
  const ScriptedReply theRest = {
      .status = 206, .headers = {"Content-Range: bytes 30000-99999/100000"}, .body = rest};
  struct Case {
    std::string name;
    std::vector<ScriptedReply> later;  // the answers after the first, one per try
    // The expected Range header of each request. Nullopt means none was sent, as on the first try
    // and on a request that starts the file over.
    std::vector<std::optional<std::string>> ranges;
    bool result;
  };
  const std::vector<Case> cases = {
      {"a 206 from byte 0 is not spliced on: the file starts over",
       {fromStart},
       {std::nullopt, "bytes=30000-", std::nullopt},
       true},
      {"a 416 starts the file over",
       {refused},
       {std::nullopt, "bytes=30000-", std::nullopt},
       false},
      {"a try that got nothing asks for the same rest again",
       {nothing, theRest},
       {std::nullopt, "bytes=30000-", "bytes=30000-"},
       true},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // Each case gets its own server so that its request log starts empty.
    test::ScriptedHttpServer own;
    own.Serve("/s", broken);
    HttpDownloadParams params = Step("/s", true);
    params.URL = own.Url("/s");
    params.MaxAttempts = 4;
    params.RetryPause = 20ms;
    auto worker = Worker(params);
    // Switches the server's answer before each counted try. In the first two cases the start-over
    // request follows without a new OnRetry and gets the same answer as the try before it, which
    // is why three ranges are expected with only one later reply.
    worker->OnRetry = [&](THttpDownloadThread&, int attempt) {
      own.Serve("/s", testCase.later.at(attempt - 2));
    };
    ended = false;
    worker->Start();
    ASSERT_TRUE(loop.RunUntil([this] { return ended; }, 20s));
    EXPECT_EQ(worker->Result(), testCase.result) << worker->Error();
    const auto requests = own.Requests();
    ASSERT_EQ(requests.size(), testCase.ranges.size());
    for (size_t i = 0; i < requests.size(); ++i) {
      EXPECT_EQ(requests[i].Header("Range"), testCase.ranges[i]) << i;
    }
    if (testCase.result) {
      EXPECT_EQ(test::ReadFile(temp.Path("task.mp3.mtd")), test::PatternBytes(0, kSize));
      EXPECT_EQ(worker->BytesRead(), kSize);
    } else {
      // The failing case ends on the 416, and the error message names that status.
      EXPECT_NE(worker->Error().find("status 416"), std::string::npos) << worker->Error();
    }
  }
}

// A stream that announces more than the cap (a terabyte of zeros) fails before a byte is
// written. The message names the address without its query.
TEST_F(HttpDownloadThreadTest, AStreamBeyondTheCapFailsAtOnce) {
  // Only the announced length is judged; none of the 300000 bytes actually served is read.
  server.Serve("/huge", {.patternBytes = 300000, .contentLength = "1099511627776"});
  HttpDownloadParams params = Step("/huge?SC_KEY=long&TITLE=parameters", true);
  // The cap of 100000 is below both the announced length and the number of bytes served.
  params.Limits.maxFileBody = 100000;
  const auto worker = Run(params);
  EXPECT_FALSE(worker->Result());
  EXPECT_EQ(worker->BytesRead(), 0u);
  EXPECT_NE(worker->Error().find("/huge: the stream is larger than"), std::string::npos)
      << worker->Error();
  EXPECT_EQ(worker->Error().find("SC_KEY"), std::string::npos) << worker->Error();
  EXPECT_FALSE(std::filesystem::exists(temp.Path("task.mp3.mtd")));
}

// A stream that trickles fails on its rate floor, a page on its time limit, though neither
// ever stalls.
TEST_F(HttpDownloadThreadTest, ATrickleFailsOnTheRateFloorOrTheTimeLimit) {
  ScriptedReply trickle;
  trickle.patternBytes = 100000;
  trickle.blockSize = 16;
  // 16 bytes every 100 ms is 160 bytes a second. That is above lowSpeedBytes of 1, so the 30 s
  // low-speed check never fires, but over 2 s it gives 320 bytes, below the file floor of 1000.
  trickle.blockPause = 100ms;
  server.Serve("/trickle", trickle);
  for (const bool toFile : {true, false}) {
    HttpDownloadParams params = Step("/trickle", toFile);
    params.Limits.lowSpeedBytes = 1;
    params.Limits.lowSpeedTime = std::chrono::seconds(30);
    params.Limits.fileFloorBytes = 1000;
    params.Limits.fileFloorTime = std::chrono::seconds(2);
    // For the memory step, the 2 s page timeout ends the transfer; at 160 bytes a second, 100000
    // bytes would need over ten minutes.
    params.Limits.pageTimeout = 2s;
    const auto started = std::chrono::steady_clock::now();
    const auto worker = Run(params);
    EXPECT_FALSE(worker->Result()) << toFile;
    EXPECT_FALSE(worker->Error().empty());
    // Both steps end well before 10 s, far inside the 30 s low-speed window.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << toFile;
    // Some bytes did arrive, so the failure comes from the limits and not from a transfer that
    // never started.
    EXPECT_GT(worker->BytesRead(), 0u) << toFile;
  }
}

}  // namespace
}  // namespace tunevale
