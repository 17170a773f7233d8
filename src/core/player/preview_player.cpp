/*
 * Drives one stream at a time from the UI thread. Play builds a StreamBuffer for the HTTP body, a
 * PcmQueue for the decoded sound and a ModuleStreamDecoder between them, then starts the output
 * and the transfer; EndStream tears all of it down. Each stream gets a generation number, and
 * posted closures run only while their generation is current and alive_ still exists. When the
 * queue drains, the song ends and the next is raised, or the end error becomes the failure.
 */
#include "player/preview_player.h"

#include <algorithm>
#include <utility>

#include "player/module_stream_decoder.h"
#include "player/player_command.h"
#include "util/text.h"

namespace tunevale {

PreviewPlayer::PreviewPlayer(NetworkThread& network, Dispatcher& ui,
                             std::unique_ptr<AudioOutput> output)
    : network_(network), ui_(ui), output_(std::move(output)) {}

PreviewPlayer::~PreviewPlayer() { EndStream(); }

void PreviewPlayer::SetCallbackVar(const std::string& text) {
  const PlayerCommand command = ParsePlayerCommand(text);
  switch (command.kind) {
    case PlayerCommandKind::kStop:
      EndStream();
      endPosition_ = 0;
      SetMode(PlayerState::kStopped);
      break;
    case PlayerCommandKind::kTitle:
      title_ = command.argument;
      if (OnChange) OnChange();
      break;
    case PlayerCommandKind::kWait:
      EndStream();
      url_.clear();
      SetMode(PlayerState::kWaiting);
      break;
    case PlayerCommandKind::kPlay: Play(command.argument); break;
    case PlayerCommandKind::kUnknown: break;
  }
}

void PreviewPlayer::Play(const std::string& url) {
  EndStream();
  url_ = url;
  endPosition_ = 0;
  failure_.clear();
  // Checked here too, so that the strip says why at once.
  if (!StartsWithText(url, "http://") && !StartsWithText(url, "https://")) {
    failure_ = "Only http and https streams are played: " + url;
    SetMode(PlayerState::kFailed);
    return;
  }
  // EndStream already bumped the count; this increment names the new stream, so callbacks of any
  // older stream are ignored.
  const std::uint64_t generation = ++generation_;
  buffer_ = std::make_shared<StreamBuffer>(
      [this, generation, alive = std::weak_ptr<bool>(alive_)](std::uint64_t from) {
        ui_.Post([this, generation, alive, from] {
          if (alive.lock() && generation == generation_) FetchTail(from);
        });
      });
  queue_ = std::make_shared<PcmQueue>();
  // A new queue starts at full volume, so the player's level has to be applied to each one.
  queue_->SetVolume(volume_);
  queue_->SetOnDrained([this, generation, alive = std::weak_ptr<bool>(alive_)] {
    ui_.Post([this, generation, alive] {
      if (alive.lock()) Drained(generation);
    });
  });

  HttpRequest request =
      StreamRequest([buffer = buffer_](std::string_view block) { return buffer->Append(block); });
  // Before the first byte: a demuxer that reads the length from the stream's header checks it
  // against the size (an MP3's frame count).
  request.sinkLength = [buffer = buffer_](std::uint64_t length) {
    buffer->SetExpectedSize(length);
  };
  HttpHandlers handlers;
  // transfer_ is cleared only while it still names this stream's transfer. An empty UnusableAnswer
  // finishes the buffer; otherwise the buffer fails with that text.
  handlers.onEnd = [this, generation, url, buffer = buffer_](HttpResult result) {
    if (generation == generation_) transfer_.reset();
    if (const std::string unusable = UnusableAnswer(url, result, false); !unusable.empty()) {
      buffer->Fail(unusable);
    } else {
      buffer->Finish();
    }
  };
  // The buffer and the queue are built before the decoder, the output and the transfer start,
  // since each of those is handed one of them.
  decoder_ = std::make_unique<ModuleStreamDecoder>(buffer_, queue_);
  if (output_) output_->Start(queue_);
  transfer_ = network_.Start(std::move(request), std::move(handlers));
  SetMode(PlayerState::kPlaying);
}

HttpRequest PreviewPlayer::StreamRequest(std::function<bool(std::string_view)> sink) const {
  HttpRequest request;
  request.url = url_;
  request.agent = "UtilMind HTTPGet";
  request.accept = "*/*";
  request.limits = limits;
  request.bodySink = std::move(sink);
  return request;
}

void PreviewPlayer::FetchTail(std::uint64_t from) {
  HttpRequest request = StreamRequest(
      [buffer = buffer_](std::string_view block) { return buffer->AppendTail(block); });
  request.resumeFrom = from;
  HttpHandlers handlers;
  // The generation is captured now, so a tail request that outlives its stream leaves a newer
  // tailTransfer_ alone.
  handlers.onEnd = [this, generation = generation_, buffer = buffer_](HttpResult result) {
    if (generation == generation_) tailTransfer_.reset();
    // Without it the same bytes come with the rest of the stream, later.
    if (result.Completed() && result.status == 206) buffer->FinishTail();
  };
  tailTransfer_ = network_.Start(std::move(request), std::move(handlers));
}

void PreviewPlayer::EndStream() {
  // Bumping the generation first makes any handler or posted closure of this stream see itself as
  // stale.
  ++generation_;
  if (transfer_) network_.Cancel(*std::exchange(transfer_, std::nullopt));
  if (tailTransfer_) network_.Cancel(*std::exchange(tailTransfer_, std::nullopt));
  // The buffer is closed before the decoder is destroyed, so the decoder's waits for bytes end and
  // its destruction does not hang on them.
  if (buffer_) buffer_->Close();
  if (output_) output_->Stop();
  decoder_.reset();
  queue_.reset();
  buffer_.reset();
}

void PreviewPlayer::Drained(std::uint64_t generation) {
  if (generation != generation_ || !queue_) return;
  // The error and the position are read before EndStream releases the queue. Afterwards Position
  // returns endPosition_, so a finished song shows where it ended.
  const std::optional<std::string> error = queue_->EndError();
  endPosition_ = Position();
  EndStream();
  if (error) {
    failure_ = *error;
    SetMode(PlayerState::kFailed);
    return;
  }
  SetMode(PlayerState::kStopped);
  // A result list plays through, as a person expects of a player.
  Raise("PLAY", "NEXT");
}

void PreviewPlayer::PlayPause() {
  switch (State()) {
    case PlayerState::kPlaying:
      queue_->SetPaused(true);
      SetMode(PlayerState::kPaused);
      return;
    case PlayerState::kPaused:
      queue_->SetPaused(false);
      SetMode(PlayerState::kPlaying);
      return;
    default: break;
  }
  // State() reports a starved kPlaying as kWaiting, which lands here with queue_ still set.
  if (queue_) return;  // waiting for the sound: it comes by itself
  // url_ is empty before any Play and after a "Wait," command, so the page is asked for an entry
  // instead.
  if (url_.empty()) {
    Raise("PLAY", "PLAYNOW");
  } else {
    Play(url_);
  }
}

void PreviewPlayer::Stop() {
  if (!queue_) return;
  EndStream();
  endPosition_ = 0;
  SetMode(PlayerState::kStopped);
}

void PreviewPlayer::Previous() { Raise("PLAY", "PREV"); }
void PreviewPlayer::Next() { Raise("PLAY", "NEXT"); }
void PreviewPlayer::Download() { Raise("DOWNLOAD", "CURRENT"); }

void PreviewPlayer::Seek(double seconds) {
  if (!decoder_) return;
  decoder_->Seek(std::clamp(seconds, 0.0, SeekableSeconds()));
}

void PreviewPlayer::SetVolume(double volume) {
  volume_ = std::clamp(volume, 0.0, 1.0);
  if (queue_) queue_->SetVolume(volume_);
}

PlayerState PreviewPlayer::State() const {
  // A playing stream whose queue is empty but not ended shows as waiting; mode_ itself stays
  // kPlaying.
  if (mode_ == PlayerState::kPlaying && queue_ && queue_->Starved()) return PlayerState::kWaiting;
  return mode_;
}

double PreviewPlayer::Position() const {
  if (!queue_) return endPosition_;
  // Frames become seconds: 88200 frames read is 2.0 s.
  return static_cast<double>(queue_->Position()) / PcmQueue::kSampleRate;
}

std::optional<double> PreviewPlayer::Duration() const {
  return decoder_ ? decoder_->Duration() : std::nullopt;
}

double PreviewPlayer::SeekableSeconds() const {
  if (!decoder_ || !buffer_) return 0;
  const double demuxed = decoder_->DemuxedSeconds();
  const std::optional<double> duration = decoder_->Duration();
  const std::optional<std::uint64_t> expected = buffer_->ExpectedSize();
  // Without a duration or a known size there is no estimate, only how far the demuxer has reached.
  if (!duration || !expected || *expected == 0) return demuxed;
  if (buffer_->Complete()) return *duration;
  // A song's bytes come at an even rate, near enough to say how far they reach.
  const double arrived =
      *duration * static_cast<double>(buffer_->Arrived()) / static_cast<double>(*expected);
  // For a 200 s song of 4,000,000 bytes with 1,000,000 arrived, the estimate is 50 s. If the
  // demuxer has reached 60 s, 60 is returned, and the estimate never passes the duration.
  return std::max(demuxed, std::min(arrived, *duration));
}

std::optional<PcmQueue::Clock::time_point> PreviewPlayer::FirstSound() const {
  return queue_ ? queue_->FirstWrite() : std::nullopt;
}

void PreviewPlayer::SetMode(PlayerState mode) {
  mode_ = mode;
  if (OnChange) OnChange();
}

void PreviewPlayer::Raise(const char* command, const char* args) {
  if (OnFSCommand) OnFSCommand(command, args);
}

}  // namespace tunevale
