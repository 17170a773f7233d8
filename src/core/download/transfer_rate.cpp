/*
 * Tracks a transfer's rate over a sliding window of timed byte counts. The rate runs from the
 * oldest kept sample to the newest, and the time left divides the remaining bytes by that rate.
 * Two helpers format a rate and a duration for display.
 */
#include "download/transfer_rate.h"

#include <cstddef>
#include <cstdio>

namespace tunevale {

void TransferRate::Add(uint64_t bytesRead, uint64_t totalSize, Clock::time_point now) {
  // A count lower than the last one starts a new series; otherwise the unsigned difference in
  // BytesPerSecond would wrap.
  if (!samples_.empty() && bytesRead < samples_.back().bytes) samples_.clear();
  samples_.push_back({now, bytesRead});
  totalSize_ = totalSize;
  // One sample at or before the window's start stays, so that the rate spans the whole window.
  size_t stale = 0;
  while (samples_.size() - stale > 2 && samples_[stale + 1].at <= now - kWindow) ++stale;
  samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(stale));
}

void TransferRate::Clear() {
  samples_.clear();
  totalSize_ = 0;
}

double TransferRate::BytesPerSecond() const {
  if (samples_.size() < 2) return 0;
  const std::chrono::duration<double> span = samples_.back().at - samples_.front().at;
  // Samples sharing a timestamp give 0 instead of dividing by zero.
  if (span.count() <= 0) return 0;
  return static_cast<double>(samples_.back().bytes - samples_.front().bytes) / span.count();
}

std::optional<uint64_t> TransferRate::BytesLeft() const {
  if (totalSize_ == 0 || samples_.empty()) return std::nullopt;
  const uint64_t read = samples_.back().bytes;
  return read < totalSize_ ? totalSize_ - read : 0;
}

std::optional<int64_t> TransferRate::SecondsLeft() const {
  const std::optional<uint64_t> left = BytesLeft();
  const double rate = BytesPerSecond();
  if (!left || rate <= 0) return std::nullopt;
  // The result is rounded to the nearest second. For example, 1000 bytes at 400 B/s gives 2.5 +
  // 0.5, which is 3.
  return static_cast<int64_t>(static_cast<double>(*left) / rate + 0.5);
}

std::string FormatRate(double bytesPerSecond) {
  constexpr double kKilo = 1024;
  char text[32];
  // Rates below 1 MiB/s are shown in whole KB, for example 2048 gives "2 KB/s". From 1 MiB/s up,
  // one decimal place of MB is shown.
  if (bytesPerSecond < kKilo * kKilo) {
    std::snprintf(text, sizeof text, "%.0f KB/s", bytesPerSecond / kKilo);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / (kKilo * kKilo));
  }
  return text;
}

std::string FormatTimeLeft(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[32];
  // Example: 3725 gives "1:02:05" and 125 gives "2:05". A negative value shows as "0:00".
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%.2lld:%.2lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%.2lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  }
  return text;
}

}  // namespace tunevale
