/*
 * Tests PcmQueue, a fixed ring of stereo 16-bit frames between a writer thread and an audio
 * reader. Read hands out queued samples scaled by the volume, then silence, and moves the position
 * only by frames that were played. Write waits while the ring is full, until room appears or
 * Interrupt makes it return false. After MarkEnd, the reader reports the drain once, when the last
 * sample has been read.
 */
#include "player/pcm_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace tunevale {
namespace {

std::vector<std::int16_t> Frames(std::size_t count, std::int16_t value) {
  return std::vector<std::int16_t>(count * PcmQueue::kChannels, value);
}

std::vector<std::int16_t> Read(PcmQueue& queue, std::size_t frames) {
  // The buffer is prefilled with 77, so any sample that Read left untouched would show.
  std::vector<std::int16_t> samples(frames * PcmQueue::kChannels, 77);
  queue.Read(reinterpret_cast<std::uint8_t*>(samples.data()), frames * PcmQueue::kBytesPerFrame);
  return samples;
}

TEST(PcmQueue, HandsOutSamplesThenSilenceAndCountsOnlyWhatWasPlayed) {
  PcmQueue queue(8);
  queue.Restart(100);
  ASSERT_TRUE(queue.Write(Frames(3, 1000).data(), 3));
  queue.SetVolume(0.5);
  const auto out = Read(queue, 5);
  // Three frames at volume 0.5 give 500 each and the two frames missing are zeros, so the position
  // moves from 100 by three only and the queue counts as starved.
  EXPECT_EQ(out, (std::vector<std::int16_t>{500, 500, 500, 500, 500, 500, 0, 0, 0, 0}));
  EXPECT_EQ(queue.Position(), 103);
  EXPECT_TRUE(queue.Starved());

  // Paused: silence, and the samples stay.
  ASSERT_TRUE(queue.Write(Frames(2, 8).data(), 2));
  queue.SetPaused(true);
  // A paused read gives silence and keeps both the queued samples and the position.
  EXPECT_EQ(Read(queue, 2), Frames(2, 0));
  EXPECT_EQ(queue.Position(), 103);
  queue.SetPaused(false);
  queue.SetVolume(1.0);
  EXPECT_EQ(Read(queue, 2), Frames(2, 8));
}

TEST(PcmQueue, WrapsAroundTheRingAndTheWriterWaitsForRoom) {
  PcmQueue queue(4);
  std::vector<std::int16_t> song;
  for (std::int16_t i = 1; i <= 20; ++i)
    song.insert(song.end(), {i, static_cast<std::int16_t>(-i)});
  // Twenty frames go through a ring of four, so Write has to wait for the reader several times.
  std::thread writer([&] { EXPECT_TRUE(queue.Write(song.data(), 20)); });
  std::vector<std::int16_t> heard;
  while (heard.size() < song.size()) {
    const auto part = Read(queue, 3);
    // Silence while the writer has not caught up is not part of the song.
    for (std::size_t i = 0; i < part.size(); i += 2) {
      // No song sample is zero, so a zero left sample marks silence read before the writer caught
      // up.
      if (part[i] != 0) heard.insert(heard.end(), {part[i], part[i + 1]});
    }
  }
  writer.join();
  EXPECT_EQ(heard, song);
}

TEST(PcmQueue, TheEndIsReportedOnceWhenTheLastSampleWasReadAndInterruptWakesTheWriter) {
  PcmQueue queue(2);
  int drained = 0;
  queue.SetOnDrained([&] { ++drained; });
  ASSERT_TRUE(queue.Write(Frames(2, 5).data(), 2));
  queue.MarkEnd("broke off");
  // Reading one of the two frames does not drain, a read that takes the last one does, and later
  // reads do not report again.
  Read(queue, 1);
  EXPECT_EQ(drained, 0);
  Read(queue, 4);
  Read(queue, 4);
  EXPECT_EQ(drained, 1);
  EXPECT_EQ(queue.EndError(), "broke off");

  queue.Restart(0);
  // The two frames fill a ring of two, so the next Write has to wait.
  ASSERT_TRUE(queue.Write(Frames(2, 5).data(), 2));
  std::atomic<bool> done{false};
  bool written = true;
  std::thread writer([&] {
    written = queue.Write(Frames(1, 5).data(), 1);
    done = true;
  });
  // Until it lands: an interrupt before the writer waits does not count for it.
  while (!done) {
    queue.Interrupt();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  writer.join();
  // The interrupted Write returns false.
  EXPECT_FALSE(written);
}

}  // namespace
}  // namespace tunevale
