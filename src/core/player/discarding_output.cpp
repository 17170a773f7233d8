/*
 * Drains the PCM queue at real-time pace on a thread of its own and drops what it reads. Start
 * stops any earlier thread before starting one; Stop sets the flag under the mutex, wakes the
 * thread and joins it. Each wake-up reads however many frames the clock says are due since the
 * thread began.
 */
#include "player/discarding_output.h"

#include <chrono>
#include <vector>

#include "platform/thread_priority.h"

namespace tunevale {

namespace {

// A sound device's usual period.
constexpr auto kPeriod = std::chrono::milliseconds(20);

}  // namespace

DiscardingOutput::~DiscardingOutput() { Stop(); }

void DiscardingOutput::Start(std::shared_ptr<PcmQueue> source) {
  // Joining the old thread first keeps one thread at a time and lets stop_ be reset while no
  // thread reads it.
  Stop();
  stop_ = false;
  thread_ = std::thread([this, source = std::move(source)] { Run(source); });
}

void DiscardingOutput::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void DiscardingOutput::Run(std::shared_ptr<PcmQueue> source) {
  LowerCurrentThreadPriority();
  using Clock = std::chrono::steady_clock;
  std::vector<std::uint8_t> block;
  const Clock::time_point start = Clock::now();
  std::int64_t taken = 0;  // frames
  std::unique_lock lock(mutex_);
  // The wait returns true only once stop_ is set; a timeout returns false and runs one more pass.
  while (!wake_.wait_for(lock, kPeriod, [this] { return stop_; })) {
    // Frames by the clock, not by the wake-ups, so that late wake-ups do not slow the song.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    // Due frames are elapsed microseconds times kSampleRate over a million, less those already
    // taken; after 40 000 µs with 20 000 µs worth taken, another 20 000 µs worth is due.
    const std::int64_t due = elapsed.count() * PcmQueue::kSampleRate / 1000000 - taken;
    if (due <= 0) continue;
    block.resize(static_cast<std::size_t>(due) * PcmQueue::kBytesPerFrame);
    // The mutex is released during Read so that Stop can set the flag without waiting for the
    // read.
    lock.unlock();
    source->Read(block.data(), block.size());
    lock.lock();
    taken += due;
  }
}

}  // namespace tunevale
