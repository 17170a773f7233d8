/*
 * Decodes the audio of an FLV stream from a StreamBuffer into a PcmQueue on a worker thread. The
 * owner keeps what it shares with the worker (the stop flag and a pending seek) under mutex_,
 * while a Session on the worker owns every FFmpeg object and feeds the demuxer through read and
 * seek callbacks over buffer offsets. While reading it records where each audio tag starts, so a
 * seek jumps back to the last known tag at or before the target and reaches later targets by
 * reading on; samples before the target are dropped. The destructor sets the flag and closes both
 * ends before joining the worker.
 */
#include "player/flv_stream_decoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "pipeline/ffmpeg_error.h"
#include "pipeline/ffmpeg_handles.h"
#include "pipeline/frame_resampler.h"
#include "platform/thread_priority.h"

namespace tunevale {

namespace {

// The size of the block handed to the custom AVIO reader.
constexpr int kIoBlock = 32 * 1024;
// Enough to know the streams of an FLV; more would hold back the first sound on a slow line.
constexpr int64_t kProbeBytes = 64 * 1024;
// Half a second, in FFmpeg's microsecond time base.
constexpr int64_t kAnalyzeMicroseconds = AV_TIME_BASE / 2;
// One tick per output sample frame, so rescaled timestamps count frames.
constexpr AVRational kOutputTimeBase{1, PcmQueue::kSampleRate};

using ffmpeg::ErrorText;

struct IoContextDeleter {
  void operator()(AVIOContext* context) const {
    // The buffer is freed through the context, since AVIO may have replaced the block it was first
    // given.
    av_freep(&context->buffer);
    avio_context_free(&context);
  }
};

}  // namespace

// One stream's FFmpeg state, on the decoder's thread only.
class FlvStreamDecoder::Session {
 public:
  // The owner outlives the session, which Run keeps on the worker's stack.
  explicit Session(FlvStreamDecoder& owner) : owner_(owner), buffer_(*owner.input_) {}
  ~Session() {
    // The format context does not own the custom reader; it goes after it.
    input_.reset();
    io_.reset();
  }

  void Run() {
    // A failure caused by a stop writes nothing; any other is marked as the stream's end with its
    // message.
    if (std::optional<std::string> error = Open()) {
      if (!Closed()) owner_.output_->MarkEnd(*error);
      return;
    }
    // Output begins at frame 0.
    owner_.output_->Restart(0);
    while (true) {
      // Each pass first applies the latest pending seek, then checks for a stop.
      if (std::optional<double> seek = TakeSeek()) SeekTo(*seek);
      if (Stopping()) return;
      // On end or failure, unless stopped: flush the decoder, mark the end with the buffer's error
      // if any, and wait for a seek.
      if (!ReadFrame()) {
        if (Closed()) return;
        Flush();
        const std::string failure = buffer_.Error();
        owner_.output_->MarkEnd(failure.empty() ? std::nullopt
                                                : std::optional<std::string>(failure));
        // After the end, only a seek restarts the loop; a stop ends it.
        if (!WaitForSeekAfterEnd()) return;
        continue;
      }
      // A packet cut short by a stop is not worth decoding.
      if (packet_->stream_index == audioStream_ && !Closed()) Decode();
      // Each packet is released before the next av_read_frame reuses it.
      av_packet_unref(packet_.get());
    }
  }

 private:
  bool Stopping() {
    std::lock_guard lock(owner_.mutex_);
    return owner_.stop_;
  }
  // closed_ is set by the read paths when the buffer reports kClosed.
  bool Closed() { return closed_ || Stopping(); }

  std::optional<double> TakeSeek() {
    std::lock_guard lock(owner_.mutex_);
    // Taking clears the pending seek, so several seeks between two passes leave only the last.
    return std::exchange(owner_.seek_, std::nullopt);
  }

  bool WaitForSeekAfterEnd() {
    std::unique_lock lock(owner_.mutex_);
    // Seek and the destructor both notify wake_, so either ends this wait.
    owner_.wake_.wait(lock, [&] { return owner_.stop_ || owner_.seek_.has_value(); });
    return !owner_.stop_;
  }

  static int ReadPacket(void* self, uint8_t* data, int size) {
    auto& session = *static_cast<Session*>(self);
    size_t count = 0;
    // Reads at the session's own offset and maps the buffer's result to FFmpeg codes: data moves
    // the offset on, end gives EOF, failure EIO, and a close gives AVERROR_EXIT and sets closed_
    // so the loop can tell a stop from an end.
    switch (session.buffer_.ReadAt(session.offset_, data, static_cast<size_t>(size), count)) {
      case StreamBuffer::ReadResult::kData:
        session.offset_ += count;
        return static_cast<int>(count);
      case StreamBuffer::ReadResult::kEnd: return AVERROR_EOF;
      case StreamBuffer::ReadResult::kFailed: return AVERROR(EIO);
      case StreamBuffer::ReadResult::kClosed: session.closed_ = true; return AVERROR_EXIT;
    }
    // Reached for any result outside the four above.
    return AVERROR_EXIT;
  }

  static int64_t SeekPacket(void* self, int64_t offset, int whence) {
    auto& session = *static_cast<Session*>(self);
    const std::optional<uint64_t> size = session.buffer_.ExpectedSize();
    // AVSEEK_SIZE asks only for the total size; an unknown size gives ENOSYS.
    if (whence & AVSEEK_SIZE) return size ? static_cast<int64_t>(*size) : AVERROR(ENOSYS);
    // AVSEEK_FORCE is only a hint; it is cleared so the comparisons below see the plain whence.
    whence &= ~AVSEEK_FORCE;
    int64_t target = offset;
    if (whence == SEEK_CUR) target += static_cast<int64_t>(session.offset_);
    if (whence == SEEK_END) {
      if (!size) return AVERROR(ENOSYS);
      target += static_cast<int64_t>(*size);
    }
    // Only the offset moves, and nothing is fetched until the next read; SEEK_CUR -10 at offset 4
    // gives -6, which is refused.
    if (target < 0) return AVERROR(EINVAL);
    session.offset_ = static_cast<uint64_t>(target);
    return target;
  }

  std::optional<std::string> CheckSignature() {
    uint8_t head[3] = {};
    size_t have = 0;
    // ReadAt may give fewer bytes than asked, so it is called until three bytes arrive or the
    // stream ends.
    while (have < sizeof head) {
      size_t count = 0;
      const auto result = buffer_.ReadAt(have, head + have, sizeof head - have, count);
      if (result == StreamBuffer::ReadResult::kClosed) {
        closed_ = true;
        return std::string("stopped");
      }
      if (result == StreamBuffer::ReadResult::kFailed) return buffer_.Error();
      // An end before three bytes falls through to the not-FLV message.
      if (result == StreamBuffer::ReadResult::kEnd) break;
      have += count;
    }
    // Every FLV begins with the three bytes "FLV".
    if (have < sizeof head || std::memcmp(head, "FLV", 3) != 0) {
      return std::string("The stream is not an FLV video");
    }
    return std::nullopt;
  }

  std::optional<std::string> Open() {
    if (std::optional<std::string> error = CheckSignature()) return error;
    // The block comes from av_malloc because the context frees it with av_freep.
    auto* block = static_cast<uint8_t*>(av_malloc(kIoBlock));
    if (!block) return std::string("Out of memory");
    io_.reset(avio_alloc_context(block, kIoBlock, 0, this, &Session::ReadPacket, nullptr,
                                 &Session::SeekPacket));
    if (!io_) {
      // The context was not made, so the block is still this code's to free.
      av_free(block);
      return std::string("Out of memory");
    }
    // Read as a stream: a demuxer that may seek looks at the end for the length, which has
    // not arrived yet. Seeks of our own go through the seek function all the same.
    io_->seekable = 0;
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return std::string("Out of memory");
    raw->pb = io_.get();
    // With custom IO, closing the input leaves io_ alone; IoContextDeleter frees it.
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    raw->probesize = kProbeBytes;
    raw->max_analyze_duration = kAnalyzeMicroseconds;
    // On failure avformat_open_input frees raw itself, so input_ takes it only after success.
    if (int code = avformat_open_input(&raw, nullptr, av_find_input_format("flv"), nullptr);
        code < 0) {
      return ErrorText("The stream cannot be read", code);
    }
    input_.reset(raw);
    if (int code = avformat_find_stream_info(raw, nullptr); code < 0) {
      // A stop during probing also fails here; it is reported as "stopped" so that Run marks no
      // end.
      return Closed() ? std::string("stopped") : ErrorText("The stream cannot be read", code);
    }
    const AVCodec* codec = nullptr;
    // Finds the audio stream and its decoder in one call.
    audioStream_ = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (audioStream_ < 0 || !codec) {
      return Closed() ? std::string("stopped") : std::string("The stream has no audio");
    }
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
      // Other streams are discarded so that the demuxer hands back no video packets.
      if (static_cast<int>(i) != audioStream_) raw->streams[i]->discard = AVDISCARD_ALL;
    }
    const AVStream* stream = raw->streams[audioStream_];
    timeBase_ = stream->time_base;
    // Left unset when the stream gives no length, so Duration() may return none.
    if (raw->duration != AV_NOPTS_VALUE && raw->duration > 0) {
      owner_.duration_ = static_cast<double>(raw->duration) / AV_TIME_BASE;
    }
    decoder_.reset(avcodec_alloc_context3(codec));
    if (!decoder_) return std::string("Out of memory");
    // Tells the decoder the time base of the packets' timestamps.
    decoder_->pkt_timebase = timeBase_;
    int code = avcodec_parameters_to_context(decoder_.get(), stream->codecpar);
    if (code >= 0) code = avcodec_open2(decoder_.get(), codec, nullptr);
    if (code < 0) return ErrorText("The stream's audio cannot be decoded", code);
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!packet_ || !frame_) return std::string("Out of memory");
    return std::nullopt;
  }

  void Decode() {
    // Packet times in output frames: pts 1500 in a 1/1000 time base is 1.5 s, that is 1.5 ×
    // kSampleRate frames.
    const int64_t packetStart = av_rescale_q(packet_->pts, timeBase_, kOutputTimeBase);
    if (packet_->pts != AV_NOPTS_VALUE) {
      const int64_t packetEnd =
          packetStart + av_rescale_q(packet_->duration, timeBase_, kOutputTimeBase);
      // demuxed_ is the end of the last timed audio packet, in seconds.
      owner_.demuxed_ = static_cast<double>(packetEnd) / PcmQueue::kSampleRate;
      // Whole packets before a seek's target are not worth decoding.
      if (skipUntil_ && packetEnd < *skipUntil_) return;
    }
    // A packet the decoder refuses is dropped, and decoding goes on with the next.
    if (avcodec_send_packet(decoder_.get(), packet_.get()) < 0) return;
    ReceiveFrames();
  }

  void ReceiveFrames() {
    // Drains every frame the packet yields, until the decoder asks for more input.
    while (avcodec_receive_frame(decoder_.get(), frame_.get()) >= 0) {
      Queue(*frame_);
      av_frame_unref(frame_.get());
    }
  }

  void Queue(AVFrame& frame) {
    // The resampler is set up on the first frame and again whenever NeedsSetUp says so; a failed
    // set-up drops the frame.
    if (resampler_.NeedsSetUp(frame)) {
      const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      if (resampler_.SetUp(frame, stereo, AV_SAMPLE_FMT_S16, PcmQueue::kSampleRate) < 0) return;
    }
    // The room needed for this frame's output, samples the resampler still holds included.
    const int capacity = swr_get_out_samples(resampler_.get(), frame.nb_samples);
    if (capacity <= 0) return;
    // Interleaved stereo, so each frame takes kChannels int16 values.
    samples_.resize(static_cast<size_t>(capacity) * PcmQueue::kChannels);
    auto* out = reinterpret_cast<uint8_t*>(samples_.data());
    const int made =
        swr_convert(resampler_.get(), &out, capacity,
                    const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    if (made <= 0) return;
    size_t skip = 0;
    if (skipUntil_) {
      // The frame's start in output frames; with no timestamp it is taken to start at the target,
      // so nothing of it is skipped.
      const int64_t start =
          frame.best_effort_timestamp == AV_NOPTS_VALUE
              ? *skipUntil_
              : av_rescale_q(frame.best_effort_timestamp, timeBase_, kOutputTimeBase);
      // A frame that ends at or before the target is dropped whole, and the skip stays pending.
      if (start + made <= *skipUntil_) return;
      // Target 1000, frame start 900 and 256 frames made: skip is 100, output restarts at 1000,
      // and 156 frames are written.
      skip = static_cast<size_t>(std::max<int64_t>(0, *skipUntil_ - start));
      // Restarts the output at the exact frame of the first sample written.
      owner_.output_->Restart(start + static_cast<int64_t>(skip));
      skipUntil_.reset();
    }
    owner_.output_->Write(samples_.data() + skip * PcmQueue::kChannels,
                          static_cast<size_t>(made) - skip);
  }

  // The end of the stream: what the decoder still holds.
  void Flush() {
    // A null packet puts the decoder into draining mode, so ReceiveFrames gets what it still
    // holds.
    if (avcodec_send_packet(decoder_.get(), nullptr) >= 0) ReceiveFrames();
  }

  void SeekTo(double seconds) {
    // Seconds to output frames, with negative times clamped to 0.
    const int64_t target =
        std::max<int64_t>(0, static_cast<int64_t>(seconds * PcmQueue::kSampleRate));
    // From the last audio tag read at or before the target; a target further on is reached
    // by reading on from there.
    const auto later = std::upper_bound(
        index_.begin(), index_.end(), target,
        [](int64_t time, const std::pair<int64_t, int64_t>& entry) { return time < entry.first; });
    // upper_bound finds the first entry after the target, so the one before is the last tag at or
    // before it; with tags at 0, 1000 and 2000, target 1500 jumps to the tag at 1000. With no tag
    // at or before the target, no jump is made.
    if (later != index_.begin()) {
      avio_seek(input_->pb, std::prev(later)->second, SEEK_SET);
      // After the byte jump the demuxer's buffered state must be dropped.
      avformat_flush(input_.get());
    }
    // Decoder and resampler are flushed so that no samples from before the seek come out.
    avcodec_flush_buffers(decoder_.get());
    resampler_.Reset();
    skipUntil_ = target;
    // Queue restarts the output again at the first sample actually written.
    owner_.output_->Restart(target);
  }

  // Reads the next packet and remembers where each audio tag begins, by its time: the way
  // back for a seek.
  bool ReadFrame() {
    // The packet is released in Run after its use.
    if (av_read_frame(input_.get(), packet_.get()) < 0) return false;
    if (packet_->stream_index == audioStream_ && packet_->pos >= 0 &&
        packet_->pts != AV_NOPTS_VALUE) {
      const int64_t time = av_rescale_q(packet_->pts, timeBase_, kOutputTimeBase);
      // Only times beyond the last entry are added, so the index stays sorted for upper_bound and
      // rereading after a seek adds no duplicates.
      if (index_.empty() || time > index_.back().first) index_.emplace_back(time, packet_->pos);
    }
    return true;
  }

  FlvStreamDecoder& owner_;
  StreamBuffer& buffer_;
  // The custom reader's byte position in the buffer.
  uint64_t offset_ = 0;
  bool closed_ = false;
  std::unique_ptr<AVIOContext, IoContextDeleter> io_;
  ffmpeg::Input input_;
  ffmpeg::CodecContext decoder_;
  ffmpeg::Packet packet_;
  ffmpeg::Frame frame_;
  FrameResampler resampler_;
  int audioStream_ = -1;
  AVRational timeBase_{1, 1000};
  // Set by a seek until the first sample at or after the target is written.
  std::optional<int64_t> skipUntil_;
  std::vector<int16_t> samples_;
  // Pairs of a tag's time in output frames and its byte position.
  std::vector<std::pair<int64_t, int64_t>> index_;
};

FlvStreamDecoder::FlvStreamDecoder(std::shared_ptr<StreamBuffer> input,
                                   std::shared_ptr<PcmQueue> output)
    : input_(std::move(input)), output_(std::move(output)) {
  // The thread starts once input_ and output_ are set, since it reads both at once.
  thread_ = std::thread([this] { Run(); });
}

// Sets the flag and wakes a waiting worker, then closes both ends so that reads and writes in
// progress return; only then can the join finish.
FlvStreamDecoder::~FlvStreamDecoder() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  input_->Close();
  output_->Close();
  thread_.join();
}

// A later seek replaces one not yet taken.
void FlvStreamDecoder::Seek(double seconds) {
  {
    std::lock_guard lock(mutex_);
    seek_ = seconds;
  }
  wake_.notify_all();
  output_->Interrupt();
}

std::optional<double> FlvStreamDecoder::Duration() const {
  // A zero or negative value means no length is known.
  const double duration = duration_;
  return duration > 0 ? std::optional<double>(duration) : std::nullopt;
}

double FlvStreamDecoder::DemuxedSeconds() const { return demuxed_; }

void FlvStreamDecoder::Run() {
  // The session lives on the worker's stack, so all FFmpeg state is made and freed on this thread.
  LowerCurrentThreadPriority();
  Session(*this).Run();
}

}  // namespace tunevale
