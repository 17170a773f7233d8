#pragma once

#include <memory>

#include "player/pcm_queue.h"

namespace tunevale {

// Where the preview's sound goes: a sound device, or nowhere. An output takes the queue's
// bytes at the pace of real time, from Start until Stop or until it is destroyed.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void Start(std::shared_ptr<PcmQueue> source) = 0;
  virtual void Stop() = 0;
};

}  // namespace tunevale
