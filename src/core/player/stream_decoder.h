#pragma once

#include <optional>

namespace tunevale {

// Turns a stream into sound while it arrives, on a thread of its own, and queues it as PCM for
// the sound output. A stream it cannot play, or one that breaks off, marks the queue's end with
// the reason. The FFmpeg one is player/media_stream_decoder.h, in the media module; the player
// reaches it through player/module_stream_decoder.h.
class StreamDecoder {
 public:
  // Stops reading and decoding and waits for the thread, which is never long.
  virtual ~StreamDecoder() = default;

  // Continues from this many seconds into the song, also after the end was reached.
  virtual void Seek(double seconds) = 0;
  // The song's length from the stream's header, once the stream is open and says it.
  virtual std::optional<double> Duration() const = 0;
  // How far the decoder has read, in seconds of the song.
  virtual double DemuxedSeconds() const = 0;
};

}  // namespace tunevale
