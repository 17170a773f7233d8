/*
 * Decodes the audio of a stream in any container SniffContainer recognizes, read from a
 * StreamBuffer, into a PcmQueue on a worker thread. As in the FLV decoder, the owner keeps the
 * stop flag and a pending seek under mutex_, and a Session on the worker owns the FFmpeg objects
 * and reads the buffer through custom callbacks. It keeps no index: each seek closes the demuxer
 * and opens it again from byte 0, dropping packets and samples up to the target. An MP4 whose
 * index follows the audio makes the buffer fetch its tail and lets the demuxer seek.
 */
#include "player/media_stream_decoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "pipeline/ffmpeg_error.h"
#include "pipeline/ffmpeg_handles.h"
#include "pipeline/frame_resampler.h"
#include "pipeline/media_container.h"
#include "pipeline/mp4_layout.h"
#include "platform/thread_priority.h"

namespace tunevale {

namespace {

constexpr int kIoBlock = 32 * 1024;
// Enough to know the streams of a song; more would hold back the first sound on a slow line.
constexpr int64_t kProbeBytes = 64 * 1024;
constexpr int64_t kAnalyzeMicroseconds = AV_TIME_BASE / 2;
constexpr AVRational kOutputTimeBase{1, PcmQueue::kSampleRate};

using ffmpeg::ErrorText;

struct IoContextDeleter {
  void operator()(AVIOContext* context) const {
    av_freep(&context->buffer);
    avio_context_free(&context);
  }
};

}  // namespace

// One stream's FFmpeg state, on the decoder's thread only.
class MediaStreamDecoder::Session {
 public:
  explicit Session(MediaStreamDecoder& owner) : owner_(owner), buffer_(*owner.input_) {}
  // The demuxer is closed in the order CloseDemuxer keeps.
  ~Session() { CloseDemuxer(); }

  void Run() {
    if (std::optional<std::string> error = Open()) {
      if (!Closed()) owner_.output_->MarkEnd(*error);
      return;
    }
    owner_.output_->Restart(0);
    while (true) {
      // The latest seek is applied before anything is read.
      if (std::optional<double> seek = TakeSeek()) {
        // A reopening that fails waits for the next seek to try again.
        if (std::optional<std::string> error = SeekTo(*seek)) {
          // A failed reopening is marked as the end; a stop, or a stop during the wait, ends the
          // loop.
          if (Closed() || !End(*error)) return;
          continue;
        }
      }
      if (Stopping()) return;
      // On end or failure, unless stopped: flush the decoder, mark the end with the buffer's error
      // if any, and wait for a seek.
      if (av_read_frame(input_.get(), packet_.get()) < 0) {
        if (Closed()) return;
        Flush();
        const std::string failure = buffer_.Error();
        if (!End(failure.empty() ? std::nullopt : std::optional<std::string>(failure))) return;
        continue;
      }
      // A packet cut short by a stop is not worth decoding.
      if (packet_->stream_index == audioStream_ && !Closed()) Decode();
      av_packet_unref(packet_.get());
    }
  }

 private:
  bool Stopping() {
    std::lock_guard lock(owner_.mutex_);
    return owner_.stop_;
  }
  // A close is read from the buffer itself, since no flag is set by the callbacks here.
  bool Closed() { return buffer_.Closed() || Stopping(); }

  std::optional<double> TakeSeek() {
    std::lock_guard lock(owner_.mutex_);
    return std::exchange(owner_.seek_, std::nullopt);
  }

  // Marks the end, with the error if any, and waits for a seek; false when the decoder stops
  // instead.
  bool End(std::optional<std::string> error) {
    // The end is marked before waiting, so a queue being drained sees it at once.
    owner_.output_->MarkEnd(std::move(error));
    std::unique_lock lock(owner_.mutex_);
    owner_.wake_.wait(lock, [&] { return owner_.stop_ || owner_.seek_.has_value(); });
    return !owner_.stop_;
  }

  static int ReadPacket(void* self, uint8_t* data, int size) {
    auto& session = *static_cast<Session*>(self);
    size_t count = 0;
    switch (session.buffer_.ReadAt(session.offset_, data, static_cast<size_t>(size), count)) {
      case StreamBuffer::ReadResult::kData:
        session.offset_ += count;
        return static_cast<int>(count);
      case StreamBuffer::ReadResult::kEnd: return AVERROR_EOF;
      case StreamBuffer::ReadResult::kFailed: return AVERROR(EIO);
      // A closed buffer gives AVERROR_EXIT, and Closed() later tells a stop from an end.
      case StreamBuffer::ReadResult::kClosed: return AVERROR_EXIT;
    }
    return AVERROR_EXIT;
  }

  static int64_t SeekPacket(void* self, int64_t offset, int whence) {
    auto& session = *static_cast<Session*>(self);
    const std::optional<uint64_t> size = session.buffer_.ExpectedSize();
    if (whence & AVSEEK_SIZE) return size ? static_cast<int64_t>(*size) : AVERROR(ENOSYS);
    whence &= ~AVSEEK_FORCE;
    int64_t target = offset;
    if (whence == SEEK_CUR) target += static_cast<int64_t>(session.offset_);
    if (whence == SEEK_END) {
      if (!size) return AVERROR(ENOSYS);
      target += static_cast<int64_t>(*size);
    }
    if (target < 0) return AVERROR(EINVAL);
    session.offset_ = static_cast<uint64_t>(target);
    return target;
  }

  // Why the stream's first bytes name nothing to read.
  std::string Unreadable(const std::string& reason) {
    // A stop gives "stopped", which Run marks no end for.
    if (Closed()) return "stopped";
    // A buffer error wins over the reason given, so a failed download is not reported as a bad
    // format.
    const std::string failure = buffer_.Error();
    return failure.empty() ? reason : failure;
  }

  std::optional<std::string> Open() {
    // The container is judged from the buffer's data before any demuxer is opened.
    const std::optional<MediaContainer> container = SniffContainer(buffer_);
    if (!container) {
      return Unreadable("The stream is in none of the formats played (" + ContainerNames() + ")");
    }
    container_ = *container;
    // Only MP4 needs its index found in advance.
    if (container_ == MediaContainer::kMp4) {
      const std::optional<Mp4IndexPlace> index = FindMp4Index(buffer_);
      if (!index) return Unreadable("The MP4 stream has no index");
      // The demuxer reads the index where it is, and then the audio before it.
      indexLast_ = !index->first;
      // With the index after the audio, the buffer is asked for the tail from the audio's end on,
      // so the demuxer can read the index first.
      if (indexLast_) buffer_.AskForTail(index->audioEnd);
    }
    if (std::optional<std::string> error = OpenDemuxer()) return error;
    const AVStream* stream = input_->streams[audioStream_];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return std::string("The stream's audio cannot be decoded");
    decoder_.reset(avcodec_alloc_context3(codec));
    if (!decoder_) return std::string("Out of memory");
    decoder_->pkt_timebase = timeBase_;
    int code = avcodec_parameters_to_context(decoder_.get(), stream->codecpar);
    if (code >= 0) code = avcodec_open2(decoder_.get(), codec, nullptr);
    if (code < 0) return ErrorText("The stream's audio cannot be decoded", code);
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!packet_ || !frame_) return std::string("Out of memory");
    return std::nullopt;
  }

  // From the stream's first byte; again for every seek.
  std::optional<std::string> OpenDemuxer() {
    // Any previous demuxer and reader go first; the new reader starts at byte 0, and so must its
    // offset.
    CloseDemuxer();
    offset_ = 0;
    // The block comes from av_malloc because the context frees it with av_freep.
    auto* block = static_cast<uint8_t*>(av_malloc(kIoBlock));
    if (!block) return std::string("Out of memory");
    io_.reset(avio_alloc_context(block, kIoBlock, 0, this, &Session::ReadPacket, nullptr,
                                 &Session::SeekPacket));
    if (!io_) {
      av_free(block);
      return std::string("Out of memory");
    }
    // Read as a stream: a demuxer that may seek looks at the end for the length or tags,
    // which have not arrived yet. Seeks of its own go through the seek function all the same;
    // an index after the audio needs them.
    io_->seekable = indexLast_ ? AVIO_SEEKABLE_NORMAL : 0;
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return std::string("Out of memory");
    raw->pb = io_.get();
    // With custom IO, closing the input leaves io_ alone; CloseDemuxer frees it after.
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    raw->probesize = kProbeBytes;
    raw->max_analyze_duration = kAnalyzeMicroseconds;
    // The demuxer is named by the sniffed container, so FFmpeg does not probe for one.
    const AVInputFormat* format = av_find_input_format(std::string(DemuxerOf(container_)).c_str());
    if (int code = avformat_open_input(&raw, nullptr, format, nullptr); code < 0) {
      return Unreadable(ErrorText("The stream cannot be read", code));
    }
    input_.reset(raw);
    // On failure of avformat_open_input above, raw was freed by FFmpeg, which is why input_ took
    // it only after success.
    if (int code = avformat_find_stream_info(raw, nullptr); code < 0) {
      return Unreadable(ErrorText("The stream cannot be read", code));
    }
    // No decoder is requested here: Open finds it by the stream's codec id.
    audioStream_ = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audioStream_ < 0) return Unreadable("The stream has no audio");
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
      if (static_cast<int>(i) != audioStream_) raw->streams[i]->discard = AVDISCARD_ALL;
    }
    // Taken again on every reopen, so packet times always use the current demuxer's base.
    timeBase_ = raw->streams[audioStream_]->time_base;
    // Left unset when the stream gives no length, so Duration() may return none.
    if (raw->duration != AV_NOPTS_VALUE && raw->duration > 0) {
      owner_.duration_ = static_cast<double>(raw->duration) / AV_TIME_BASE;
    }
    return std::nullopt;
  }

  void CloseDemuxer() {
    // The format context does not own the custom reader; it goes after it.
    input_.reset();
    io_.reset();
  }

  void Decode() {
    const int64_t packetStart = av_rescale_q(packet_->pts, timeBase_, kOutputTimeBase);
    if (packet_->pts != AV_NOPTS_VALUE) {
      const int64_t packetEnd =
          packetStart + av_rescale_q(packet_->duration, timeBase_, kOutputTimeBase);
      // Packet end in seconds; demuxed_ only grows, so a seek that rereads from the start does not
      // move it back.
      const double end = static_cast<double>(packetEnd) / PcmQueue::kSampleRate;
      // A seek reads from the start again; what was read before still counts.
      if (end > owner_.demuxed_) owner_.demuxed_ = end;
      // Whole packets before a seek's target are not worth decoding.
      if (skipUntil_ && packetEnd < *skipUntil_) return;
    }
    if (avcodec_send_packet(decoder_.get(), packet_.get()) < 0) return;
    ReceiveFrames();
  }
  void ReceiveFrames() {
    while (avcodec_receive_frame(decoder_.get(), frame_.get()) >= 0) {
      Queue(*frame_);
      av_frame_unref(frame_.get());
    }
  }

  void Queue(AVFrame& frame) {
    if (resampler_.NeedsSetUp(frame)) {
      const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      if (resampler_.SetUp(frame, stereo, AV_SAMPLE_FMT_S16, PcmQueue::kSampleRate) < 0) return;
    }
    // The room needed for this frame's output, samples the resampler still holds included.
    const int capacity = swr_get_out_samples(resampler_.get(), frame.nb_samples);
    if (capacity <= 0) return;
    samples_.resize(static_cast<size_t>(capacity) * PcmQueue::kChannels);
    auto* out = reinterpret_cast<uint8_t*>(samples_.data());
    const int made =
        swr_convert(resampler_.get(), &out, capacity,
                    const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    if (made <= 0) return;
    size_t skip = 0;
    if (skipUntil_) {
      // With no timestamp the frame is taken to start at the target; target 1000, frame start 900
      // and 256 frames made gives a skip of 100 and 156 frames written from 1000.
      const int64_t start =
          frame.best_effort_timestamp == AV_NOPTS_VALUE
              ? *skipUntil_
              : av_rescale_q(frame.best_effort_timestamp, timeBase_, kOutputTimeBase);
      if (start + made <= *skipUntil_) return;
      skip = static_cast<size_t>(std::max<int64_t>(0, *skipUntil_ - start));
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

  // The stream again from its start, read without decoding up to the target.
  std::optional<std::string> SeekTo(double seconds) {
    // Seconds to output frames, with negative times clamped to 0.
    const int64_t target =
        std::max<int64_t>(0, static_cast<int64_t>(seconds * PcmQueue::kSampleRate));
    // The output moves to the target before the reopen, so it stands there even when the reopen
    // fails.
    owner_.output_->Restart(target);
    // Decoder and resampler are flushed so that no samples from before the seek come out.
    avcodec_flush_buffers(decoder_.get());
    resampler_.Reset();
    // Decode drops whole packets before this frame, and Queue trims the first frame that crosses
    // it.
    skipUntil_ = target;
    // Reopening reads from byte 0 again, so a late target costs reading everything before it.
    return OpenDemuxer();
  }

  MediaStreamDecoder& owner_;
  StreamBuffer& buffer_;
  uint64_t offset_ = 0;
  MediaContainer container_ = MediaContainer::kFlv;
  bool indexLast_ = false;
  std::unique_ptr<AVIOContext, IoContextDeleter> io_;
  ffmpeg::Input input_;
  ffmpeg::CodecContext decoder_;
  ffmpeg::Packet packet_;
  ffmpeg::Frame frame_;
  FrameResampler resampler_;
  int audioStream_ = -1;
  AVRational timeBase_{1, 1000};
  std::optional<int64_t> skipUntil_;
  std::vector<int16_t> samples_;
};

MediaStreamDecoder::MediaStreamDecoder(std::shared_ptr<StreamBuffer> input,
                                       std::shared_ptr<PcmQueue> output)
    : input_(std::move(input)), output_(std::move(output)) {
  // The thread starts once input_ and output_ are set, since it reads both at once.
  thread_ = std::thread([this] { Run(); });
}

// Sets the flag and wakes a waiting worker before closing the ends.
MediaStreamDecoder::~MediaStreamDecoder() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // Closing both ends makes reads and writes in progress return, so the join can finish.
  input_->Close();
  output_->Close();
  thread_.join();
}

// A later seek replaces one not yet taken.
void MediaStreamDecoder::Seek(double seconds) {
  {
    std::lock_guard lock(mutex_);
    seek_ = seconds;
  }
  wake_.notify_all();
  output_->Interrupt();
}

std::optional<double> MediaStreamDecoder::Duration() const {
  const double duration = duration_;
  return duration > 0 ? std::optional<double>(duration) : std::nullopt;
}

double MediaStreamDecoder::DemuxedSeconds() const { return demuxed_; }

// The session lives on the worker's stack, so all FFmpeg state is made and freed on this thread.
void MediaStreamDecoder::Run() {
  LowerCurrentThreadPriority();
  Session(*this).Run();
}

}  // namespace tunevale
