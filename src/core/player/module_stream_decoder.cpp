/*
 * Builds the real decoder on a loader thread. The constructor starts that thread, Load makes the
 * module's decoder under the mutex, and Seek, Duration and DemuxedSeconds forward to it once it
 * exists, keeping the seek until then. The destructor sets the stop flag under the same mutex, so
 * a Load that finishes late makes no decoder.
 */
#include "player/module_stream_decoder.h"

#include <string>
#include <utility>

#include "pipeline/media_module.h"

namespace tunevale {

// loader_ is declared last, so the mutex, decoder_, seek_ and stop_ are already built when the
// thread starts running Load.
ModuleStreamDecoder::ModuleStreamDecoder(std::shared_ptr<StreamBuffer> input,
                                         std::shared_ptr<PcmQueue> output)
    : loader_([this, input = std::move(input), output = std::move(output)]() mutable {
        Load(std::move(input), std::move(output));
      }) {}

ModuleStreamDecoder::~ModuleStreamDecoder() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  loader_.join();
  decoder_.reset();
}

void ModuleStreamDecoder::Load(std::shared_ptr<StreamBuffer> input,
                               std::shared_ptr<PcmQueue> output) {
  std::string error;
  // The module is loaded outside the lock, so Seek and the getters stay quick while the libraries
  // are mapped.
  const MediaModule* media = LoadMediaModule(error);
  std::lock_guard lock(mutex_);
  if (stop_) return;
  if (!media) {
    output->MarkEnd("Cannot play: " + error);
    return;
  }
  decoder_ = media->makeStreamDecoder(std::move(input), std::move(output));
  // Only the last seek asked before the load is kept, since Seek overwrites seek_.
  if (seek_) decoder_->Seek(*seek_);
}

void ModuleStreamDecoder::Seek(double seconds) {
  std::lock_guard lock(mutex_);
  if (decoder_) {
    decoder_->Seek(seconds);
  } else {
    seek_ = seconds;
  }
}

std::optional<double> ModuleStreamDecoder::Duration() const {
  std::lock_guard lock(mutex_);
  return decoder_ ? decoder_->Duration() : std::nullopt;
}

double ModuleStreamDecoder::DemuxedSeconds() const {
  std::lock_guard lock(mutex_);
  return decoder_ ? decoder_->DemuxedSeconds() : 0.0;
}

}  // namespace tunevale
