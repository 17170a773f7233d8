#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pipeline/byte_source.h"
#include "util/status.h"

namespace tunevale {

// The containers a download or a preview may come in: what the video sites serve.
enum class MediaContainer { kFlv, kMp4, kMatroska, kMp3, kOgg, kAdts };
inline constexpr MediaContainer kMediaContainers[] = {
    MediaContainer::kFlv, MediaContainer::kMp4, MediaContainer::kMatroska,
    MediaContainer::kMp3, MediaContainer::kOgg, MediaContainer::kAdts};

// The FFmpeg demuxer that reads the container, set rather than guessed: a hostile file never
// reaches the others.
std::string_view DemuxerOf(MediaContainer container);
// Its name for people: "MP4/M4A".
std::string_view NameOf(MediaContainer container);
// The containers' names, to say what is read: "FLV, MP4/M4A, ...".
std::string ContainerNames();

// The container the bytes begin with (MP3 and ADTS after an ID3v2 tag), from their signatures
// alone; nothing when they begin no container on the list.
std::optional<MediaContainer> SniffContainer(ByteSource& bytes);

// The file's container, once its signature says one on the list and, when whole is asked,
// its layout shows it whole (which reads through the file); else why not.
struct ContainerCheck {
  Status status;
  MediaContainer container = MediaContainer::kFlv;
};
ContainerCheck ExamineInputFile(const std::string& path, bool whole);

}  // namespace tunevale
