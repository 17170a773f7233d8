/*
 * Walks an MP4 file's top-level boxes, each a size and a four-letter type, to judge whether the
 * file is whole and whether its index comes before the audio. ReadBox decodes one header and
 * rejects sizes too small to hold that header. Both walkers step from box to box by that size.
 */
#include "pipeline/mp4_layout.h"

#include <cstring>
#include <limits>

namespace tunevale {

namespace {

struct Box {
  char type[5] = {};
  std::uint64_t size = 0;  // with its header; 0: it runs to the end of the file
};

// The box header at offset: a 32-bit size, or 1 and a 64-bit size after the type.
std::optional<Box> ReadBox(ByteSource& bytes, std::uint64_t offset) {
  std::uint8_t header[16];
  if (!bytes.Read(offset, header, 8)) return std::nullopt;
  Box box;
  std::memcpy(box.type, header + 4, 4);
  box.size = BigEndian(header, 4);
  // A size smaller than its own header would stall or rewind the walk, so such a box counts as
  // damaged.
  if (box.size == 1) {
    if (!bytes.Read(offset + 8, header + 8, 8)) return std::nullopt;
    box.size = BigEndian(header + 8, 8);
    if (box.size < 16) return std::nullopt;
  } else if (box.size != 0 && box.size < 8) {
    return std::nullopt;
  }
  return box;
}

bool Is(const Box& box, const char* type) { return std::strcmp(box.type, type) == 0; }

}  // namespace

bool Mp4IsWhole(FileBytes& file) {
  const std::uint64_t end = file.Size();
  bool index = false;
  bool audio = false;
  std::uint64_t offset = 0;
  while (offset < end) {
    const std::optional<Box> box = ReadBox(file, offset);
    if (!box) return false;
    index = index || Is(*box, "moov");
    audio = audio || Is(*box, "mdat");
    // A size-0 box runs to the end, so the walk stops there and the file can pass: for example
    // ftyp of 32 bytes, moov of 2000 bytes and an mdat of size 0 in a 5 MB file.
    if (box->size == 0) break;
    if (box->size > end - offset) return false;
    offset += box->size;
  }
  return index && audio && end > 0;
}

std::optional<Mp4IndexPlace> FindMp4Index(ByteSource& bytes) {
  std::uint64_t offset = 0;
  for (;;) {
    const std::optional<Box> box = ReadBox(bytes, offset);
    if (!box) return std::nullopt;
    if (Is(*box, "moov")) return Mp4IndexPlace{true, 0};
    // A size-0 box (audio running to the end), or one whose end would overflow, gives no answer;
    // "moov" is tested before this, so a size-0 index still counts as first.
    if (box->size == 0 || box->size > std::numeric_limits<std::uint64_t>::max() - offset) {
      return std::nullopt;
    }
    offset += box->size;
    if (Is(*box, "mdat")) return Mp4IndexPlace{false, offset};
  }
}

}  // namespace tunevale
