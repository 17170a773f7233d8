#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "net/http_request.h"
#include "support/scripted_http_server.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"

namespace tunevale::test {

// Limits that end a silent or crawling server within about a second.
inline HttpLimits QuickLimits() {
  HttpLimits limits;
  limits.connectTimeout = std::chrono::seconds(2);
  limits.lowSpeedBytes = 100;
  limits.lowSpeedTime = std::chrono::seconds(1);
  limits.fileFloorBytes = 100;
  limits.fileFloorTime = std::chrono::seconds(1);
  return limits;
}

// Runs the loop for the whole time: for checks that nothing (more) arrives.
inline void RunFor(EventLoop& loop, std::chrono::milliseconds time) {
  loop.RunUntil([] { return false; }, time);
}

// The one request the server got.
inline RecordedRequest OnlyRequest(const ScriptedHttpServer& server) {
  const std::vector<RecordedRequest> requests = server.Requests();
  EXPECT_EQ(requests.size(), 1u);
  return requests.empty() ? RecordedRequest{} : requests.front();
}

// A file whose transfer was stopped on the way holds some, not all, of the pattern stream,
// each byte in its place.
inline void ExpectStoppedPatternFile(const std::string& path, std::uint64_t wholeSize) {
  const std::string partial = ReadFile(path);
  EXPECT_GT(partial.size(), 0u);
  EXPECT_LT(partial.size(), wholeSize);
  EXPECT_EQ(partial, PatternBytes(0, partial.size()));
}

}  // namespace tunevale::test
