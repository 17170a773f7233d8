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
    fetcher.Limits = test::QuickLimits();
    fetcher.OnDoneString = [this](THTTPGet& sender, const std::string& result) {
      EXPECT_EQ(&sender, &fetcher);
      EXPECT_FALSE(sender.Busy());
      EXPECT_EQ(std::this_thread::get_id(), uiThread);
      done.push_back(result);
    };
    fetcher.OnError = [this](THTTPGet& sender, const std::string& error) {
      EXPECT_EQ(&sender, &fetcher);
      EXPECT_FALSE(sender.Busy());
      EXPECT_EQ(std::this_thread::get_id(), uiThread);
      errors.push_back(error);
    };
  }

  bool RunUntilReported() {
    return loop.RunUntil([this] { return done.size() + errors.size() > 0; }, 20s);
  }

  const std::thread::id uiThread = std::this_thread::get_id();
  EventLoop loop;
  test::ScriptedHttpServer server;
  NetworkThread network{loop};
  THTTPGet fetcher{network};
  std::vector<std::string> done;
  std::vector<std::string> errors;
};

TEST_F(HttpGetTest, HandsTheWholeBodyToTheUiThreadWithItsOwnAgentAndTypes) {
  server.Serve("/search", {.body = "SearchKeyURL=http://x/results\r\nPage=2\r\n"});
  fetcher.URL = server.Url("/search?q=a+b");
  fetcher.Start();
  EXPECT_TRUE(fetcher.Busy());
  ASSERT_TRUE(RunUntilReported());
  EXPECT_EQ(done, (std::vector<std::string>{"SearchKeyURL=http://x/results\r\nPage=2\r\n"}));
  EXPECT_TRUE(errors.empty());

  const test::RecordedRequest seen = test::OnlyRequest(server);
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
    done.clear();
    errors.clear();
    server.Serve("/case", testCase.reply);
    fetcher.URL = testCase.url.empty() ? server.Url("/case") : testCase.url;
    fetcher.Start();
    ASSERT_TRUE(RunUntilReported());
    EXPECT_TRUE(done.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].empty());
  }
}

TEST_F(HttpGetTest, RefusesABodyAboveItsCap) {
  server.Serve("/huge", {.patternBytes = 2 * 1024 * 1024, .omitContentLength = true});
  fetcher.Limits.maxMemoryBody = 1024 * 1024;
  fetcher.URL = server.Url("/huge");
  fetcher.Start();
  ASSERT_TRUE(RunUntilReported());
  EXPECT_TRUE(done.empty());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("larger than 1048576 bytes"), std::string::npos) << errors[0];
}

TEST_F(HttpGetTest, IgnoresAStartWhileBusy) {
  server.Serve("/first", {.body = "first", .delay = 300ms});
  server.Serve("/second", {.body = "second"});
  fetcher.URL = server.Url("/first");
  fetcher.Start();
  fetcher.URL = server.Url("/second");
  fetcher.Start();
  ASSERT_TRUE(RunUntilReported());
  test::RunFor(loop, 300ms);
  EXPECT_EQ(done, (std::vector<std::string>{"first"}));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "/first");
}

TEST_F(HttpGetTest, AbortReportsNothingAndLeavesTheFetcherFree) {
  server.Serve("/slow", {.body = "slow", .delay = 300ms});
  server.Serve("/failing", {.status = 500, .body = "x", .delay = 300ms});
  server.Serve("/quick", {.body = "quick"});
  for (const char* path : {"/slow", "/failing"}) {
    fetcher.URL = server.Url(path);
    fetcher.Start();
    fetcher.Abort();
    EXPECT_FALSE(fetcher.Busy());
  }
  test::RunFor(loop, 700ms);
  EXPECT_TRUE(done.empty());
  EXPECT_TRUE(errors.empty());

  fetcher.URL = server.Url("/quick");
  fetcher.Start();
  ASSERT_TRUE(RunUntilReported());
  EXPECT_EQ(done, (std::vector<std::string>{"quick"}));
}

TEST_F(HttpGetTest, AnErrorHandlerMayStartTheSameRequestAgain) {
  server.Serve("/flaky", {.status = 500, .body = "busy"});
  fetcher.URL = server.Url("/flaky");
  fetcher.OnError = [this](THTTPGet& sender, const std::string&) {
    errors.push_back("again");
    server.Serve("/flaky", {.body = "answer"});
    sender.Start();
    EXPECT_TRUE(sender.Busy());
  };
  fetcher.Start();
  ASSERT_TRUE(loop.RunUntil([this] { return !done.empty(); }, 20s));
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(done, (std::vector<std::string>{"answer"}));
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(HttpGetTest, AFetcherDestroyedWhileBusyReportsNothing) {
  server.Serve("/slow", {.body = "slow", .delay = 200ms});
  bool reported = false;
  {
    THTTPGet shortLived(network);
    shortLived.URL = server.Url("/slow");
    shortLived.OnDoneString = [&](THTTPGet&, const std::string&) { reported = true; };
    shortLived.OnError = [&](THTTPGet&, const std::string&) { reported = true; };
    shortLived.Start();
  }
  test::RunFor(loop, 500ms);
  EXPECT_FALSE(reported);
}

}  // namespace
}  // namespace tunevale
