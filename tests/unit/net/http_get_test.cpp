/*
 * Tests THTTPGet, a fetcher that runs one GET at a time on a NetworkThread and reports either the
 * whole body through OnDoneString or an error through OnError. The fixture's handlers check that
 * each report names this fetcher, comes after Busy has cleared, and runs on the thread that built
 * the fixture. The cases cover the request headers, what counts as an error, the memory cap, Start
 * while busy, Abort, restarting from the error handler and destroying a busy fetcher.
 */
#include "net/http_get.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/scripted_http_server.h"
#include "unit/net/net_test_support.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;
using test::ScriptedReply;

// A fetcher whose reports are recorded.
class HttpGetTest : public ::testing::Test {
 protected:
  HttpGetTest() {
    fetcher_.Limits = test::QuickLimits();
    fetcher_.OnDoneString = [this](THTTPGet& sender, const std::string& result) {
      EXPECT_EQ(&sender, &fetcher_);
      // Busy is already false when either handler runs, which is what allows a handler to start a
      // new request.
      EXPECT_FALSE(sender.Busy());
      // Reports must arrive on the thread that created the fixture and runs the event loop.
      EXPECT_EQ(std::this_thread::get_id(), uiThread_);
      done_.push_back(result);
    };
    fetcher_.OnError = [this](THTTPGet& sender, const std::string& error) {
      EXPECT_EQ(&sender, &fetcher_);
      EXPECT_FALSE(sender.Busy());
      EXPECT_EQ(std::this_thread::get_id(), uiThread_);
      errors_.push_back(error);
    };
  }

  bool RunUntilReported() {
    // Stops at the first report of either kind, or after 20 s.
    return loop_.RunUntil([this] { return done_.size() + errors_.size() > 0; }, 20s);
  }

  const std::thread::id uiThread_ = std::this_thread::get_id();
  EventLoop loop_;
  test::ScriptedHttpServer server_;
  NetworkThread network_{loop_};
  THTTPGet fetcher_{network_};
  std::vector<std::string> done_;
  std::vector<std::string> errors_;
};

TEST_F(HttpGetTest, HandsTheWholeBodyToTheUiThreadWithItsOwnAgentAndTypes) {
  server_.Serve("/search", {.body = "SearchKeyURL=http://x/results\r\nPage=2\r\n"});
  fetcher_.URL = server_.Url("/search?q=a+b");
  fetcher_.Start();
  EXPECT_TRUE(fetcher_.Busy());
  ASSERT_TRUE(RunUntilReported());
  EXPECT_EQ(done_, (std::vector<std::string>{"SearchKeyURL=http://x/results\r\nPage=2\r\n"}));
  EXPECT_TRUE(errors_.empty());

  const test::RecordedRequest seen = test::OnlyRequest(server_);
  EXPECT_EQ(seen.target, "/search?q=a+b");
  EXPECT_EQ(seen.Header("User-Agent"), "UtilMind HTTPGet");
  EXPECT_EQ(seen.Header("Accept"), "*/*");
  EXPECT_EQ(seen.Header("Pragma"), std::nullopt);
}

TEST_F(HttpGetTest, ReportsAnErrorForWhatIsNoPage) {
  struct Case {
    std::string name;
    ScriptedReply reply;
    std::string url = {};  // the server's /case when empty
  };
  // Every case must produce exactly one non-empty error and no body. The cases are an empty body,
  // an error status with a page, a reply that is not HTTP, silence until the quick limits run out,
  // a refused connection and a file address.
  const std::vector<Case> cases = {
      {"empty body", {.body = ""}},
      {"404 with a page", {.status = 404, .body = "<h1>Not Found</h1>"}},
      {"500 with a page", {.status = 500, .body = "<h1>Oops</h1>"}},
      {"garbage", {.raw = "\x01\x02\x03 not http\r\n\r\n"}},
      {"never answers", {.silent = true}},
      {"nobody listens", {}, test::ClosedPortUrl()},
      {"a file address", {}, "file:///etc/hostname"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    done_.clear();
    errors_.clear();
    server_.Serve("/case", testCase.reply);
    fetcher_.URL = testCase.url.empty() ? server_.Url("/case") : testCase.url;
    fetcher_.Start();
    ASSERT_TRUE(RunUntilReported());
    EXPECT_TRUE(done_.empty());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_FALSE(errors_[0].empty());
  }
}

TEST_F(HttpGetTest, RefusesABodyAboveItsCap) {
  server_.Serve("/huge", {.patternBytes = 2 * 1024 * 1024, .omitContentLength = true});
  // 1024 * 1024 = 1048576 bytes. The 2 MiB body has no announced length, so the cap must be
  // enforced while reading, and the error quotes the cap.
  fetcher_.Limits.maxMemoryBody = 1024 * 1024;
  fetcher_.URL = server_.Url("/huge");
  fetcher_.Start();
  ASSERT_TRUE(RunUntilReported());
  EXPECT_TRUE(done_.empty());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("larger than 1048576 bytes"), std::string::npos) << errors_[0];
}

TEST_F(HttpGetTest, IgnoresAStartWhileBusy) {
  server_.Serve("/first", {.body = "first", .delay = 300ms});
  server_.Serve("/second", {.body = "second"});
  fetcher_.URL = server_.Url("/first");
  fetcher_.Start();
  fetcher_.URL = server_.Url("/second");
  // The second Start comes while the first request is still waiting out its 300 ms delay, so it is
  // ignored even though URL has changed.
  fetcher_.Start();
  ASSERT_TRUE(RunUntilReported());
  // Another 300 ms gives a second report time to appear, which would happen had the second Start
  // been taken.
  test::RunFor(loop_, 300ms);
  EXPECT_EQ(done_, (std::vector<std::string>{"first"}));
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].target, "/first");
}

TEST_F(HttpGetTest, AbortReportsNothingAndLeavesTheFetcherFree) {
  server_.Serve("/slow", {.body = "slow", .delay = 300ms});
  server_.Serve("/failing", {.status = 500, .body = "x", .delay = 300ms});
  server_.Serve("/quick", {.body = "quick"});
  for (const char* path : {"/slow", "/failing"}) {
    fetcher_.URL = server_.Url(path);
    fetcher_.Start();
    // Abort clears Busy at once, and both the body and the error that would have followed are
    // suppressed.
    fetcher_.Abort();
    EXPECT_FALSE(fetcher_.Busy());
  }
  // 700 ms covers both 300 ms delays, so any suppressed report would have arrived by now.
  test::RunFor(loop_, 700ms);
  EXPECT_TRUE(done_.empty());
  EXPECT_TRUE(errors_.empty());

  // The fetcher still works after two aborts.
  fetcher_.URL = server_.Url("/quick");
  fetcher_.Start();
  ASSERT_TRUE(RunUntilReported());
  EXPECT_EQ(done_, (std::vector<std::string>{"quick"}));
}

TEST_F(HttpGetTest, AnErrorHandlerMayStartTheSameRequestAgain) {
  server_.Serve("/flaky", {.status = 500, .body = "busy"});
  fetcher_.URL = server_.Url("/flaky");
  // This handler replaces the fixture's handler, so it skips the fixture's checks. It answers the
  // failure by serving a good body and starting the same request again from inside the callback.
  fetcher_.OnError = [this](THTTPGet& sender, const std::string&) {
    errors_.push_back("again");
    server_.Serve("/flaky", {.body = "answer"});
    sender.Start();
    EXPECT_TRUE(sender.Busy());
  };
  fetcher_.Start();
  ASSERT_TRUE(loop_.RunUntil([this] { return !done_.empty(); }, 20s));
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_EQ(done_, (std::vector<std::string>{"answer"}));
  // Two requests in all: the failed one and the restart.
  EXPECT_EQ(server_.Requests().size(), 2u);
}

TEST_F(HttpGetTest, AFetcherDestroyedWhileBusyReportsNothing) {
  server_.Serve("/slow", {.body = "slow", .delay = 200ms});
  bool reported = false;
  {
    // Destroyed at the end of this block while its request is still waiting out the 200 ms delay.
    THTTPGet shortLived(network_);
    shortLived.URL = server_.Url("/slow");
    shortLived.OnDoneString = [&](THTTPGet&, const std::string&) { reported = true; };
    shortLived.OnError = [&](THTTPGet&, const std::string&) { reported = true; };
    shortLived.Start();
  }
  // 500 ms is long enough for the reply to have come had the fetcher survived.
  test::RunFor(loop_, 500ms);
  EXPECT_FALSE(reported);
}

}  // namespace
}  // namespace tunevale
