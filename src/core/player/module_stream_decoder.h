#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "player/pcm_queue.h"
#include "player/stream_buffer.h"
#include "player/stream_decoder.h"

namespace tunevale {

// The media module's decoder, made on a thread of its own once the module is loaded, so that
// the caller never waits for the loader (the first load maps the FFmpeg libraries). What is
// asked before then is kept for it: a seek, or nothing known yet. A module that cannot be
// loaded marks the queue's end with the reason.
class ModuleStreamDecoder final : public StreamDecoder {
 public:
  ModuleStreamDecoder(std::shared_ptr<StreamBuffer> input, std::shared_ptr<PcmQueue> output);
  // Waits for the loader, then ends the module's decoder.
  ~ModuleStreamDecoder() override;
  ModuleStreamDecoder(const ModuleStreamDecoder&) = delete;
  ModuleStreamDecoder& operator=(const ModuleStreamDecoder&) = delete;

  void Seek(double seconds) override;
  std::optional<double> Duration() const override;
  double DemuxedSeconds() const override;

 private:
  void Load(std::shared_ptr<StreamBuffer> input, std::shared_ptr<PcmQueue> output);

  mutable std::mutex mutex_;
  std::unique_ptr<StreamDecoder> decoder_;
  std::optional<double> seek_;
  bool stop_ = false;
  std::thread loader_;
};

}  // namespace tunevale
