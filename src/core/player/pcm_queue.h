#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tunevale {

// Decoded sound on its way from the decoder to the sound output: 44100 Hz, two channels,
// signed 16-bit samples, interleaved. A ring of a second or two, so the decoder runs only a
// little ahead of what is heard; the decoder waits while it is full. The output always gets
// as many bytes as it asks for: the samples, or silence while paused or while none are there.
class PcmQueue {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;
  static constexpr int kBytesPerFrame = kChannels * 2;

  using Clock = std::chrono::steady_clock;

  explicit PcmQueue(std::size_t capacityFrames = kSampleRate * 3 / 2);

  // The decoder's side. Write waits while the ring is full; false when Interrupt or Close
  // came first (what was not taken is dropped).
  bool Write(const std::int16_t* samples, std::size_t frames);
  // Empties the ring; the next frame written is frame `first` of the song (after a seek).
  void Restart(std::int64_t first);
  // No more samples follow; with an error, the stream failed.
  void MarkEnd(std::optional<std::string> error = std::nullopt);
  // Wakes a waiting Write once, without closing (a seek is due).
  void Interrupt();
  // Writers stop for good.
  void Close();

  // The output's side: fills data whole. Called by the output's thread, often.
  void Read(std::uint8_t* data, std::size_t bytes);

  // Once, from the output's thread, when the end has been marked and its last sample read.
  void SetOnDrained(std::function<void()> onDrained);
  void SetPaused(bool paused);
  // 0 to 1.
  void SetVolume(double volume);

  // The song's frame the output reads next.
  std::int64_t Position() const;
  // Empty while more may come: the stream is behind the sound.
  bool Starved() const;
  bool Drained() const;
  std::optional<std::string> EndError() const;
  // When the first decoded sample was queued; nothing before.
  std::optional<Clock::time_point> FirstWrite() const;

 private:
  std::size_t FreeFrames() const { return ring_.size() / kChannels - queued_; }

  mutable std::mutex mutex_;
  std::condition_variable space_;
  std::vector<std::int16_t> ring_;
  std::size_t readFrame_ = 0;  // ring index of the next frame out
  std::size_t queued_ = 0;     // frames in the ring
  std::int64_t position_ = 0;
  bool ended_ = false;
  bool drained_ = false;
  std::optional<std::string> endError_;
  bool closed_ = false;
  std::uint64_t interrupts_ = 0;
  bool paused_ = false;
  int volume_ = 256;  // in 1/256
  std::optional<Clock::time_point> firstWrite_;
  std::function<void()> onDrained_;
};

}  // namespace tunevale
