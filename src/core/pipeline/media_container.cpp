/*
 * Recognises a media file by its first bytes and, on request, checks that it is whole with the
 * layout checker for its container. kContainers pairs each container with its FFmpeg demuxer name
 * and the name shown to people. ExamineInputFile opens the file, sniffs it and checks it if asked,
 * then reports a Status together with the container it found.
 */
#include "pipeline/media_container.h"

#include <cstring>
#include <iterator>

#include "pipeline/flv_layout.h"
#include "pipeline/matroska_layout.h"
#include "pipeline/mp4_layout.h"
#include "pipeline/mpeg_audio_layout.h"
#include "pipeline/ogg_layout.h"

namespace tunevale {

namespace {

struct ContainerEntry {
  MediaContainer container;
  std::string_view demuxer;
  std::string_view name;
};

constexpr ContainerEntry kContainers[] = {
    {MediaContainer::kFlv, "flv", "FLV"},
    {MediaContainer::kMp4, "mp4", "MP4/M4A"},
    {MediaContainer::kMatroska, "matroska", "WebM/Matroska"},
    {MediaContainer::kMp3, "mp3", "MP3"},
    {MediaContainer::kOgg, "ogg", "Ogg"},
    {MediaContainer::kAdts, "aac", "ADTS AAC"},
};

// This keeps the table in step with the list of containers.
static_assert(std::size(kContainers) == std::size(kMediaContainers));

const ContainerEntry& EntryOf(MediaContainer container) {
  for (const ContainerEntry& entry : kContainers) {
    if (entry.container == container) return entry;
  }
  // A container missing from the table gets the first entry.
  return kContainers[0];
}

constexpr std::size_t kSignatureSize = 8;

bool IsWhole(FileBytes& file, MediaContainer container) {
  switch (container) {
    case MediaContainer::kFlv: return FlvIsWhole(file);
    case MediaContainer::kMp4: return Mp4IsWhole(file);
    case MediaContainer::kMatroska: return MatroskaIsWhole(file);
    case MediaContainer::kMp3: return MpegAudioIsWhole(file, Mp3FrameLength);
    case MediaContainer::kOgg: return OggIsWhole(file);
    case MediaContainer::kAdts: return MpegAudioIsWhole(file, AdtsFrameLength);
  }
  return false;
}

}  // namespace

std::string_view DemuxerOf(MediaContainer container) { return EntryOf(container).demuxer; }
std::string_view NameOf(MediaContainer container) { return EntryOf(container).name; }

std::string ContainerNames() {
  std::string names;
  for (const ContainerEntry& entry : kContainers) {
    // The names are joined with commas: "FLV, MP4/M4A, WebM/Matroska, MP3, Ogg, ADTS AAC".
    names += std::string(names.empty() ? "" : ", ") + std::string(entry.name);
  }
  return names;
}

std::optional<MediaContainer> SniffContainer(ByteSource& bytes) {
  std::uint8_t head[kSignatureSize];
  if (!bytes.Read(0, head, kSignatureSize)) return std::nullopt;
  // Container signatures are tried first; MPEG audio has no file signature, so it is tried last,
  // on a frame header.
  if (std::memcmp(head, "FLV", 3) == 0) return MediaContainer::kFlv;
  if (std::memcmp(head + 4, "ftyp", 4) == 0) return MediaContainer::kMp4;
  if (std::memcmp(head, "\x1A\x45\xDF\xA3", 4) == 0) return MediaContainer::kMatroska;
  if (std::memcmp(head, "OggS", 4) == 0) return MediaContainer::kOgg;
  // An ID3v2 tag in front of MP3 or ADTS audio is skipped; with no tag, the bytes already read are
  // used.
  const std::uint64_t audioStart = Id3v2TagEnd(bytes);
  if (audioStart > 0 && !bytes.Read(audioStart, head, kSignatureSize)) return std::nullopt;
  // MP3 is tried before ADTS, so bytes that both accept count as MP3.
  if (Mp3FrameLength(head) > 0) return MediaContainer::kMp3;
  if (AdtsFrameLength(head) > 0) return MediaContainer::kAdts;
  return std::nullopt;
}

ContainerCheck ExamineInputFile(const std::string& path, bool whole) {
  FileBytes file(path);
  if (!file.IsOpen()) return {Status::Error("Cannot open " + path)};
  const std::optional<MediaContainer> container = SniffContainer(file);
  if (!container) {
    return {Status::Error("The file " + path + " is in none of the formats read (" +
                          ContainerNames() + ")")};
  }
  // With whole false the structure is not checked, so a partial file passes.
  if (whole && !IsWhole(file, *container)) {
    // A failed check still reports the container it found.
    return {Status::Error("The " + std::string(NameOf(*container)) + " file " + path +
                          " is truncated or damaged"),
            *container};
  }
  return {Status::Ok(), *container};
}

}  // namespace tunevale
