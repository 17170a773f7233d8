/*
 * Turns a fetched picture into a square JPEG cover. The format is recognised by its leading bytes,
 * and the first frame is decoded with FFmpeg. That frame is cropped to its centred square, scaled
 * down to at most kCoverSide with swscale, and encoded as one MJPEG packet. Every failure returns
 * an error Status saying why, with no bytes, so the caller can leave the cover out.
 */
#include "pipeline/cover_art.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "pipeline/ffmpeg_handles.h"

namespace tunevale {

namespace {

// A square narrower than this says nothing as a cover (a 1 x 10000 strip would give 1 x 1).
constexpr int kMinimumSide = 32;
// Decoding stops before a picture this large takes memory: 8192 x 8192.
constexpr int64_t kMaxPixels = int64_t{8192} * 8192;
constexpr int kJpegQuality = 3;  // FFmpeg's qscale: 2 best, 31 worst

struct SwsDeleter {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};

AVCodecID CodecOf(std::string_view bytes) {
  const auto starts = [&](std::string_view head, size_t at = 0) {
    // True when head appears at byte offset at; input too short for it never matches.
    return bytes.size() >= at + head.size() && bytes.substr(at, head.size()) == head;
  };
  if (starts("\xFF\xD8\xFF")) return AV_CODEC_ID_MJPEG;
  if (starts("\x89PNG\r\n\x1A\n")) return AV_CODEC_ID_PNG;
  // WebP is a RIFF file with WEBP at offset 8.
  if (starts("RIFF") && starts("WEBP", 8)) return AV_CODEC_ID_WEBP;
  if (starts("BM")) return AV_CODEC_ID_BMP;
  if (starts("GIF87a") || starts("GIF89a")) return AV_CODEC_ID_GIF;
  return AV_CODEC_ID_NONE;
}

CoverArt Failed(const std::string& why) { return {Status::Error(why), {}}; }

// The picture's first frame, or nothing with the reason.
ffmpeg::Frame Decode(const std::string& picture, std::string& error) {
  const AVCodecID id = CodecOf(picture);
  // Leading bytes that match no known format give no decoder and an error.
  const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
  if (!codec) {
    error = "the picture is not in an image format we read";
    return nullptr;
  }
  ffmpeg::CodecContext decoder(avcodec_alloc_context3(codec));
  ffmpeg::Packet packet(av_packet_alloc());
  ffmpeg::Frame frame(av_frame_alloc());
  // av_new_packet makes a buffer of the picture's size, and the bytes are copied into it.
  if (!decoder || !packet || !frame || av_new_packet(packet.get(), picture.size()) < 0) {
    error = "out of memory";
    return nullptr;
  }
  std::memcpy(packet->data, picture.data(), picture.size());
  // With max_pixels set, the decoder refuses pictures above the limit instead of allocating them.
  decoder->max_pixels = kMaxPixels;
  int code = avcodec_open2(decoder.get(), codec, nullptr);
  if (code >= 0) code = avcodec_send_packet(decoder.get(), packet.get());
  // A null packet marks the end of input, so a decoder that holds a frame back still hands it to
  // receive_frame.
  if (code >= 0) avcodec_send_packet(decoder.get(), nullptr);
  if (code >= 0) code = avcodec_receive_frame(decoder.get(), frame.get());
  if (code < 0) {
    error = "the picture cannot be decoded (damaged, or larger than 8192 x 8192 pixels)";
    return nullptr;
  }
  return frame;
}

}  // namespace

CoverArt MakeCoverArt(const std::string& picture) {
  std::string error;
  ffmpeg::Frame frame = Decode(picture, error);
  if (!frame) return Failed(error);
  // side is the shorter edge: a 1280 x 720 picture gives 720.
  const int side = std::min(frame->width, frame->height);
  if (side < kMinimumSide) {
    return Failed("the picture is " + std::to_string(frame->width) + " x " +
                  std::to_string(frame->height) + " pixels, too narrow for a cover");
  }
  // The surplus is split evenly, with an odd pixel going right or bottom: 1280 x 720 crops 280 on
  // each side, while 721 x 720 crops 0 left and 1 right.
  frame->crop_left = (frame->width - side) / 2;
  frame->crop_right = frame->width - side - frame->crop_left;
  frame->crop_top = (frame->height - side) / 2;
  frame->crop_bottom = frame->height - side - frame->crop_top;
  // AV_FRAME_CROP_UNALIGNED moves the data pointers by the exact pixel count instead of rounding
  // to an alignment.
  if (av_frame_apply_cropping(frame.get(), AV_FRAME_CROP_UNALIGNED) < 0) {
    return Failed("the picture cannot be cut to a square");
  }

  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  ffmpeg::CodecContext encoder(codec ? avcodec_alloc_context3(codec) : nullptr);
  ffmpeg::Frame scaled(av_frame_alloc());
  ffmpeg::Packet packet(av_packet_alloc());
  if (!encoder || !scaled || !packet) return Failed("no JPEG encoder");
  // The picture is only scaled down: a square smaller than kCoverSide keeps its own size.
  const int out = std::min(side, kCoverSide);
  encoder->width = out;
  encoder->height = out;
  // Full-range 4:2:0 YUV, the pixel layout the JPEG encoder takes.
  encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
  encoder->time_base = {1, 1};
  // With QSCALE the encoder keeps a fixed quality, given in lambda units through FF_QP2LAMBDA.
  encoder->flags |= AV_CODEC_FLAG_QSCALE;
  encoder->global_quality = FF_QP2LAMBDA * kJpegQuality;
  scaled->format = encoder->pix_fmt;
  scaled->width = out;
  scaled->height = out;
  if (avcodec_open2(encoder.get(), codec, nullptr) < 0 ||
      av_frame_get_buffer(scaled.get(), 0) < 0) {
    return Failed("no JPEG encoder");
  }
  std::unique_ptr<SwsContext, SwsDeleter> scaler(
      sws_getContext(side, side, static_cast<AVPixelFormat>(frame->format), out, out,
                     encoder->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!scaler) return Failed("the picture's pixel format cannot be converted");
  // All rows of the cropped square go through one pass that changes pixel format and size
  // together.
  sws_scale(scaler.get(), frame->data, frame->linesize, 0, side, scaled->data, scaled->linesize);
  // The frame's quality carries the fixed qscale into the encoder.
  scaled->quality = encoder->global_quality;
  scaled->pts = 0;
  int code = avcodec_send_frame(encoder.get(), scaled.get());
  // One frame gives one JPEG packet, read right after it is sent.
  if (code >= 0) code = avcodec_receive_packet(encoder.get(), packet.get());
  if (code < 0) return Failed("the cover cannot be encoded as JPEG");
  return {Status::Ok(), std::string(reinterpret_cast<const char*>(packet->data), packet->size)};
}

}  // namespace tunevale
