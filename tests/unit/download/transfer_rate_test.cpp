/*
 * Tests TransferRate, which is fed reports of bytes received, total size and time, and the helpers
 * that turn a rate and a time left into text.
 */
#include "download/transfer_rate.h"

#include <gtest/gtest.h>

namespace tunevale {
namespace {

using namespace std::chrono_literals;

TEST(TransferRate, SmoothsOverTheLastSecondsAndStartsAnewWhenTheFileDoes) {
  TransferRate rate;
  // A default time point serves as the start, since only the differences between report times
  // count.
  const auto start = TransferRate::Clock::time_point();
  EXPECT_EQ(rate.BytesPerSecond(), 0);
  EXPECT_EQ(rate.SecondsLeft(), std::nullopt);
  rate.Add(0, 1000000, start);
  EXPECT_EQ(rate.BytesPerSecond(), 0) << "one report tells no rate";
  // 10 KB/s for 5 s, then 50 KB/s: the window sees only the new pace after 3 s.
  for (int i = 1; i <= 10; ++i) rate.Add(i * 5000, 1000000, start + i * 500ms);
  EXPECT_NEAR(rate.BytesPerSecond(), 10000, 1);
  // After the first phase 50000 bytes are in, and eight steps of 25000 make 250000, so 750000
  // remain and 750000 / 50000 gives 15 seconds.
  for (int i = 1; i <= 8; ++i) rate.Add(50000 + i * 25000, 1000000, start + 5s + i * 500ms);
  EXPECT_NEAR(rate.BytesPerSecond(), 50000, 1);
  EXPECT_EQ(rate.BytesLeft(), 750000u);
  EXPECT_EQ(rate.SecondsLeft(), 15);

  // A received count below the last one restarts the measure: 1000 and then 3000 a second later
  // give 2000 B/s, and a total of 0 leaves the time left unknown.
  rate.Add(1000, 1000000, start + 10s);  // a whole answer after a resume
  EXPECT_EQ(rate.BytesPerSecond(), 0);
  rate.Add(3000, 0, start + 11s);
  EXPECT_NEAR(rate.BytesPerSecond(), 2000, 1);
  EXPECT_EQ(rate.SecondsLeft(), std::nullopt) << "no size, no time left";
}

TEST(TransferRate, Texts) {
  struct Case {
    double rate;
    const char* text;
  };
  // Units are powers of 1024: 870400 / 1024 = 850 KB/s, and 2516582 / 1048576 is about 2.4 MB/s.
  for (const Case& c : {Case{0, "0 KB/s"}, Case{870400, "850 KB/s"}, Case{2516582, "2.4 MB/s"}}) {
    EXPECT_EQ(FormatRate(c.rate), c.text);
  }
  EXPECT_EQ(FormatTimeLeft(7), "0:07");
  EXPECT_EQ(FormatTimeLeft(750), "12:30");
  EXPECT_EQ(FormatTimeLeft(3725), "1:02:05");
  EXPECT_EQ(FormatTimeLeft(-4), "0:00");
}

}  // namespace
}  // namespace tunevale
