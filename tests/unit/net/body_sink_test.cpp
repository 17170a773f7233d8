/*
 * Tests requests whose body is handed to a bodySink callback block by block instead of being kept
 * in the result. The fixture's Fetch starts a request on a NetworkThread and records every block
 * and the announced length under a mutex. It then spins the event loop until the end handler
 * stores the result. The cases cover the order of the length and the blocks, error pages, a sink
 * that refuses more data, and resumed requests that must receive exactly the range asked for.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>

#include "net/network_thread.h"
#include "support/scripted_http_server.h"
#include "unit/net/net_test_support.h"
#include "util/event_loop.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;

// A request whose body goes block by block to a sink instead of into memory.
class BodySinkTest : public ::testing::Test {
 protected:
  HttpResult Fetch(const std::string& path, std::size_t acceptUpTo = SIZE_MAX,
                   std::uint64_t resumeFrom = 0) {
    HttpRequest request;
    request.url = server_.Url(path);
    request.resumeFrom = resumeFrom;
    request.limits = test::QuickLimits();
    // Returning false asks the transfer to stop. With acceptUpTo 100000 and 65536-byte blocks, the
    // second block brings the total to 131072 and the sink answers false.
    request.bodySink = [this, acceptUpTo](std::string_view block) {
      std::lock_guard lock(mutex_);
      sunk_.append(block);
      ++blocks_;
      return sunk_.size() < acceptUpTo;
    };
    request.sinkLength = [this](std::uint64_t length) {
      std::lock_guard lock(mutex_);
      length_ = length;
      // Recording how many blocks came before the length lets a test check that the length is
      // announced first.
      blocksBeforeLength_ = blocks_;
    };
    std::optional<HttpResult> result;
    network_.Start(std::move(request), {nullptr, [&](HttpResult end) { result = std::move(end); }});
    EXPECT_TRUE(loop_.RunUntil([&] { return result.has_value(); }, 30s));
    // If no result arrives within 30 s, the failed expectation above is recorded and a default
    // HttpResult is returned.
    return result.value_or(HttpResult{});
  }

  EventLoop loop_;
  test::ScriptedHttpServer server_;
  NetworkThread network_{loop_};
  std::mutex mutex_;
  std::string sunk_;
  int blocks_ = 0;
  std::optional<std::uint64_t> length_;
  int blocksBeforeLength_ = -1;
};

TEST_F(BodySinkTest, TheBodyArrivesInBlocksAfterItsLengthAndIsNotKept) {
  server_.Serve("/stream",
                {.body = "FLV", .patternBytes = 300000, .blockSize = 65536, .blockPause = 20ms});
  const HttpResult result = Fetch("/stream");
  EXPECT_TRUE(result.Completed()) << result.error;
  // The 3 body bytes plus 300000 pattern bytes make 300003. They are counted in received even
  // though body stays empty.
  EXPECT_EQ(result.received, 300003u);
  EXPECT_TRUE(result.body.empty());
  EXPECT_EQ(sunk_, "FLV" + test::PatternBytes(0, 300000));
  EXPECT_GT(blocks_, 1);
  EXPECT_EQ(length_, 300003u);
  // No block came before the length, so the length callback ran before any data did.
  EXPECT_EQ(blocksBeforeLength_, 0);
}

TEST_F(BodySinkTest, AnErrorPageStaysOutOfTheSinkAndASinkThatRefusesEndsTheTransfer) {
  server_.Serve("/missing", {.status = 404, .body = "Not Found"});
  const HttpResult missing = Fetch("/missing");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, "Not Found");
  // The 404 page goes into result.body and nothing reaches the sink.
  EXPECT_TRUE(sunk_.empty());

  server_.Serve("/long", {.patternBytes = 10'000'000, .blockSize = 65536});
  const HttpResult refused = Fetch("/long", 100000);
  EXPECT_FALSE(refused.Completed());
  EXPECT_FALSE(refused.error.empty());
  // The transfer stops far short of its 10000000 bytes. The bound of 1000000 still allows a few
  // blocks past the refusal.
  EXPECT_LT(sunk_.size(), 1'000'000u);
}

// A sink asked for the rest from a byte takes the 206 of that rest, and nothing else: a whole
// body or another part would land where the rest belongs.
TEST_F(BodySinkTest, ASinkAskedForTheRestTakesOnlyThatRest) {
  server_.Serve("/rest", {.status = 206,
                          .headers = {"Content-Range: bytes 1000-1099/1100"},
                          .body = test::PatternBytes(1000, 100)});
  const HttpResult rest = Fetch("/rest", SIZE_MAX, 1000);
  EXPECT_TRUE(rest.Completed()) << rest.error;
  EXPECT_EQ(rest.status, 206);
  EXPECT_EQ(sunk_, test::PatternBytes(1000, 100));
  ASSERT_EQ(server_.Requests().size(), 1u);
  // A resume from byte 1000 is sent as the open-ended range bytes=1000-.
  EXPECT_EQ(server_.Requests()[0].Header("Range"), "bytes=1000-");

  // Each reply is wrong for a resume from byte 1000: a 200 carrying the whole body, a 206 that
  // starts at byte 0, and a 416.
  const struct {
    const char* path;
    test::ScriptedReply reply;
  } refusals[] = {
      {"/whole", {.body = test::PatternBytes(0, 1100)}},
      {"/other", {.status = 206, .headers = {"Content-Range: bytes 0-1099/1100"}, .body = "x"}},
      {"/refused", {.status = 416, .body = "Range Not Satisfiable"}},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.path);
    // The sink buffer is shared across fetches, so it is cleared before each refusal.
    sunk_.clear();
    server_.Serve(refusal.path, refusal.reply);
    const HttpResult result = Fetch(refusal.path, SIZE_MAX, 1000);
    EXPECT_EQ(result.failure, HttpFailure::kRangeMismatch);
    // The error message names the start byte that was requested.
    EXPECT_NE(result.error.find("1000"), std::string::npos) << result.error;
    EXPECT_TRUE(sunk_.empty());
  }
}

}  // namespace
}  // namespace tunevale
