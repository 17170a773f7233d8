#pragma once

#include <cstdint>

#include "pipeline/byte_source.h"

namespace tunevale {

// Where the audio of an MP3 or ADTS file begins: after the ID3v2 tag at its start, if any.
std::uint64_t Id3v2TagEnd(ByteSource& bytes);

// The length of the MP3 (MPEG audio layer III) frame whose header is at bytes; 0 when it is
// none.
int Mp3FrameLength(const std::uint8_t* header);
// The same for an ADTS (AAC) frame.
int AdtsFrameLength(const std::uint8_t* header);

// Whether the frames of an MP3 or ADTS file follow one another from its start (after an ID3v2
// tag) to its end (or to an ID3v1 tag there): every frame header says its length, so a
// download cut short ends inside a frame.
bool MpegAudioIsWhole(FileBytes& file, int (*frameLength)(const std::uint8_t* header));

}  // namespace tunevale
