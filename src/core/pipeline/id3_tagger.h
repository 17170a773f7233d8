#pragma once

#include <cstddef>
#include <string>

#include "pipeline/song_tag.h"

namespace tunevale {

// An ID3v2 tag of the given version (3 or 4), ready to begin an MP3 or ADTS AAC file: title
// ("TIT2"), artist ("TPE1"), album ("TALB"), the writing library ("TSSE"), the video's address
// ("WOAS", the official audio source page), the front cover
// ("APIC") and ReplayGain ("TXXX" REPLAYGAIN_TRACK_GAIN and _PEAK). A text that ISO-8859-1 can
// hold is written in it, any other in UTF-8 (2.4) or UTF-16 with a byte order mark (2.3, which
// knows no UTF-8), so that every text reads back as it was given. The tag ends in padding, so
// an editor can change it in place.
std::string RenderID3Tag(const SongTagContent& content, int version);

// The same tag padded to exactly size bytes, to replace one of that size in place; empty when
// it needs more.
std::string RenderID3TagOfSize(const SongTagContent& content, int version, size_t size);

}  // namespace tunevale
