/*
 * Holds decoded frames in a fixed ring under one mutex. Write fills it from the decoder's thread
 * and waits on space_ while it is full; Read empties it from the output's thread and pads with
 * silence. The write slot is always derived from readFrame_ plus queued_. Restart, Interrupt and
 * Close change what a waiting Write sees, and each notifies it.
 */
#include "player/pcm_queue.h"

#include <algorithm>
#include <cstring>

namespace tunevale {

PcmQueue::PcmQueue(std::size_t capacityFrames)
    : ring_(std::max<std::size_t>(capacityFrames, 1) * kChannels) {}

bool PcmQueue::Write(const std::int16_t* samples, std::size_t frames) {
  std::unique_lock lock(mutex_);
  // An Interrupt counted before this call does not stop it; any later one does, even between
  // chunks.
  const std::uint64_t interrupts = interrupts_;
  const std::size_t capacity = ring_.size() / kChannels;
  while (frames > 0) {
    space_.wait(lock, [&] { return closed_ || interrupts_ != interrupts || FreeFrames() > 0; });
    if (closed_ || interrupts_ != interrupts) return false;
    if (!firstWrite_) firstWrite_ = Clock::now();
    const std::size_t writeFrame = (readFrame_ + queued_) % capacity;
    // Each chunk is bounded by the free space and by the ring's end, so one memcpy never wraps.
    // With capacity 10, readFrame_ 7 and 2 frames queued, writeFrame is 9 and the chunk is 1
    // frame; the rest starts at frame 0 on the next pass.
    const std::size_t chunk = std::min({frames, FreeFrames(), capacity - writeFrame});
    std::memcpy(&ring_[writeFrame * kChannels], samples, chunk * kBytesPerFrame);
    samples += chunk * kChannels;
    frames -= chunk;
    queued_ += chunk;
  }
  return true;
}

void PcmQueue::Restart(std::int64_t first) {
  {
    std::lock_guard lock(mutex_);
    queued_ = 0;
    readFrame_ = 0;
    position_ = first;
    ended_ = false;
    drained_ = false;
    endError_.reset();
  }
  space_.notify_all();
}

void PcmQueue::MarkEnd(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  ended_ = true;
  endError_ = std::move(error);
}

void PcmQueue::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    ++interrupts_;
  }
  space_.notify_all();
}

void PcmQueue::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  space_.notify_all();
}

void PcmQueue::Read(std::uint8_t* data, std::size_t bytes) {
  std::function<void()> drained;
  {
    std::lock_guard lock(mutex_);
    const std::size_t capacity = ring_.size() / kChannels;
    // Only whole frames are read, and never more than are queued; a paused read takes none and
    // leaves the position where it is.
    std::size_t frames = paused_ ? 0 : std::min(bytes / kBytesPerFrame, queued_);
    std::size_t done = 0;
    while (done < frames) {
      const std::size_t chunk = std::min(frames - done, capacity - readFrame_);
      const std::int16_t* from = &ring_[readFrame_ * kChannels];
      auto* to = reinterpret_cast<std::int16_t*>(data + done * kBytesPerFrame);
      if (volume_ == 256) {
        std::memcpy(to, from, chunk * kBytesPerFrame);
      } else {
        for (std::size_t i = 0; i < chunk * kChannels; ++i) {
          to[i] = static_cast<std::int16_t>(from[i] * volume_ / 256);
        }
      }
      readFrame_ = (readFrame_ + chunk) % capacity;
      done += chunk;
    }
    queued_ -= frames;
    position_ += static_cast<std::int64_t>(frames);
    std::memset(data + frames * kBytesPerFrame, 0, bytes - frames * kBytesPerFrame);
    // drained_ lets the callback fire once per end; Restart clears it for the next stream.
    if (ended_ && queued_ == 0 && !drained_) {
      drained_ = true;
      drained = onDrained_;
    }
  }
  space_.notify_all();
  // The callback is called after the lock is released, so it may call back into the queue without
  // deadlocking on the non-recursive mutex.
  if (drained) drained();
}

void PcmQueue::SetOnDrained(std::function<void()> onDrained) {
  std::lock_guard lock(mutex_);
  onDrained_ = std::move(onDrained);
}

void PcmQueue::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
}

void PcmQueue::SetVolume(double volume) {
  std::lock_guard lock(mutex_);
  // Rounded to 1/256: 0.5 gives 128, so a sample of 1000 plays as 500; 1.0 gives 256, which takes
  // the plain copy in Read.
  volume_ = static_cast<int>(std::clamp(volume, 0.0, 1.0) * 256 + 0.5);
}

std::int64_t PcmQueue::Position() const {
  std::lock_guard lock(mutex_);
  return position_;
}

bool PcmQueue::Starved() const {
  std::lock_guard lock(mutex_);
  return queued_ == 0 && !ended_;
}

bool PcmQueue::Drained() const {
  std::lock_guard lock(mutex_);
  return drained_;
}

std::optional<std::string> PcmQueue::EndError() const {
  std::lock_guard lock(mutex_);
  return endError_;
}

std::optional<PcmQueue::Clock::time_point> PcmQueue::FirstWrite() const {
  std::lock_guard lock(mutex_);
  return firstWrite_;
}

}  // namespace tunevale
