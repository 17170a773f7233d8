#pragma once

#include <cstdint>
#include <optional>

#include "pipeline/byte_source.h"

namespace tunevale {

// Whether an MP4 (M4A) file's top-level boxes fill it exactly and hold both the index ("moov")
// and the audio ("mdat"): a download cut short leaves its last box longer than the file, or
// lacks the box that was to come.
bool Mp4IsWhole(FileBytes& file);

// Where the index stands against the audio, read from the top-level boxes as far as the first of
// them: a stream whose index comes first plays as it arrives; for one whose index comes after,
// the bytes from audioEnd on hold it.
struct Mp4IndexPlace {
  bool first = false;
  std::uint64_t audioEnd = 0;  // where the audio's box ends, when it comes first
};
// Nothing when neither comes (the bytes end, or a box is damaged) or the audio runs to the end.
std::optional<Mp4IndexPlace> FindMp4Index(ByteSource& bytes);

}  // namespace tunevale
