/*
 * Exercises NetworkThread end to end against a local scripted HTTP server: each test scripts
 * replies, starts a transfer with a progress and an end handler, and drives the UI-side EventLoop
 * until the handlers have run or a time limit passes. The fixture owns the loop, the server, a
 * temporary folder and the thread under test, so every test starts from a fresh server and an
 * empty folder. Results are judged both by what the handlers receive and by what the server
 * recorded of each request, and file downloads are checked byte by byte against the server's
 * pattern stream.
 */
#include "net/network_thread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/scripted_http_server.h"
#include "support/temp_dir.h"
#include "unit/net/net_test_support.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;
using test::ScriptedReply;

// 1024 * 1024 = 1,048,576 bytes, so the 100 MB cases below move 104,857,600 bytes.
constexpr std::uint64_t kMegabyte = 1024 * 1024;

// network_ is declared after loop_, so it is built after the loop and destroyed before it;
// progress_ is filled only by Fetch's progress handler or by tests that push to it themselves.
class NetworkThreadTest : public ::testing::Test {
 protected:
  // Every request goes to this test's own server and uses the short limits, so a stalled transfer
  // fails in about a second rather than hanging the test.
  HttpRequest Get(const std::string& path) {
    HttpRequest request;
    request.url = server_.Url(path);
    request.limits = test::QuickLimits();
    return request;
  }

  // Runs the request to its end; progress reports are collected.
  HttpResult Fetch(HttpRequest request) {
    // The end handler writes into this local, and the loop is polled until it is set or 30 seconds
    // pass.
    std::optional<HttpResult> result;
    network_.Start(std::move(request),
                   {[this](const HttpProgress& report) { progress_.push_back(report); },
                    [&](HttpResult end) { result = std::move(end); }});
    EXPECT_TRUE(loop_.RunUntil([&] { return result.has_value(); }, 30s));
    // On a timeout the failed EXPECT above is reported and a default HttpResult is returned, so
    // the caller's checks fail instead of dereferencing an empty optional.
    return result.value_or(HttpResult{});
  }

  EventLoop loop_;
  test::ScriptedHttpServer server_;
  test::TempDir temp_;
  NetworkThread network_{loop_};
  std::vector<HttpProgress> progress_;
};

// The end handler notes the thread it runs on; it must be the one running loop_, that is this test
// thread, not the network thread.
TEST_F(NetworkThreadTest, DeliversTheWholeBodyOnTheUiThread) {
  server_.Serve("/page", {.headers = {"Content-Type: text/html"}, .body = "<p>hello</p>"});
  std::optional<std::thread::id> endThread;
  std::optional<HttpResult> result;
  network_.Start(Get("/page"), {nullptr, [&](HttpResult end) {
                                  endThread = std::this_thread::get_id();
                                  result = std::move(end);
                                }});
  ASSERT_TRUE(loop_.RunUntil([&] { return result.has_value(); }, 10s));
  EXPECT_EQ(endThread, std::this_thread::get_id());
  EXPECT_TRUE(result->Completed()) << result->error;
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body, "<p>hello</p>");
  // "<p>hello</p>" is 3 + 5 + 4 = 12 bytes, both announced and received.
  EXPECT_EQ(result->contentLength, 12u);
  EXPECT_EQ(result->received, 12u);
}

// Each case expects one specific failure kind, a non-empty error text, no body and no more bytes
// received than the in-memory body limit, whether the server sent garbage, too much, too little or
// nothing.
TEST_F(NetworkThreadTest, BadAnswersEndInAClearFailureWithBoundedMemory) {
  struct Case {
    std::string name;
    ScriptedReply reply = {};
    HttpFailure expected;
    std::optional<std::string> url = {};  // the server's /case when none
    UnknownLength unknownLength = UnknownLength::kAllowed;
    std::optional<std::string> targetFile = {};
  };
  test::WriteFile(temp_.Path("secret.txt"), "local secret");
  std::string binary;
  // 4096 bytes cycling through all 256 byte values, sixteen times over.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>(i % 256);
  // Points at the test server's own port, so only the scheme can make this redirect fail.
  const std::string ftpUrl = "ftp://127.0.0.1:" + std::to_string(server_.Port()) + "/file";
  // In the trickle case one byte every 200 ms is about 5 bytes a second, far under the 100-byte,
  // one-second low-speed limit, so it ends in kTimedOut long before its billion bytes; the 100 MB
  // cases fail as kTooLarge with or without an announced length.
  const std::vector<Case> cases = {
      {"garbage instead of HTTP",
       {.raw = "GARBAGE\r\n\r\nmore garbage"},
       HttpFailure::kBadResponse},
      {"binary instead of HTTP", {.raw = binary}, HttpFailure::kBadResponse},
      {"closed without a word", {.raw = ""}, HttpFailure::kBadResponse},
      {"Content-Length not a number",
       {.body = "hello", .contentLength = "abc"},
       HttpFailure::kBadResponse},
      {"closed before the announced length",
       {.body = std::string(1000, 'x'), .closeAfter = 100},
       HttpFailure::kTruncated},
      {"redirect loop", test::Redirect("/case"), HttpFailure::kTooManyRedirects},
      {"redirect to a local file", test::Redirect("file://" + temp_.Path("secret.txt")),
       HttpFailure::kForbiddenScheme},
      {"redirect to ftp", test::Redirect(ftpUrl), HttpFailure::kForbiddenScheme},
      {.name = "a file address to begin with",
       .expected = HttpFailure::kForbiddenScheme,
       .url = "file://" + temp_.Path("secret.txt")},
      {"an empty address", {}, HttpFailure::kBadUrl, ""},
      {"nobody listens", {}, HttpFailure::kConnect, test::ClosedPortUrl()},
      {"never answers", {.silent = true}, HttpFailure::kTimedOut},
      {"endless trickle below the low-speed limit",
       {.patternBytes = 1'000'000'000,
        .omitContentLength = true,
        .blockSize = 1,
        .blockPause = 200ms},
       HttpFailure::kTimedOut},
      {"100 MB announced into memory", {.patternBytes = 100 * kMegabyte}, HttpFailure::kTooLarge},
      {"100 MB unannounced into memory",
       {.patternBytes = 100 * kMegabyte, .omitContentLength = true},
       HttpFailure::kTooLarge},
      {.name = "no length where one is required",
       .reply = {.body = "x", .omitContentLength = true},
       .expected = HttpFailure::kLengthMissing,
       .unknownLength = UnknownLength::kRefused},
      {.name = "a body without length where only an empty one may come",
       .reply = {.body = "x", .omitContentLength = true},
       .expected = HttpFailure::kLengthMissing,
       .unknownLength = UnknownLength::kEmptyOnly},
      {.name = "target folder missing",
       .reply = {.body = "x"},
       .expected = HttpFailure::kFile,
       .targetFile = temp_.Path("missing/target.bin")},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // The reply for this case is scripted at /case before the request, so the redirect-loop case
    // keeps pointing back at the path being fetched.
    server_.Serve("/case", testCase.reply);
    HttpRequest request = Get("/case");
    if (testCase.url) request.url = *testCase.url;
    request.unknownLength = testCase.unknownLength;
    request.targetFile = testCase.targetFile;
    const HttpResult result = Fetch(request);
    EXPECT_EQ(result.failure, testCase.expected) << result.error;
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(result.body.empty());
    EXPECT_LE(result.received, request.limits.maxMemoryBody);
  }
  // The kFile case must fail without creating the missing parent folder.
  EXPECT_FALSE(std::filesystem::exists(temp_.Path("missing")));
}

// Covers a 301 to a relative path, a 302 to an absolute URL on the same server and a 307 to a
// second server on another port, with a query string.
TEST_F(NetworkThreadTest, FollowsRedirectsAcrossPathsHostsAndPorts) {
  test::ScriptedHttpServer other;
  server_.Serve("/a", test::Redirect("/b", 301));
  server_.Serve("/b", test::Redirect(server_.Url("/c"), 302));
  server_.Serve("/c", test::Redirect(other.Url("/d?x=1"), 307));
  other.Serve("/d", {.body = "arrived"});
  const HttpResult result = Fetch(Get("/a"));
  EXPECT_TRUE(result.Completed()) << result.error;
  EXPECT_EQ(result.body, "arrived");
  std::vector<std::string> targets;
  for (const auto& request : server_.Requests()) targets.push_back(request.target);
  // The first server sees exactly the three hops in order and the second sees one request with its
  // query kept.
  EXPECT_EQ(targets, (std::vector<std::string>{"/a", "/b", "/c"}));
  ASSERT_EQ(other.Requests().size(), 1u);
  EXPECT_EQ(other.Requests()[0].target, "/d?x=1");
}

TEST_F(NetworkThreadTest, HttpsIsAnAllowedRedirectTarget) {
  // The plain server drops the TLS hello: the request gets as far as the handshake.
  server_.Serve("/to-tls", test::Redirect("https://127.0.0.1:" + std::to_string(server_.Port())));
  const HttpResult result = Fetch(Get("/to-tls"));
  // kConnect rather than kForbiddenScheme shows the https redirect passed the scheme check and
  // failed only in the handshake.
  EXPECT_EQ(result.failure, HttpFailure::kConnect) << result.error;
}

// Every request option is set to a non-default value, then checked against what the server
// recorded.
TEST_F(NetworkThreadTest, SendsMethodHeadersAndBodyAsAsked) {
  server_.Serve("/form", {.body = "taken"});
  HttpRequest request = Get("/form");
  request.method = HttpMethod::kPost;
  request.body = "a=1&b=x+y";
  request.headers = {"Content-Type: application/x-www-form-urlencoded", "X-Extra: yes"};
  request.agent = "Agent/1";
  request.accept = "text/*";
  request.referer = "http://example.invalid/from";
  request.userName = "user";
  request.password = "secret";
  request.useCache = false;
  request.http10 = true;
  EXPECT_EQ(Fetch(request).body, "taken");

  const test::RecordedRequest seen = test::OnlyRequest(server_);
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.target, "/form");
  // http10 makes the request line say HTTP/1.0.
  EXPECT_EQ(seen.version, "HTTP/1.0");
  EXPECT_EQ(seen.body, "a=1&b=x+y");
  EXPECT_EQ(seen.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(seen.Header("X-Extra"), "yes");
  EXPECT_EQ(seen.Header("User-Agent"), "Agent/1");
  EXPECT_EQ(seen.Header("Accept"), "text/*");
  EXPECT_EQ(seen.Header("Referer"), "http://example.invalid/from");
  // userName and password must come out as a Basic Authorization header.
  EXPECT_EQ(seen.Header("Authorization"), "Basic dXNlcjpzZWNyZXQ=");
  EXPECT_EQ(seen.Header("Pragma"), "no-cache");
  EXPECT_EQ(seen.Header("Cache-Control"), "no-cache");
  // A POST body is sent without an Expect header.
  EXPECT_EQ(seen.Header("Expect"), std::nullopt);
}

TEST_F(NetworkThreadTest, SendsNoAgentOrAcceptWhenNoneIsGiven) {
  server_.Serve("/plain", {.body = "x"});
  static_cast<void>(Fetch(Get("/plain")));  // the request is what counts here
  const test::RecordedRequest seen = test::OnlyRequest(server_);
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.Header("User-Agent"), std::nullopt);
  EXPECT_EQ(seen.Header("Accept"), std::nullopt);
  EXPECT_EQ(seen.Header("Pragma"), std::nullopt);
}

// A 100 MB download into a file: the result holds the size but no body, and the file must match
// the pattern exactly.
TEST_F(NetworkThreadTest, DownloadsALargeFileExactlyWithCoalescedProgress) {
  const std::uint64_t size = 100 * kMegabyte;
  server_.Serve("/stream.flv", {.patternBytes = size});
  HttpRequest request = Get("/stream.flv");
  request.targetFile = temp_.Path("stream.flv");
  const auto started = std::chrono::steady_clock::now();
  const HttpResult result = Fetch(request);
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(result.Completed()) << result.error;
  EXPECT_EQ(result.received, size);
  EXPECT_TRUE(result.body.empty());

  // Reports are at least an interval apart except the last, so their number is bounded by
  // the time the whole transfer took, however fast the blocks came.
  ASSERT_FALSE(progress_.empty());
  // took / progressInterval counts whole intervals elapsed; for example a 2.5 s transfer with a
  // 100 ms interval allows at most 25 + 2 = 27 reports.
  EXPECT_LE(progress_.size(), static_cast<std::size_t>(took / request.progressInterval) + 2);
  // Each report must show strictly more bytes than the one before.
  for (std::size_t i = 1; i < progress_.size(); ++i) {
    EXPECT_GT(progress_[i].received, progress_[i - 1].received);
  }
  EXPECT_EQ(progress_.back().received, size);
  EXPECT_EQ(progress_.back().contentLength, size);

  ASSERT_EQ(std::filesystem::file_size(temp_.Path("stream.flv")), size);
  std::ifstream file(temp_.Path("stream.flv"), std::ios::binary);
  std::string block(kMegabyte, '\0');
  // Reads the file in 1 MB blocks, 100 in all, each compared with the pattern at its offset so a
  // mismatch names where it is.
  for (std::uint64_t offset = 0; offset < size; offset += kMegabyte) {
    file.read(block.data(), static_cast<std::streamsize>(block.size()));
    ASSERT_EQ(block, test::PatternBytes(offset, kMegabyte)) << "at " << offset;
  }
}

// Six 1000-byte blocks 250 ms apart are slow enough that several of them are reported one by one,
// and the final report of all 6000 bytes must come before the end handler runs.
TEST_F(NetworkThreadTest, ReportsEachSlowBlockAndTheLastOneBeforeTheEnd) {
  server_.Serve("/slow", {.patternBytes = 6000, .blockSize = 1000, .blockPause = 250ms});
  HttpRequest request = Get("/slow");
  request.targetFile = temp_.Path("slow.bin");
  bool endSeen = false;
  bool progressAfterEnd = false;
  network_.Start(request, {[&](const HttpProgress& report) {
                             // Latches true if any report arrives once the end handler has run.
                             progressAfterEnd = progressAfterEnd || endSeen;
                             progress_.push_back(report);
                           },
                           [&](HttpResult) { endSeen = true; }});
  ASSERT_TRUE(loop_.RunUntil([&] { return endSeen; }, 20s));
  EXPECT_FALSE(progressAfterEnd);
  EXPECT_GE(progress_.size(), 3u);
  for (const HttpProgress& report : progress_) EXPECT_EQ(report.contentLength, 6000u);
  EXPECT_EQ(progress_.back().received, 6000u);
}

TEST_F(NetworkThreadTest, NothingIsReportedAfterCancel) {
  // 100-byte blocks every 50 ms are about 2000 bytes a second: above the low-speed limit, yet the
  // whole 100,000 bytes would take some 50 seconds, so cancelling midway is certain.
  server_.Serve("/trickle", {.patternBytes = 100'000, .blockSize = 100, .blockPause = 50ms});
  HttpRequest request = Get("/trickle");
  request.targetFile = temp_.Path("partial.bin");
  int reports = 0;
  bool ended = false;
  const auto id = network_.Start(
      request, {[&](const HttpProgress&) { ++reports; }, [&](HttpResult) { ended = true; }});
  // Cancel only once the transfer has really delivered data.
  ASSERT_TRUE(loop_.RunUntil([&] { return reports > 0; }, 10s));
  network_.Cancel(id);
  const int reportsAtCancel = reports;
  // 600 ms is many block pauses, so any report or end still on its way would show up.
  test::RunFor(loop_, 600ms);
  EXPECT_EQ(reports, reportsAtCancel);
  EXPECT_FALSE(ended);
  // The target file keeps the part written before the cancel, as a correct prefix of the pattern.
  test::ExpectStoppedPatternFile(temp_.Path("partial.bin"), 100'000);
}

TEST_F(NetworkThreadTest, CancelDropsAnEndAlreadyOnItsWay) {
  server_.Serve("/quick", {.body = "done"});
  bool ended = false;
  const auto id = network_.Start(Get("/quick"), {nullptr, [&](HttpResult) { ended = true; }});
  // The loop is not run: the end is posted but waits for the UI thread.
  for (int i = 0; i < 100 && server_.Requests().empty(); ++i) std::this_thread::sleep_for(10ms);
  // Gives the short transfer time to finish so its end is queued for the loop before Cancel.
  std::this_thread::sleep_for(300ms);
  network_.Cancel(id);
  // Running the loop now would deliver a queued end; Cancel must have dropped it.
  test::RunFor(loop_, 300ms);
  EXPECT_FALSE(ended);
}

TEST_F(NetworkThreadTest, AHandlerMayCancelItsOwnRequestAndStartAnother) {
  server_.Serve("/trickle", {.patternBytes = 100'000, .blockSize = 100, .blockPause = 50ms});
  server_.Serve("/next", {.body = "next"});
  // The progress handler reads first by reference; it only runs once the loop runs below, after
  // Start has returned and set it.
  NetworkThread::TransferId first = 0;
  bool firstEnded = false;
  std::string nextBody;
  first = network_.Start(Get("/trickle"), {[&](const HttpProgress&) {
                                             // Cancelling and starting a new transfer both happen
                                             // from inside a handler of the transfer being
                                             // cancelled.
                                             network_.Cancel(first);
                                             network_.Start(Get("/next"),
                                                            {nullptr, [&](HttpResult result) {
                                                               nextBody = result.body;
                                                             }});
                                           },
                                           [&](HttpResult) { firstEnded = true; }});
  ASSERT_TRUE(loop_.RunUntil([&] { return !nextBody.empty(); }, 10s));
  EXPECT_EQ(nextBody, "next");
  // The cancelled transfer's end must not show up even later.
  test::RunFor(loop_, 300ms);
  EXPECT_FALSE(firstEnded);
}

// Destroying a NetworkThread with a transfer still running must end it without calling its
// progress or end handler.
TEST_F(NetworkThreadTest, EndingTheThreadEndsRunningRequestsWithoutReports) {
  server_.Serve("/silent", {.silent = true});
  bool reported = false;
  {
    NetworkThread shortLived(loop_);
    HttpRequest request = Get("/silent");
    // A 60 s low-speed time keeps the silent server from ending the request through a timeout
    // during the test.
    request.limits.lowSpeedTime = 60s;
    shortLived.Start(request, {[&](const HttpProgress&) { reported = true; },
                               [&](HttpResult) { reported = true; }});
    // Waits up to a second so the transfer is surely in flight when shortLived goes out of scope.
    for (int i = 0; i < 100 && server_.Requests().empty(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(server_.Requests().size(), 1u);
  }
  // Any report posted during shutdown would be delivered by this run of the loop.
  test::RunFor(loop_, 200ms);
  EXPECT_FALSE(reported);
}

}  // namespace
}  // namespace tunevale
