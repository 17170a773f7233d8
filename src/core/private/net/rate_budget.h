#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tunevale {

// The bytes a limited transfer may take: they come back at the limit's rate, and a short
// burst's worth may be saved up while the transfer waits on the network.
class RateBudget {
 public:
  using Clock = std::chrono::steady_clock;

  // Nothing is saved up at the start: the first block goes, and the rate holds from it on.
  RateBudget(std::uint64_t bytesPerSecond, Clock::time_point now);

  // A new rate from now on; what was overdrawn or saved up stays.
  void SetRate(std::uint64_t bytesPerSecond, Clock::time_point now);

  // Whether a block may be taken now. A block taken may overdraw the budget: the wait that
  // follows pays it back, so the rate holds over time whatever the size of the blocks.
  bool Take(std::size_t bytes, Clock::time_point now);
  // From when a block may be taken again.
  Clock::time_point Due() const;

 private:
  void Refill(Clock::time_point now);

  double bytesPerSecond_;
  double available_;
  Clock::time_point updated_;
};

}  // namespace tunevale
