/*
 * Writes a song's stream with FFmpeg: a repeating four-step tune on the song's base tone in
 * stereo, plus a 64×48 picture of changing shade for FLV. ContainerOf picks the muxer, audio codec
 * and sample rate for the kind. StreamWriter then opens the output, sets up the encoders, writes
 * the header, interleaves audio and video frames in time order, flushes the encoders and writes
 * the trailer. MakeStream runs one writer and deletes the partial file on any error, and StreamExt
 * and ParseStreamExt map kinds to file endings through one table.
 */
#include "stream_maker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdio>

#include "pipeline/ffmpeg_error.h"
#include "pipeline/ffmpeg_handles.h"

namespace tunevale::site {

namespace {

constexpr int kSampleRate = 44100;
constexpr int kOpusSampleRate = 48000;
constexpr int kFramesPerSecond = 10;
constexpr int kWidth = 64;
constexpr int kHeight = 48;

using ffmpeg::CodecContext;
using ffmpeg::Frame;
using ffmpeg::Output;
using ffmpeg::Packet;

using ffmpeg::ErrorText;

// One table serves both directions, so a new kind needs one row here to get its file ending and to
// be parsed from it.
constexpr std::pair<StreamKind, const char*> kExts[] = {{StreamKind::kFlv, "flv"},
                                                        {StreamKind::kM4a, "m4a"},
                                                        {StreamKind::kWebm, "webm"},
                                                        {StreamKind::kMp3, "mp3"}};

// A short tune: the song's base tone and its fifth and octave, half a second each.
double SampleAt(const Song& song, int64_t index, int sampleRate) {
  // Each step lasts half a second: t * 2 counts half-seconds and % 4 cycles through the steps. At
  // 44100 Hz, sample 66150 is t = 1.5, step 3, so a tone of 440 plays 660. The amplitude of 0.4
  // keeps the integer conversions below within range.
  static constexpr double kSteps[] = {1.0, 1.5, 2.0, 1.5};
  const double t = static_cast<double>(index) / sampleRate;
  const double pitch = song.tone * kSteps[static_cast<int64_t>(t * 2) % 4];
  return 0.4 * std::sin(2.0 * M_PI * pitch * t);
}

void FillAudio(AVFrame* frame, const Song& song, int64_t firstSample) {
  const auto format = static_cast<AVSampleFormat>(frame->format);
  const bool planar = av_sample_fmt_is_planar(format);
  const int channels = frame->ch_layout.nb_channels;
  for (int i = 0; i < frame->nb_samples; ++i) {
    const double value = SampleAt(song, firstSample + i, frame->sample_rate);
    for (int c = 0; c < channels; ++c) {
      // Planar formats give each channel its own plane indexed by sample; packed ones interleave
      // the channels in plane 0, so in stereo sample 3 of channel 1 is slot 7.
      const int plane = planar ? c : 0;
      const int slot = planar ? i : i * channels + c;
      switch (format) {
        case AV_SAMPLE_FMT_FLTP:
        case AV_SAMPLE_FMT_FLT:
          reinterpret_cast<float*>(frame->data[plane])[slot] = static_cast<float>(value);
          break;
        case AV_SAMPLE_FMT_S16P:
        case AV_SAMPLE_FMT_S16:
          reinterpret_cast<int16_t*>(frame->data[plane])[slot] =
              static_cast<int16_t>(value * 32767);
          break;
        case AV_SAMPLE_FMT_S32P:
        case AV_SAMPLE_FMT_S32:
          reinterpret_cast<int32_t*>(frame->data[plane])[slot] =
              static_cast<int32_t>(value * 2147483647.0);
          break;
        default: break;
      }
    }
  }
}

void FillVideo(AVFrame* frame, int64_t index) {
  // The brightness changes from frame to frame and rises across each row. The half-size chroma
  // planes below are set to 128, the neutral value, so the picture has no colour.
  const int shade = 16 + static_cast<int>(index * 7 % 200);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) frame->data[0][y * frame->linesize[0] + x] = shade + x;
  }
  for (int y = 0; y < kHeight / 2; ++y) {
    for (int x = 0; x < kWidth / 2; ++x) {
      frame->data[1][y * frame->linesize[1] + x] = 128;
      frame->data[2][y * frame->linesize[2] + x] = 128;
    }
  }
}

struct Container {
  const char* muxer;
  AVCodecID audio;
  int sampleRate;
  bool video;
};

Container ContainerOf(const Song& song, StreamKind kind) {
  switch (kind) {
    case StreamKind::kM4a: return {"ipod", AV_CODEC_ID_AAC, kSampleRate, false};
    case StreamKind::kWebm: return {"webm", AV_CODEC_ID_OPUS, kOpusSampleRate, false};
    case StreamKind::kMp3: return {"mp3", AV_CODEC_ID_MP3, kSampleRate, false};
    case StreamKind::kFlv: break;
  }
  // FLV carries AAC only for songs marked with it, MP3 otherwise, and always a video track.
  return {"flv", song.codec == AudioCodec::kAac ? AV_CODEC_ID_AAC : AV_CODEC_ID_MP3, kSampleRate,
          true};
}

class StreamWriter {
 public:
  StreamWriter(const Song& song, StreamKind kind, int seconds)
      : song_(song), container_(ContainerOf(song, kind)), seconds_(seconds) {}

  std::string Write(const std::string& path) {
    AVFormatContext* raw = nullptr;
    // The muxer is named outright, so the path's ending does not matter; the cache passes a
    // temporary name ending in ".part" and a number.
    int code = avformat_alloc_output_context2(&raw, nullptr, container_.muxer, path.c_str());
    if (code < 0 || !raw) return ErrorText(container_.muxer, code);
    output_.reset(raw);
    if (auto error = OpenAudio(); !error.empty()) return error;
    // All streams are added before avio_open and the header, because FFmpeg needs every stream in
    // place when it writes the header.
    if (container_.video) {
      if (auto error = OpenVideo(); !error.empty()) return error;
    }
    if ((code = avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
      return ErrorText("open output", code);
    }
    if ((code = avformat_write_header(output_.get(), nullptr)) < 0) {
      return ErrorText("write header", code);
    }
    if (auto error = WriteFrames(); !error.empty()) return error;
    if ((code = av_write_trailer(output_.get())) < 0) return ErrorText("write trailer", code);
    return std::string();
  }

 private:
  std::string OpenEncoder(const AVCodec* codec, CodecContext& context, AVStream*& stream) {
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) {
      context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int code = avcodec_open2(context.get(), codec, nullptr);
    if (code < 0) return ErrorText(codec->name, code);
    stream = avformat_new_stream(output_.get(), nullptr);
    if (!stream) return "no stream";
    // The stream starts with the encoder's time base; the muxer may replace it in
    // avformat_write_header, which is why Send rescales every packet.
    stream->time_base = context->time_base;
    code = avcodec_parameters_from_context(stream->codecpar, context.get());
    return code < 0 ? ErrorText("stream parameters", code) : std::string();
  }

  std::string OpenAudio() {
    // FFmpeg's own Opus encoder is experimental; libopus is the one to use.
    const AVCodec* codec = container_.audio == AV_CODEC_ID_OPUS
                               ? avcodec_find_encoder_by_name("libopus")
                               : avcodec_find_encoder(container_.audio);
    if (!codec) return "no audio encoder";
    audio_.reset(avcodec_alloc_context3(codec));
    audio_->sample_rate = container_.sampleRate;
    av_channel_layout_default(&audio_->ch_layout, 2);
    // The encoder's first listed sample format is taken; FillAudio writes float, 16-bit and 32-bit
    // samples in both planar and packed layout.
    audio_->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    audio_->bit_rate = 128000;
    audio_->time_base = {1, container_.sampleRate};
    return OpenEncoder(codec, audio_, audioStream_);
  }

  std::string OpenVideo() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FLV1);
    if (!codec) return "no video encoder";
    video_.reset(avcodec_alloc_context3(codec));
    video_->width = kWidth;
    video_->height = kHeight;
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    video_->time_base = {1, kFramesPerSecond};
    video_->framerate = {kFramesPerSecond, 1};
    // One key frame each second.
    video_->gop_size = kFramesPerSecond;
    video_->bit_rate = 40000;
    return OpenEncoder(codec, video_, videoStream_);
  }

  std::string Send(AVCodecContext* context, AVStream* stream, AVFrame* frame) {
    int code = avcodec_send_frame(context, frame);
    if (code < 0) return ErrorText("encode", code);
    Packet packet(av_packet_alloc());
    // One frame can yield zero or more packets, and the loop drains them all. EAGAIN means the
    // encoder wants more input and EOF follows the null flush frame, so both end the call without
    // error.
    while ((code = avcodec_receive_packet(context, packet.get())) >= 0) {
      av_packet_rescale_ts(packet.get(), context->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if ((code = av_interleaved_write_frame(output_.get(), packet.get())) < 0) {
        return ErrorText("write packet", code);
      }
    }
    return code == AVERROR(EAGAIN) || code == AVERROR_EOF ? std::string()
                                                          : ErrorText("encode", code);
  }

  std::string WriteFrames() {
    Frame audioFrame(av_frame_alloc());
    audioFrame->format = audio_->sample_fmt;
    av_channel_layout_copy(&audioFrame->ch_layout, &audio_->ch_layout);
    audioFrame->sample_rate = container_.sampleRate;
    // An encoder with a fixed frame size sets the samples per frame; otherwise 1152 samples go
    // into each frame.
    audioFrame->nb_samples = audio_->frame_size > 0 ? audio_->frame_size : 1152;
    Frame videoFrame(av_frame_alloc());
    if (container_.video) {
      videoFrame->format = video_->pix_fmt;
      videoFrame->width = kWidth;
      videoFrame->height = kHeight;
    }
    if (av_frame_get_buffer(audioFrame.get(), 0) < 0 ||
        (container_.video && av_frame_get_buffer(videoFrame.get(), 0) < 0)) {
      return "out of memory";
    }

    const int sampleRate = container_.sampleRate;
    // Audio is counted in samples and video in frames: 30 seconds at 44100 Hz is 1323000 samples
    // and 300 frames.
    const int64_t totalSamples = int64_t{seconds_} * sampleRate;
    const int64_t totalFrames = container_.video ? int64_t{seconds_} * kFramesPerSecond : 0;
    int64_t samples = 0;
    int64_t frames = 0;
    while (samples < totalSamples || frames < totalFrames) {
      // Whichever stream is behind in time goes next, so the file interleaves well.
      const bool audioNext =
          frames >= totalFrames ||
          (samples < totalSamples && samples * kFramesPerSecond <= frames * sampleRate);
      std::string error;
      if (audioNext) {
        // The encoder may still hold a reference to the previous buffer; making the frame writable
        // copies it in that case, so the next fill cannot change a frame still in use.
        av_frame_make_writable(audioFrame.get());
        FillAudio(audioFrame.get(), song_, samples);
        // Audio pts counts samples, which matches the time base of 1 over the sample rate; the
        // last frame may run a little past totalSamples.
        audioFrame->pts = samples;
        samples += audioFrame->nb_samples;
        error = Send(audio_.get(), audioStream_, audioFrame.get());
      } else {
        av_frame_make_writable(videoFrame.get());
        FillVideo(videoFrame.get(), frames);
        videoFrame->pts = frames++;
        error = Send(video_.get(), videoStream_, videoFrame.get());
      }
      if (!error.empty()) return error;
    }
    // A null frame flushes each encoder, so its buffered packets reach the file before the trailer
    // is written.
    if (auto error = Send(audio_.get(), audioStream_, nullptr); !error.empty()) return error;
    return container_.video ? Send(video_.get(), videoStream_, nullptr) : std::string();
  }

  const Song& song_;
  Container container_;
  int seconds_;
  Output output_;
  CodecContext audio_;
  CodecContext video_;
  // These streams belong to the format context and are freed with it.
  AVStream* audioStream_ = nullptr;
  AVStream* videoStream_ = nullptr;
};

}  // namespace

const char* StreamExt(StreamKind kind) {
  for (const auto& [value, ext] : kExts) {
    if (value == kind) return ext;
  }
  return "flv";
}

bool ParseStreamExt(const std::string& ext, StreamKind& kind) {
  for (const auto& [value, text] : kExts) {
    if (ext == text) {
      kind = value;
      return true;
    }
  }
  return false;
}

std::string MakeStream(const Song& song, StreamKind kind, int seconds, const std::string& path) {
  const std::string error = StreamWriter(song, kind, seconds).Write(path);
  // A failed write leaves no partial file behind.
  if (!error.empty()) std::remove(path.c_str());
  return error;
}

}  // namespace tunevale::site
