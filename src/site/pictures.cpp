/*
 * Makes and caches each song's JPEG picture with libavcodec's MJPEG encoder. Paint fills a YUV
 * 4:2:0 frame; MakePicture encodes that one frame into one packet. PictureCache::Picture first
 * reads the cached file and makes and stores it only when missing. OversizedPicture gives a large
 * body that only begins like a JPEG.
 */
#include "pictures.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <filesystem>

#include "pipeline/ffmpeg_handles.h"
#include "util/files.h"

namespace tunevale::site {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
// (640 - 360) / 2 = 140 columns at each side, leaving a 360 x 360 square in the middle.
constexpr int kBar = (kWidth - kHeight) / 2;

// Dark red bars; the middle's colour follows the song's tone.
void Paint(AVFrame* frame, const Song& song) {
  // For example, tone 10 gives u = 74 and v = 40 + 70 % 80 = 110.
  const int u = 64 + song.tone % 128;
  const int v = 40 + song.tone * 7 % 80;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool bar = x < kBar || x >= kWidth - kBar;
      frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(bar ? 50 : 170);
      // The two chroma planes are half size both ways, so one sample in four sets them.
      if (x % 2 == 0 && y % 2 == 0) {
        frame->data[1][y / 2 * frame->linesize[1] + x / 2] = static_cast<uint8_t>(bar ? 110 : u);
        frame->data[2][y / 2 * frame->linesize[2] + x / 2] = static_cast<uint8_t>(bar ? 200 : v);
      }
    }
  }
}

std::optional<std::string> MakePicture(const Song& song, std::string& error) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  ffmpeg::CodecContext context(codec ? avcodec_alloc_context3(codec) : nullptr);
  ffmpeg::Frame frame(av_frame_alloc());
  ffmpeg::Packet packet(av_packet_alloc());
  if (!context || !frame || !packet) {
    error = "no JPEG encoder";
    return std::nullopt;
  }
  context->width = frame->width = kWidth;
  context->height = frame->height = kHeight;
  context->pix_fmt = AV_PIX_FMT_YUVJ420P;
  frame->format = context->pix_fmt;
  context->time_base = {1, 1};
  int code = avcodec_open2(context.get(), codec, nullptr);
  if (code >= 0) code = av_frame_get_buffer(frame.get(), 0);
  if (code >= 0) {
    Paint(frame.get(), song);
    code = avcodec_send_frame(context.get(), frame.get());
  }
  // A single frame is sent and a single packet received; any failing step ends in the same
  // message.
  if (code >= 0) code = avcodec_receive_packet(context.get(), packet.get());
  if (code < 0) {
    error = "cannot make the picture of " + song.id;
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(packet->data), packet->size);
}

}  // namespace

PictureCache::PictureCache(std::string folder) : folder_(std::move(folder)) {}

std::optional<std::string> PictureCache::Picture(const Song& song, std::string& error) {
  const std::string path = folder_ + "/" + song.id + ".jpg";
  // The lock covers the read, the making and the writing, so two requests for a missing picture
  // make it only once.
  std::lock_guard lock(mutex_);
  // On a hit, error is left untouched.
  if (auto bytes = ReadFileBytes(path)) return bytes;
  auto picture = MakePicture(song, error);
  if (!picture) return std::nullopt;
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  // A cache that cannot be written only costs making the picture again.
  static_cast<void>(WriteFileAtomically(path, *picture));
  return picture;
}

std::string OversizedPicture(size_t bytes) {
  std::string body(bytes, '\x55');
  // The fill byte makes up the rest of the body, after the four bytes a JPEG file starts with.
  body.replace(0, 4, "\xFF\xD8\xFF\xE0", 4);
  return body;
}

}  // namespace tunevale::site
