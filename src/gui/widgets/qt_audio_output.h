#pragma once

#include <QAudioDevice>
#include <QAudioSink>
#include <QIODevice>

#include <memory>

#include "player/audio_output.h"

namespace tunevale {

// The preview's sound through Qt Multimedia: the sink pulls the queue's bytes as the device
// needs them (a copy under a short lock, so the UI thread that runs it never waits). A device
// that cannot be opened gives way to a discarding output, so that the song still runs its
// course.
class QtAudioOutput : public AudioOutput {
 public:
  explicit QtAudioOutput(const QAudioDevice& device);
  ~QtAudioOutput() override;

  void Start(std::shared_ptr<PcmQueue> source) override;
  void Stop() override;

 private:
  class QueueDevice;
  void StartFallback(std::shared_ptr<PcmQueue> source);

  QAudioDevice device_;
  std::unique_ptr<QueueDevice> reader_;
  std::unique_ptr<QAudioSink> sink_;
  std::unique_ptr<AudioOutput> fallback_;
};

// The default sound device's output, or, on a machine without one, an output that discards
// the samples at the pace of a device; `discarding` tells which it is.
std::unique_ptr<AudioOutput> MakeAudioOutput(bool& discarding);

}  // namespace tunevale
