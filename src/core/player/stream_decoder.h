#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "player/pcm_queue.h"
#include "player/stream_buffer.h"

namespace tunevale {

// Turns an FLV stream into sound while it arrives: on a thread of its own, at a lower
// priority, it reads the stream's bytes as they come, decodes the audio with the FFmpeg
// libraries and queues it as PCM for the sound output. A stream that is not FLV, has no
// audio, or breaks off marks the queue's end with the reason.
class StreamDecoder {
 public:
  StreamDecoder(std::shared_ptr<StreamBuffer> input, std::shared_ptr<PcmQueue> output);
  // Stops reading and decoding and waits for the thread, which is never long: every wait of
  // the thread ends when the buffer and the queue are closed.
  ~StreamDecoder();
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;

  // Continues from this many seconds into the song, also after the end was reached.
  void Seek(double seconds);
  // The song's length from the stream's header, once the stream is open and says it.
  std::optional<double> Duration() const;
  // How far the decoder has read, in seconds of the song.
  double DemuxedSeconds() const;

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
