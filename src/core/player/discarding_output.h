#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "player/audio_output.h"

namespace tunevale {

// The output of a machine without a sound device: it takes the samples at the pace a device
// would, on a thread of its own, and drops them, so that the player runs just the same.
class DiscardingOutput : public AudioOutput {
 public:
  DiscardingOutput() = default;
  ~DiscardingOutput() override;
  DiscardingOutput(const DiscardingOutput&) = delete;
  DiscardingOutput& operator=(const DiscardingOutput&) = delete;

  void Start(std::shared_ptr<PcmQueue> source) override;
  void Stop() override;

 private:
  void Run(std::shared_ptr<PcmQueue> source);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace tunevale
