/*
 * Gives each FFmpeg object type a deleter that calls that type's library free function, plus a
 * unique_ptr alias that owns the object, so any exit path releases it. Most of these free
 * functions take the pointer's address and null it; the fifo's takes the pointer itself.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <memory>

// Owners of the FFmpeg objects, each freed with its own function.

namespace tunevale::ffmpeg {

struct InputDeleter {
  // avformat_close_input also frees the context, so no separate avformat_free_context follows.
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
// An output's file is closed with it.
struct OutputDeleter {
  void operator()(AVFormatContext* context) const {
    // A context without an opened file (pb null) is only freed; avio_closep closes the file and
    // nulls pb before the context goes.
    if (context->pb) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
struct CodecContextDeleter {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ResamplerDeleter {
  void operator()(SwrContext* context) const { swr_free(&context); }
};
struct AudioFifoDeleter {
  void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

using Input = std::unique_ptr<AVFormatContext, InputDeleter>;
using Output = std::unique_ptr<AVFormatContext, OutputDeleter>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using Resampler = std::unique_ptr<SwrContext, ResamplerDeleter>;
using AudioFifo = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;

}  // namespace tunevale::ffmpeg
