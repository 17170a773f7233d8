#pragma once

#include <string>

#include "pipeline/song_tag.h"
#include "util/status.h"

namespace tunevale {

// Writes the tag into an MP4 (M4A) file as the iTunes atoms players read: "©nam", "©ART",
// "©alb", "©too", "©cmt" (the video's address), "covr" and
// "----:com.apple.iTunes:replaygain_track_gain" and "_peak". The file's chunk offsets follow, so a
// "moov" before the audio stays there.
Status WriteMp4Tag(const std::string& path, const SongTagContent& content);

}  // namespace tunevale
