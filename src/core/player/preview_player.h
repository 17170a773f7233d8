#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/network_thread.h"
#include "player/audio_output.h"
#include "player/pcm_queue.h"
#include "player/stream_buffer.h"
#include "player/stream_decoder.h"
#include "util/dispatcher.h"

namespace tunevale {

enum class PlayerState {
  kEmpty,    // nothing was ever given to play
  kWaiting,  // the stream address is being found, or the sound has not come yet
  kPlaying,
  kPaused,
  kStopped,  // by the user or by the page, or the song came to its end
  kFailed,   // the stream could not be fetched, was in no container played, had no audio or
             // broke off
};

// The preview player behind the strip: it takes the "callbackvar" commands, fetches the
// stream through the program's HTTP layer, decodes it on a thread of its own while it
// arrives and hands the sound to the output. Its buttons raise the player's FSCommand
// events. A new "Play," or a "Stop," ends the previous stream's transfer and decoding at
// once. An M4A whose index follows its audio has its tail fetched by a range request beside the
// stream, so that it starts before the whole has come; a server that sends no range leaves it
// to start once the whole is there. Everything here belongs to the UI thread.
class PreviewPlayer {
 public:
  PreviewPlayer(NetworkThread& network, Dispatcher& ui, std::unique_ptr<AudioOutput> output);
  ~PreviewPlayer();
  PreviewPlayer(const PreviewPlayer&) = delete;
  PreviewPlayer& operator=(const PreviewPlayer&) = delete;

  // Commands that are not understood are ignored.
  void SetCallbackVar(const std::string& command);

  // Play with nothing loaded asks for the first entry ("PLAY", "PLAYNOW"); while playing it
  // pauses, while paused it goes on, after a stop or an end it plays the song again.
  void PlayPause();
  void Stop();
  void Previous();
  void Next();
  void Download();
  // Within what has arrived; a later time goes as far as the stream has come.
  void Seek(double seconds);
  // 0 to 1.
  void SetVolume(double volume);

  PlayerState State() const;
  const std::string& Title() const { return title_; }
  const std::string& Failure() const { return failure_; }
  double Position() const;
  std::optional<double> Duration() const;
  // How far a seek may go.
  double SeekableSeconds() const;
  double Volume() const { return volume_; }
  // When the playing stream's first sound was decoded.
  std::optional<PcmQueue::Clock::time_point> FirstSound() const;

  // The stream's time-outs (a stream that stalls fails after lowSpeedTime).
  HttpLimits limits;

  // The player's events for the main window: ("DOWNLOAD", "CURRENT"), ("PLAY", "NEXT"),
  // ("PLAY", "PREV"), ("PLAY", "PLAYNOW"). When a song ends, "NEXT" follows by itself.
  std::function<void(const std::string& command, const std::string& args)> OnFSCommand;
  // The state, the title or the failure changed.
  std::function<void()> OnChange;

 private:
  void Play(const std::string& url);
  // A request for the current stream whose body goes to the sink.
  HttpRequest StreamRequest(std::function<bool(std::string_view block)> sink) const;
  // The stream from that byte on, by a range of its own: an index after the audio.
  void FetchTail(std::uint64_t from);
  // Ends the transfer, the decoding and the output of the current stream.
  void EndStream();
  void Drained(std::uint64_t generation);
  void SetMode(PlayerState mode);
  void Raise(const char* command, const char* args);

  NetworkThread& network_;
  Dispatcher& ui_;
  std::unique_ptr<AudioOutput> output_;
  PlayerState mode_ = PlayerState::kEmpty;
  std::string title_;
  std::string url_;
  std::string failure_;
  double volume_ = 1.0;
  double endPosition_ = 0;

  std::optional<NetworkThread::TransferId> transfer_;
  std::optional<NetworkThread::TransferId> tailTransfer_;
  std::shared_ptr<StreamBuffer> buffer_;
  std::shared_ptr<PcmQueue> queue_;
  std::unique_ptr<StreamDecoder> decoder_;
  // Closures posted from other threads find out through these whether they still count.
  std::uint64_t generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tunevale
