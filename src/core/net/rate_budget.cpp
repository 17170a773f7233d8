#include "net/rate_budget.h"

#include <algorithm>

namespace tunevale {

namespace {

// The longest burst saved up, in seconds: long enough for a few reads, short enough that the
// rate over a second stays at the limit.
constexpr double kBurstSeconds = 0.1;

}  // namespace

RateBudget::RateBudget(std::uint64_t bytesPerSecond, Clock::time_point now)
    : bytesPerSecond_(static_cast<double>(std::max<std::uint64_t>(bytesPerSecond, 1))),
      available_(0),
      updated_(now) {}

void RateBudget::SetRate(std::uint64_t bytesPerSecond, Clock::time_point now) {
  Refill(now);
  bytesPerSecond_ = static_cast<double>(std::max<std::uint64_t>(bytesPerSecond, 1));
  available_ = std::min(available_, bytesPerSecond_ * kBurstSeconds);
}

bool RateBudget::Take(std::size_t bytes, Clock::time_point now) {
  Refill(now);
  if (available_ <= 0) return false;
  available_ -= static_cast<double>(bytes);
  return true;
}

RateBudget::Clock::time_point RateBudget::Due() const {
  if (available_ > 0) return updated_;
  return updated_ + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(-available_ / bytesPerSecond_));
}

void RateBudget::Refill(Clock::time_point now) {
  if (now <= updated_) return;
  const std::chrono::duration<double> passed = now - updated_;
  available_ =
      std::min(available_ + passed.count() * bytesPerSecond_, bytesPerSecond_ * kBurstSeconds);
  updated_ = now;
}

}  // namespace tunevale
