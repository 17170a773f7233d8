#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tunevale {

// How fast one transfer goes, smoothed over the last few seconds, and how much it has left.
class TransferRate {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kWindow = std::chrono::seconds(3);

  // bytesRead so far of totalSize (0 when unknown). Fewer bytes than before start anew (a
  // server that sent the file again).
  void Add(uint64_t bytesRead, uint64_t totalSize, Clock::time_point now);
  void Clear();

  // 0 until two reports lie apart in time.
  double BytesPerSecond() const;
  uint64_t TotalSize() const { return totalSize_; }
  // Bytes still to come; nothing when the size is unknown.
  std::optional<uint64_t> BytesLeft() const;
  // At the present rate; nothing when the size or the rate is unknown.
  std::optional<int64_t> SecondsLeft() const;

 private:
  struct Sample {
    Clock::time_point at;
    uint64_t bytes;
  };
  // A few seconds' worth; a vector, unlike a deque, costs nothing for the many tasks that
  // never run in a session.
  std::vector<Sample> samples_;
  uint64_t totalSize_ = 0;
};

// "850 KB/s", "2.4 MB/s" (of 1024 bytes a kilobyte).
std::string FormatRate(double bytesPerSecond);
// "0:07", "12:30", "1:02:05".
std::string FormatTimeLeft(int64_t seconds);

}  // namespace tunevale
