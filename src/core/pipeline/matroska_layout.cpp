/*
 * Walks the file's top-level EBML elements: first the EBML header, then the Segment, and, when the
 * segment's size is unstated, every element inside it in turn. ReadElement reads an element's ID
 * and size as variable-length numbers and returns where its data starts. The walk then jumps from
 * that data start plus the size to the next element.
 */
#include "pipeline/matroska_layout.h"

#include <optional>

namespace tunevale {

namespace {

constexpr std::uint64_t kEbmlId = 0x1A45DFA3;
constexpr std::uint64_t kSegmentId = 0x18538067;

// An EBML number: its first byte's leading zeros give its length, 1 to 8 bytes.
struct VarInt {
  std::uint64_t value = 0;  // with the length marker for an ID, without it for a size
  int length = 0;
  bool unknown = false;  // a size of all ones: not stated
};

std::optional<VarInt> ReadVarInt(FileBytes& file, std::uint64_t offset, bool keepMarker) {
  std::uint8_t bytes[8];
  if (!file.Read(offset, bytes, 1) || bytes[0] == 0) return std::nullopt;
  VarInt number;
  number.length = 1;
  while (!(bytes[0] & (0x80 >> (number.length - 1)))) ++number.length;
  if (!file.Read(offset, bytes, static_cast<std::size_t>(number.length))) return std::nullopt;
  const std::uint64_t raw = BigEndian(bytes, number.length);
  // The length marker sits at bit 7 * length. For 2 bytes it is 1 << 14, and a size keeps the
  // lower 14 bits.
  const std::uint64_t marker = std::uint64_t{1} << (7 * number.length);
  number.value = keepMarker ? raw : raw & (marker - 1);
  // Only sizes can be unknown. For example, a 1-byte 0xFF masks to 127, which is all ones.
  number.unknown = !keepMarker && number.value == marker - 1;
  return number;
}

struct Element {
  std::uint64_t id = 0;
  std::uint64_t dataStart = 0;
  std::uint64_t size = 0;
  bool unknownSize = false;
};

std::optional<Element> ReadElement(FileBytes& file, std::uint64_t offset) {
  const std::optional<VarInt> id = ReadVarInt(file, offset, true);
  // IDs longer than 4 bytes are refused.
  if (!id || id->length > 4) return std::nullopt;
  const std::optional<VarInt> size = ReadVarInt(file, offset + id->length, false);
  if (!size) return std::nullopt;
  return Element{id->value, offset + id->length + size->length, size->value, size->unknown};
}

}  // namespace

bool MatroskaIsWhole(FileBytes& file) {
  const std::uint64_t end = file.Size();
  const std::optional<Element> header = ReadElement(file, 0);
  if (!header || header->id != kEbmlId || header->unknownSize || header->size > end) return false;
  const std::optional<Element> segment = ReadElement(file, header->dataStart + header->size);
  if (!segment || segment->id != kSegmentId) return false;
  // A stated size only has to fit in the file; bytes after the segment are allowed.
  if (!segment->unknownSize) return segment->size <= end - segment->dataStart;
  std::uint64_t offset = segment->dataStart;
  while (offset < end) {
    const std::optional<Element> element = ReadElement(file, offset);
    if (!element || element->unknownSize || element->size > end - element->dataStart) {
      return false;
    }
    offset = element->dataStart + element->size;
  }
  // The last element must end exactly at the end of the file.
  return offset == end;
}

}  // namespace tunevale
