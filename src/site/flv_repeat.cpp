#include "flv_repeat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "util/files.h"

namespace tunevale::site {

namespace {

constexpr size_t kFileHeaderSize = 9 + 4;  // signature, flags, header size, first back pointer
constexpr size_t kTagHeaderSize = 11;
constexpr char kAudioTag = 8;
constexpr char kVideoTag = 9;

uint32_t Read24(const std::string& bytes, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
  return byte(at) << 16 | byte(at + 1) << 8 | byte(at + 2);
}

struct Tag {
  size_t offset;  // of its header
  size_t size;    // header, data and back pointer
  uint32_t milliseconds;
};

// Audio and video tags of the source, except the codec set-up ones (AAC's "sequence header"),
// which a stream carries once.
std::vector<Tag> MediaTags(const std::string& flv, uint32_t& lastMilliseconds) {
  std::vector<Tag> tags;
  size_t at = kFileHeaderSize;
  while (at + kTagHeaderSize <= flv.size()) {
    const char type = static_cast<char>(flv[at] & 0x1f);
    const size_t dataSize = Read24(flv, at + 1);
    const size_t size = kTagHeaderSize + dataSize + 4;
    if (at + size > flv.size()) break;
    const uint32_t ms =
        Read24(flv, at + 4) | static_cast<uint32_t>(static_cast<uint8_t>(flv[at + 7])) << 24;
    const bool aacSetUp = type == kAudioTag && dataSize >= 2 &&
                          (static_cast<uint8_t>(flv[at + kTagHeaderSize]) >> 4) == 10 &&
                          flv[at + kTagHeaderSize + 1] == 0;
    if ((type == kAudioTag && !aacSetUp) || type == kVideoTag) {
      tags.push_back({at, size, ms});
      lastMilliseconds = std::max(lastMilliseconds, ms);
    }
    at += size;
  }
  return tags;
}

// Sets a number of the metadata ("onMetaData": the name, then 0 and a big-endian double) where
// the source has it.
void SetMetadataNumber(std::string& head, std::string_view name, double value) {
  std::string key(1, static_cast<char>(name.size() >> 8));
  key += static_cast<char>(name.size());
  key += name;
  key += '\0';
  const size_t at = head.find(key);
  if (at == std::string::npos || at + key.size() + 8 > head.size()) return;
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) head[at + key.size() + i] = static_cast<char>(bits >> (56 - 8 * i));
}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string RepeatFlv(const std::string& sourcePath, int64_t bytes, const std::string& path) {
  const std::optional<std::string> flv = ReadFileBytes(sourcePath);
  if (!flv || flv->size() < kFileHeaderSize || flv->compare(0, 3, "FLV") != 0) {
    return "cannot read the FLV " + sourcePath;
  }
  uint32_t lastMs = 0;
  const std::vector<Tag> tags = MediaTags(*flv, lastMs);
  if (tags.empty()) return "no frames in " + sourcePath;
  // One frame's time after the last one, so that the rounds follow each other without a gap.
  const uint32_t roundMs = lastMs + 100;

  std::unique_ptr<FILE, FileCloser> out(std::fopen(path.c_str(), "wb"));
  if (!out) return "cannot write " + path;
  std::vector<char> buffer(1 << 20);
  std::setvbuf(out.get(), buffer.data(), _IOFBF, buffer.size());
  // The source's header, metadata and set-up tags, then its frames round after round.
  size_t roundBytes = 0;
  for (const Tag& source : tags) roundBytes += source.size;
  std::string head = flv->substr(0, tags.front().offset);
  const int64_t rounds = std::max<int64_t>(
      1, (bytes - static_cast<int64_t>(head.size()) + static_cast<int64_t>(roundBytes) - 1) /
             static_cast<int64_t>(roundBytes));
  SetMetadataNumber(head, "duration", static_cast<double>(rounds) * roundMs / 1000.0);
  SetMetadataNumber(head, "filesize", static_cast<double>(head.size() + rounds * roundBytes));
  bool ok = std::fwrite(head.data(), 1, head.size(), out.get()) == head.size();
  std::string tag;
  for (int64_t round = 0; ok && round < rounds; ++round) {
    const uint32_t shift = static_cast<uint32_t>(round * roundMs);
    for (const Tag& source : tags) {
      tag.assign(*flv, source.offset, source.size);
      const uint32_t ms = source.milliseconds + shift;
      tag[4] = static_cast<char>(ms >> 16);
      tag[5] = static_cast<char>(ms >> 8);
      tag[6] = static_cast<char>(ms);
      tag[7] = static_cast<char>(ms >> 24);
      ok = std::fwrite(tag.data(), 1, tag.size(), out.get()) == tag.size();
      if (!ok) break;
    }
  }
  ok = std::fflush(out.get()) == 0 && ok;
  return ok ? std::string() : "cannot write " + path;
}

}  // namespace tunevale::site
