#pragma once

#include <string>

#include "catalogue.h"

namespace tunevale::site {

// The containers a song's stream comes in: FLV as the program's video site has it, and the
// audio files other sites offer.
enum class StreamKind {
  kFlv,   // MP3, or AAC for the songs that have it, with a small video track
  kM4a,   // AAC
  kWebm,  // Opus, 48 kHz
  kMp3,
};

// The file name ending ("flv", "m4a", ...), and the kind an ending names.
const char* StreamExt(StreamKind kind);
bool ParseStreamExt(const std::string& ext, StreamKind& kind);

// Writes the song's stream of that kind: stereo audio with an audible tune of its own. Empty
// on success, else what went wrong.
std::string MakeStream(const Song& song, StreamKind kind, int seconds, const std::string& path);

}  // namespace tunevale::site
