/*
 * Decodes the headers that frame MP3 and ADTS streams and walks a file frame by frame to see that
 * it is whole. Id3v2TagEnd gives where the frames start. One of the two frame-length functions is
 * passed to MpegAudioIsWhole, and the walk hops from header to header by the lengths they state,
 * allowing for a trailing ID3v1 tag.
 */
#include "pipeline/mpeg_audio_layout.h"

#include <cstring>

namespace tunevale {

namespace {

constexpr std::size_t kId3HeaderSize = 10;
constexpr std::uint64_t kId3v1Size = 128;
constexpr std::size_t kFrameHeaderSize = 7;  // the longer of the two, ADTS

// kbit/s by bit rate index, for MPEG-1 and for MPEG-2 and 2.5, layer III.
constexpr int kMpeg1Rates[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kMpeg2Rates[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kMpeg1SampleRates[4] = {44100, 48000, 32000, 0};

}  // namespace

std::uint64_t Id3v2TagEnd(ByteSource& bytes) {
  std::uint8_t header[kId3HeaderSize];
  if (!bytes.Read(0, header, kId3HeaderSize) || std::memcmp(header, "ID3", 3) != 0) return 0;
  std::uint64_t size = 0;
  // Syncsafe size, 7 bits from each of four bytes: 00 00 02 01 gives 2<<7|1 = 257, so the frames
  // start at 267, or at 277 with a footer.
  for (int i = 6; i < 10; ++i) size = size << 7 | (header[i] & 0x7F);
  const bool footer = header[5] & 0x10;
  return kId3HeaderSize + size + (footer ? kId3HeaderSize : 0);
}

int Mp3FrameLength(const std::uint8_t* header) {
  if (header[0] != 0xFF || (header[1] & 0xE0) != 0xE0) return 0;
  const int version = header[1] >> 3 & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
  const int layer = header[1] >> 1 & 3;    // 1: III
  const int rateIndex = header[2] >> 4;
  const int sampleIndex = header[2] >> 2 & 3;
  if (version == 1 || layer != 1) return 0;
  const int kbps = version == 3 ? kMpeg1Rates[rateIndex] : kMpeg2Rates[rateIndex];
  const int sampleRate = kMpeg1SampleRates[sampleIndex] >> (version == 3   ? 0
                                                            : version == 2 ? 1
                                                                           : 2);
  if (kbps == 0 || sampleRate == 0) return 0;
  const int padding = header[2] >> 1 & 1;
  // Bytes in a layer III frame: MPEG-1 at 128 kbit/s and 44100 Hz gives 144000*128/44100 = 417,
  // plus 1 when padded. MPEG-2 and 2.5 frames carry half the samples, hence 72000.
  return (version == 3 ? 144000 : 72000) * kbps / sampleRate + padding;
}

int AdtsFrameLength(const std::uint8_t* header) {
  if (header[0] != 0xFF || (header[1] & 0xF6) != 0xF0) return 0;
  // The 13-bit frame length spans bytes 3 to 5 and includes the header; a length no longer than
  // the header would not advance the walk.
  const int length = (header[3] & 0x03) << 11 | header[4] << 3 | header[5] >> 5;
  const int headerLength = (header[1] & 0x01) ? 7 : 9;  // without or with a checksum
  return length > headerLength ? length : 0;
}

bool MpegAudioIsWhole(FileBytes& file, int (*frameLength)(const std::uint8_t* header)) {
  std::uint64_t end = file.Size();
  std::uint8_t tail[3];
  if (end >= kId3v1Size && file.Read(end - kId3v1Size, tail, 3) &&
      std::memcmp(tail, "TAG", 3) == 0) {
    end -= kId3v1Size;
  }
  std::uint64_t offset = Id3v2TagEnd(file);
  int frames = 0;
  while (offset < end) {
    std::uint8_t header[kFrameHeaderSize];
    if (end - offset < kFrameHeaderSize || !file.Read(offset, header, kFrameHeaderSize)) {
      return false;
    }
    const int length = frameLength(header);
    if (length == 0) return false;
    offset += static_cast<std::uint64_t>(length);
    ++frames;
  }
  return offset == end && frames > 0;
}

}  // namespace tunevale
