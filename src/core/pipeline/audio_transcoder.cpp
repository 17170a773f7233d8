#include "pipeline/audio_transcoder.h"

extern "C" {
#include <libavformat/version.h>
#include <libavutil/channel_layout.h>
}

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "pipeline/cover_art.h"
#include "pipeline/ffmpeg_error.h"
#include "pipeline/ffmpeg_handles.h"
#include "pipeline/frame_resampler.h"
#include "pipeline/id3_tagger.h"
#include "pipeline/loudness_meter.h"
#include "pipeline/media_container.h"
#include "pipeline/mp4_tagger.h"
#include "util/files.h"

namespace tunevale {

namespace {

// A source listed at 129 or 130 kbit/s is the 128 kbit/s a person asks for.
constexpr int64_t kCopyBitrateTolerancePercent = 2;
// Encoders that take any frame length (PCM) are fed blocks of this many samples.
constexpr int kDefaultFrameSamples = 1152;

Status Failure(const std::string& what, int code) {
  return Status::Error(ffmpeg::ErrorText(what, code));
}

bool Supports(const AVSampleFormat* formats, AVSampleFormat format) {
  if (!formats) return true;
  for (; *formats != AV_SAMPLE_FMT_NONE; ++formats) {
    if (*formats == format) return true;
  }
  return false;
}

// Removes the unfinished output unless it was renamed into place.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::string path) : path_(std::move(path)) {}
  ~TempFileGuard() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

class Transcoder {
 public:
  Transcoder(const TInputOptions& input, const TOutputOptions& output,
             const std::atomic<bool>& cancel, const std::function<void(int)>& progress)
      : input_(input), output_(output), cancel_(cancel), progress_(progress) {
    tag_.title = output_.title;
    tag_.artist = output_.author;
    tag_.album = output_.album;
    tag_.sourceUrl = output_.sourceUrl;
    tag_.software = LIBAVFORMAT_IDENT;
  }
  ~Transcoder() = default;
  Transcoder(const Transcoder&) = delete;
  Transcoder& operator=(const Transcoder&) = delete;

  Status Run() {
    if (Status status = OpenInput(); !status) return status;
    format_ = av_guess_format(nullptr, output_.fileName.c_str(), nullptr);
    if (!format_) return Status::Error("No audio format is known for " + output_.fileName);
    copy_ = CanCopy();
    if (Status status = copy_ ? OpenCopyDecoding() : OpenEncoder(); !status) return status;
    MakeCover();
    std::string tempPath;
    if (Status status = CreateFileBeside(output_.fileName, tempPath); !status) return status;
    TempFileGuard guard(tempPath);
    if (Status status = OpenOutput(tempPath); !status) return status;
    if (Status status = copy_ ? Copy() : Pump(); !status) return status;
    if (int code = av_write_trailer(outputContext_.get()); code < 0) {
      return Failure("Cannot finish " + output_.fileName, code);
    }
    if (meter_) tag_.replayGain = meter_->Result();
    if (Status status = FinishId3Tag(); !status) return status;
    // A write that failed on the way (a full disk) is only remembered by the output.
    const int writeError = outputContext_->pb->error;
    const int closed = avio_closep(&outputContext_->pb);
    if (writeError < 0 || closed < 0) {
      return Failure("Cannot write " + output_.fileName, writeError < 0 ? writeError : closed);
    }
    if (Mp4()) {
      if (Status status = WriteMp4Tag(tempPath, tag_); !status) return status;
    }
    Status replaced = ReplaceWithFile(tempPath, output_.fileName);
    if (replaced) guard.Release();
    return replaced;
  }

  // What the file lacks, for the log; empty when nothing.
  const std::string& Note() const { return note_; }

 private:
  Status OpenInput() {
    const ContainerCheck check = ExamineInputFile(input_.fileName, true);
    if (!check.status) return check.status;
    const AVInputFormat* format =
        av_find_input_format(std::string(DemuxerOf(check.container)).c_str());
    if (!format) return Status::Error("The FFmpeg libraries cannot read " + input_.fileName);
    AVFormatContext* raw = nullptr;
    if (int code = avformat_open_input(&raw, input_.fileName.c_str(), format, nullptr); code < 0) {
      return Failure("Cannot open " + input_.fileName, code);
    }
    inputContext_.reset(raw);
    if (int code = avformat_find_stream_info(raw, nullptr); code < 0) {
      return Failure("Cannot read " + input_.fileName, code);
    }
    const AVCodec* decoder = nullptr;
    audioStream_ = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (audioStream_ < 0 || !decoder) {
      return Status::Error("The file " + input_.fileName + " has no audio");
    }
    // The demuxer then skips the video instead of reading it.
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
      if (static_cast<int>(i) != audioStream_) raw->streams[i]->discard = AVDISCARD_ALL;
    }
    decoder_.reset(avcodec_alloc_context3(decoder));
    const AVStream* stream = raw->streams[audioStream_];
    decoder_->pkt_timebase = stream->time_base;
    int code = avcodec_parameters_to_context(decoder_.get(), stream->codecpar);
    if (code >= 0) code = avcodec_open2(decoder_.get(), decoder, nullptr);
    return code < 0 ? Failure("Cannot decode the audio of " + input_.fileName, code) : Status::Ok();
  }

  const AVCodec* Encoder() const {
    return output_.audioCodec.empty() ? avcodec_find_encoder(format_->audio_codec)
                                      : avcodec_find_encoder_by_name(output_.audioCodec.c_str());
  }

  bool Mp4() const { return std::strcmp(format_->name, "ipod") == 0 || Named("mp4"); }
  bool Named(const char* name) const { return std::strcmp(format_->name, name) == 0; }

  // Audio already in the asked format, rate and channels at no more than the asked bit rate is
  // copied: re-encoding would only take time and lose quality. The encoder is the one asked
  // for this container, so the container takes the codec.
  bool CanCopy() const {
    const AVCodecParameters* in = inputContext_->streams[audioStream_]->codecpar;
    const AVCodec* encoder = Encoder();
    if (!encoder || encoder->id != in->codec_id) return false;
    if (output_.audioSampleRate > 0 && in->sample_rate != output_.audioSampleRate) return false;
    if (output_.audioChannels > 0 && in->ch_layout.nb_channels != output_.audioChannels) {
      return false;
    }
    // A stream that does not say its bit rate has about the file's.
    const int64_t bitrate = in->bit_rate > 0 ? in->bit_rate : inputContext_->bit_rate;
    return output_.audioBitrate == 0 ||
           (bitrate > 0 &&
            bitrate * 100 <= output_.audioBitrate * (100 + kCopyBitrateTolerancePercent));
  }

  // A copy decodes only to measure the loudness.
  Status OpenCopyDecoding() {
    packet_.reset(av_packet_alloc());
    if (!packet_) return Status::Error("Out of memory");
    if (output_.replayGain) {
      meter_ =
          std::make_unique<LoudnessMeter>(decoder_->ch_layout.nb_channels, decoder_->sample_rate);
    }
    return Status::Ok();
  }

  void MakeCover() {
    if (output_.picture.empty()) {
      if (!output_.pictureProblem.empty()) note_ = "no cover: " + output_.pictureProblem;
      return;
    }
    CoverArt cover = MakeCoverArt(output_.picture);
    if (cover.status) {
      tag_.coverJpeg = std::move(cover.jpeg);
    } else {
      note_ = "no cover: " + cover.status.error;
    }
  }

  Status OpenEncoder() {
    const AVCodec* encoder = Encoder();
    if (!encoder || encoder->type != AVMEDIA_TYPE_AUDIO) {
      return Status::Error("No audio encoder \"" + output_.audioCodec + "\" for " +
                           output_.fileName);
    }
    encoder_.reset(avcodec_alloc_context3(encoder));
    AVCodecContext* context = encoder_.get();
    context->sample_rate =
        output_.audioSampleRate > 0 ? output_.audioSampleRate : decoder_->sample_rate;
    const int channels =
        output_.audioChannels > 0 ? output_.audioChannels : decoder_->ch_layout.nb_channels;
    av_channel_layout_default(&context->ch_layout, channels);
    // The decoder's sample format when the encoder takes it spares a conversion.
    context->sample_fmt = Supports(encoder->sample_fmts, decoder_->sample_fmt)
                              ? decoder_->sample_fmt
                              : encoder->sample_fmts[0];
    if (output_.audioBitrate > 0) context->bit_rate = output_.audioBitrate;
    context->time_base = {1, context->sample_rate};
    if (format_->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int code = avcodec_open2(context, encoder, nullptr); code < 0) {
      return Failure("Cannot encode with " + std::string(encoder->name), code);
    }
    frameSamples_ = context->frame_size > 0 ? context->frame_size : kDefaultFrameSamples;
    if (output_.durationLimitMs > 0) {
      sampleLimit_ = av_rescale(output_.durationLimitMs, context->sample_rate, 1000);
    }
    if (output_.replayGain) {
      meter_ = std::make_unique<LoudnessMeter>(channels, context->sample_rate);
    }
    fifo_.reset(av_audio_fifo_alloc(context->sample_fmt, channels, frameSamples_));
    encoderFrame_.reset(av_frame_alloc());
    resampled_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!fifo_ || !encoderFrame_ || !resampled_ || !packet_) {
      return Status::Error("Out of memory");
    }
    encoderFrame_->format = context->sample_fmt;
    encoderFrame_->sample_rate = context->sample_rate;
    encoderFrame_->nb_samples = frameSamples_;
    av_channel_layout_copy(&encoderFrame_->ch_layout, &context->ch_layout);
    if (int code = av_frame_get_buffer(encoderFrame_.get(), 0); code < 0) {
      return Failure("Out of memory", code);
    }
    return Status::Ok();
  }

  Status OpenOutput(const std::string& tempPath) {
    AVFormatContext* raw = nullptr;
    int code = avformat_alloc_output_context2(&raw, format_, nullptr, tempPath.c_str());
    if (code < 0) return Failure("Cannot write " + output_.fileName, code);
    outputContext_.reset(raw);
    AVStream* stream = avformat_new_stream(raw, nullptr);
    if (!stream) return Status::Error("Out of memory");
    if (copy_) {
      const AVStream* in = inputContext_->streams[audioStream_];
      stream->time_base = in->time_base;
      code = avcodec_parameters_copy(stream->codecpar, in->codecpar);
      stream->codecpar->codec_tag = 0;
    } else {
      stream->time_base = encoder_->time_base;
      code = avcodec_parameters_from_context(stream->codecpar, encoder_.get());
    }
    if (code < 0) return Failure("Cannot write " + output_.fileName, code);
    if ((code = avio_open(&raw->pb, tempPath.c_str(), AVIO_FLAG_WRITE)) < 0) {
      return Failure("Cannot write " + output_.fileName, code);
    }
    // MP3 and ADTS files begin with our own tag, written as the file is made so that nobody
    // rewrites the whole file to tag it; the muxers' own would store every text as UTF-8. Its
    // room holds the loudness, which is known only at the end and written in place then.
    AVDictionary* options = nullptr;
    if (Named("mp3") || Named("adts")) {
      SongTagContent reserved = tag_;
      if (output_.replayGain) reserved.replayGain = kWidestReplayGain;
      const std::string tag = RenderID3Tag(reserved, output_.id3Version);
      id3Size_ = tag.size();
      avio_write(raw->pb, reinterpret_cast<const unsigned char*>(tag.data()),
                 static_cast<int>(tag.size()));
      if (Named("mp3")) av_dict_set(&options, "id3v2_version", "0", 0);
    } else if (Mp4()) {
      // Players read the song's index first; the tag goes in once the file is complete.
      av_dict_set(&options, "movflags", "+faststart", 0);
    } else {
      const std::pair<const char*, const std::string&> texts[] = {
          {"title", output_.title}, {"artist", output_.author}, {"album", output_.album}};
      for (const auto& [key, text] : texts) {
        if (!text.empty()) av_dict_set(&raw->metadata, key, text.c_str(), 0);
      }
    }
    code = avformat_write_header(raw, &options);
    av_dict_free(&options);
    return code < 0 ? Failure("Cannot write " + output_.fileName, code) : Status::Ok();
  }

  Status FinishId3Tag() {
    if (id3Size_ == 0) return Status::Ok();
    const std::string tag = RenderID3TagOfSize(tag_, output_.id3Version, id3Size_);
    if (tag.empty()) return Status::Error("The tag of " + output_.fileName + " outgrew its room");
    AVIOContext* pb = outputContext_->pb;
    if (int64_t code = avio_seek(pb, 0, SEEK_SET); code < 0) {
      return Failure("Cannot write " + output_.fileName, static_cast<int>(code));
    }
    avio_write(pb, reinterpret_cast<const unsigned char*>(tag.data()),
               static_cast<int>(tag.size()));
    avio_flush(pb);
    return Status::Ok();
  }

  // The length of an input packet in its stream's time base.
  int64_t PacketDuration(const AVPacket& packet, const AVStream& stream) const {
    if (packet.duration > 0) return packet.duration;
    const int samples = av_get_audio_frame_duration2(stream.codecpar, packet.size);
    return av_rescale_q(samples, {1, stream.codecpar->sample_rate}, stream.time_base);
  }

  // Copies the audio packets as they are, within the duration limit, decoding them only for
  // the loudness.
  Status Copy() {
    ffmpeg::Frame decoded(av_frame_alloc());
    if (!decoded) return Status::Error("Out of memory");
    const AVStream& in = *inputContext_->streams[audioStream_];
    AVStream* out = outputContext_->streams[0];
    AVPacket* packet = packet_.get();
    int64_t start = AV_NOPTS_VALUE;
    bool copied = false;
    int code = 0;
    while ((code = av_read_frame(inputContext_.get(), packet)) >= 0) {
      std::unique_ptr<AVPacket, decltype(&av_packet_unref)> unref(packet, &av_packet_unref);
      if (cancel_) return Status::Error("The conversion of " + input_.fileName + " was cancelled");
      ReportProgress();
      if (packet->stream_index != audioStream_) continue;
      if (packet->flags & AV_PKT_FLAG_CORRUPT) {
        return Status::Error("The file " + input_.fileName + " is truncated or damaged");
      }
      // A stream begins at 0; one that begins before (an encoder's lead-in, which MP4 marks
      // for the player to skip) is copied as it is, the mark with it.
      if (start == AV_NOPTS_VALUE) {
        start = packet->pts != AV_NOPTS_VALUE ? std::max<int64_t>(packet->pts, 0) : 0;
      }
      if (packet->pts == AV_NOPTS_VALUE) packet->pts = packet->dts;
      const int64_t end = packet->pts - start + PacketDuration(*packet, in);
      if (output_.durationLimitMs > 0 &&
          av_rescale_q(end, in.time_base, {1, 1000}) > output_.durationLimitMs) {
        break;
      }
      if (meter_) {
        if (avcodec_send_packet(decoder_.get(), packet) >= 0) {
          while (avcodec_receive_frame(decoder_.get(), decoded.get()) >= 0) {
            meter_->Add(*decoded);
            av_frame_unref(decoded.get());
          }
        }
      }
      packet->pts -= start;
      packet->dts = packet->dts == AV_NOPTS_VALUE ? packet->pts : packet->dts - start;
      av_packet_rescale_ts(packet, in.time_base, out->time_base);
      packet->stream_index = 0;
      packet->pos = -1;
      if ((code = av_write_frame(outputContext_.get(), packet)) < 0) {
        return Failure("Cannot write " + output_.fileName, code);
      }
      copied = true;
    }
    if (code < 0 && code != AVERROR_EOF) return Failure("Cannot read " + input_.fileName, code);
    if (!copied) return Status::Error("The file " + input_.fileName + " has no audio");
    return Status::Ok();
  }

  // How far into the input file the reading has come; told only when it grows.
  void ReportProgress() {
    if (!progress_ || !inputContext_->pb) return;
    // The download's size does not change while it converts.
    if (inputSize_ == 0) inputSize_ = avio_size(inputContext_->pb);
    const int64_t size = inputSize_;
    if (size <= 0) return;
    const int percent =
        static_cast<int>(std::clamp<int64_t>(avio_tell(inputContext_->pb) * 100 / size, 0, 100));
    if (percent <= reportedPercent_) return;
    reportedPercent_ = percent;
    progress_(percent);
  }

  // Reads, decodes, resamples and encodes until the input or the duration limit ends.
  Status Pump() {
    ffmpeg::Packet packet(av_packet_alloc());
    ffmpeg::Frame decoded(av_frame_alloc());
    if (!packet || !decoded) return Status::Error("Out of memory");
    int code = 0;
    while (fedSamples_ < sampleLimit_ &&
           (code = av_read_frame(inputContext_.get(), packet.get())) >= 0) {
      if (cancel_) {
        av_packet_unref(packet.get());
        return Status::Error("The conversion of " + input_.fileName + " was cancelled");
      }
      ReportProgress();
      const bool audio = packet->stream_index == audioStream_;
      const bool corrupt = packet->flags & AV_PKT_FLAG_CORRUPT;
      code = audio && !corrupt ? avcodec_send_packet(decoder_.get(), packet.get()) : 0;
      av_packet_unref(packet.get());
      if (audio && corrupt) {
        return Status::Error("The file " + input_.fileName + " is truncated or damaged");
      }
      if (code < 0 && code != AVERROR_INVALIDDATA) {
        return Failure("Cannot decode the audio of " + input_.fileName, code);
      }
      if (Status status = Drain(decoded.get()); !status) return status;
    }
    if (code < 0 && code != AVERROR_EOF) return Failure("Cannot read " + input_.fileName, code);
    avcodec_send_packet(decoder_.get(), nullptr);
    if (Status status = Drain(decoded.get()); !status) return status;
    if (!decodedAudio_) return Status::Error("The file " + input_.fileName + " has no audio");
    if (Status status = Resample(nullptr); !status) return status;
    if (Status status = EncodeFromFifo(true); !status) return status;
    return Encode(nullptr);
  }

  // Takes every frame the decoder has ready to the encoder.
  Status Drain(AVFrame* decoded) {
    int code = 0;
    while ((code = avcodec_receive_frame(decoder_.get(), decoded)) >= 0) {
      decodedAudio_ = true;
      Status status = TakeDecoded(decoded);
      av_frame_unref(decoded);
      if (!status) return status;
    }
    return code == AVERROR(EAGAIN) || code == AVERROR_EOF
               ? Status::Ok()
               : Failure("Cannot decode the audio of " + input_.fileName, code);
  }

  bool FitsEncoder(const AVFrame& frame) const {
    return frame.sample_rate == encoder_->sample_rate && frame.format == encoder_->sample_fmt &&
           av_channel_layout_compare(&frame.ch_layout, &encoder_->ch_layout) == 0;
  }

  // Audio already in the encoder's format is not copied through a resampler, and a whole
  // encoder frame of it goes to the encoder as it is; other audio is resampled first.
  Status TakeDecoded(AVFrame* decoded) {
    if (!FitsEncoder(*decoded)) {
      if (Status status = Resample(decoded); !status) return status;
      return EncodeFromFifo(false);
    }
    if (resampler_) {
      if (Status status = Resample(nullptr); !status) return status;
      resampler_.Reset();
    }
    if (av_audio_fifo_size(fifo_.get()) == 0 && decoded->nb_samples == frameSamples_ &&
        sampleLimit_ - fedSamples_ >= frameSamples_) {
      decoded->pts = fedSamples_;
      fedSamples_ += frameSamples_;
      return Encode(decoded);
    }
    if (av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(decoded->extended_data),
                            decoded->nb_samples) < decoded->nb_samples) {
      return Status::Error("Out of memory");
    }
    return EncodeFromFifo(false);
  }

  // Converts a decoded frame (nullptr: what the resampler still holds) into the fifo. A stream
  // whose format changes part-way gets a fresh resampler.
  Status Resample(const AVFrame* decoded) {
    if (decoded && resampler_.NeedsSetUp(*decoded)) {
      if (resampler_) {
        if (Status status = Resample(nullptr); !status) return status;
      }
      if (int code = resampler_.SetUp(*decoded, encoder_->ch_layout, encoder_->sample_fmt,
                                      encoder_->sample_rate);
          code < 0) {
        return Failure("Cannot resample the audio of " + input_.fileName, code);
      }
    }
    if (!resampler_) return Status::Ok();
    const int needed = swr_get_out_samples(resampler_.get(), decoded ? decoded->nb_samples : 0);
    if (needed <= 0) return Status::Ok();
    // One buffer, grown when a frame needs more, serves every frame.
    AVFrame* out = resampled_.get();
    int code = 0;
    if (needed > resampledCapacity_) {
      av_frame_unref(out);
      out->format = encoder_->sample_fmt;
      out->sample_rate = encoder_->sample_rate;
      av_channel_layout_copy(&out->ch_layout, &encoder_->ch_layout);
      out->nb_samples = needed;
      code = av_frame_get_buffer(out, 0);
      resampledCapacity_ = code < 0 ? 0 : needed;
    }
    if (code >= 0) {
      code = swr_convert(resampler_.get(), out->extended_data, resampledCapacity_,
                         decoded ? const_cast<const uint8_t**>(decoded->extended_data) : nullptr,
                         decoded ? decoded->nb_samples : 0);
    }
    if (code < 0) return Failure("Cannot resample the audio of " + input_.fileName, code);
    if (code > 0 && av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(out->extended_data),
                                        code) < code) {
      return Status::Error("Out of memory");
    }
    return Status::Ok();
  }

  // Hands whole encoder frames from the fifo to the encoder, and at the end the rest; never
  // more than the duration limit.
  Status EncodeFromFifo(bool final) {
    for (;;) {
      const int64_t allowed = sampleLimit_ - fedSamples_;
      const int available = av_audio_fifo_size(fifo_.get());
      if (allowed <= 0 || available == 0 || (available < frameSamples_ && !final)) break;
      const int count = static_cast<int>(std::min<int64_t>({allowed, available, frameSamples_}));
      AVFrame* frame = encoderFrame_.get();
      if (int code = av_frame_make_writable(frame); code < 0) return Failure("Out of memory", code);
      frame->nb_samples = count;
      if (av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame->data), count) < count) {
        return Status::Error("Cannot resample the audio of " + input_.fileName);
      }
      frame->pts = fedSamples_;
      fedSamples_ += count;
      if (Status status = Encode(frame); !status) return status;
    }
    return Status::Ok();
  }

  // Sends a frame (nullptr: the end) and writes the packets that come out, as long as the
  // file stays within the duration limit, the encoder's lead-in counted.
  Status Encode(const AVFrame* frame) {
    if (frame && meter_) meter_->Add(*frame);
    int code = avcodec_send_frame(encoder_.get(), frame);
    if (code < 0) return Failure("Cannot encode " + output_.fileName, code);
    AVFormatContext* output = outputContext_.get();
    AVStream* stream = output->streams[0];
    while ((code = avcodec_receive_packet(encoder_.get(), packet_.get())) >= 0) {
      // A reader counts whole frames, the encoder's lead-in included.
      const int64_t duration = encoder_->frame_size > 0 ? encoder_->frame_size : packet_->duration;
      if (writtenSamples_ + duration > sampleLimit_) {
        av_packet_unref(packet_.get());
        continue;
      }
      writtenSamples_ += duration;
      av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream->time_base);
      packet_->stream_index = 0;
      if ((code = av_write_frame(output, packet_.get())) < 0) {
        return Failure("Cannot write " + output_.fileName, code);
      }
    }
    return code == AVERROR(EAGAIN) || code == AVERROR_EOF
               ? Status::Ok()
               : Failure("Cannot encode " + output_.fileName, code);
  }

  const TInputOptions& input_;
  const TOutputOptions& output_;
  const std::atomic<bool>& cancel_;
  const std::function<void(int)>& progress_;
  int reportedPercent_ = 0;
  int64_t inputSize_ = 0;  // 0: not asked yet; below 0: unknown

  ffmpeg::Input inputContext_;
  ffmpeg::CodecContext decoder_;
  int audioStream_ = -1;
  const AVOutputFormat* format_ = nullptr;
  ffmpeg::CodecContext encoder_;
  ffmpeg::Output outputContext_;
  FrameResampler resampler_;
  ffmpeg::AudioFifo fifo_;
  ffmpeg::Frame resampled_;
  int resampledCapacity_ = 0;
  bool decodedAudio_ = false;
  ffmpeg::Frame encoderFrame_;
  ffmpeg::Packet packet_;
  int frameSamples_ = kDefaultFrameSamples;
  int64_t sampleLimit_ = std::numeric_limits<int64_t>::max();
  int64_t fedSamples_ = 0;
  int64_t writtenSamples_ = 0;
  bool copy_ = false;
  std::unique_ptr<LoudnessMeter> meter_;
  SongTagContent tag_;
  size_t id3Size_ = 0;  // the room of the tag at the start of the file; 0: none
  std::string note_;
};

}  // namespace

bool LoadConverterLibraries() {
  av_log_set_level(AV_LOG_ERROR);
  for (const MediaContainer container : kMediaContainers) {
    if (!av_find_input_format(std::string(DemuxerOf(container)).c_str())) return false;
  }
  return av_guess_format("mp3", nullptr, nullptr) && av_guess_format("adts", nullptr, nullptr) &&
         av_guess_format("ipod", nullptr, nullptr) && avcodec_find_encoder_by_name("libmp3lame") &&
         avcodec_find_encoder_by_name("aac");
}

Status TranscodeAudio(const TInputOptions& input, const TOutputOptions& output,
                      const std::atomic<bool>& cancel, std::string& note,
                      const std::function<void(int)>& progress) {
  Transcoder transcoder(input, output, cancel, progress);
  Status status = transcoder.Run();
  note = transcoder.Note();
  return status;
}

}  // namespace tunevale
