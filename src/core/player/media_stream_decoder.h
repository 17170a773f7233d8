#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "player/pcm_queue.h"
#include "player/stream_buffer.h"
#include "player/stream_decoder.h"

namespace tunevale {

// Turns a stream into sound while it arrives: on a thread of its own, at a lower priority, it
// reads the stream's bytes as they come, decodes the audio with the FFmpeg libraries and queues
// it as PCM for the sound output. The stream's signature names its container
// (pipeline/media_container.h), whose demuxer alone reads it. An MP4 whose index follows its
// audio asks the buffer for its tail. A seek reads the stream again from its start, without
// decoding, up to the target: the one way every container goes back, and quick with the bytes
// at hand. A stream in no container on the list, without audio, or one that breaks off marks
// the queue's end with the reason.
class MediaStreamDecoder final : public StreamDecoder {
 public:
  MediaStreamDecoder(std::shared_ptr<StreamBuffer> input, std::shared_ptr<PcmQueue> output);
  // Every wait of the thread ends when the buffer and the queue are closed.
  ~MediaStreamDecoder() override;
  MediaStreamDecoder(const MediaStreamDecoder&) = delete;
  MediaStreamDecoder& operator=(const MediaStreamDecoder&) = delete;

  void Seek(double seconds) override;
  std::optional<double> Duration() const override;
  double DemuxedSeconds() const override;

 private:
  class Session;
  void Run();

  std::shared_ptr<StreamBuffer> input_;
  std::shared_ptr<PcmQueue> output_;
  std::atomic<double> duration_{-1};
  std::atomic<double> demuxed_{0};

  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<double> seek_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace tunevale
