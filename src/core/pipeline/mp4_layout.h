#pragma once

#include <optional>

#include "pipeline/byte_source.h"

namespace tunevale {

// Whether an MP4 (M4A) file's top-level boxes fill it exactly and hold both the index ("moov")
// and the audio ("mdat"): a download cut short leaves its last box longer than the file, or
// lacks the box that was to come.
bool Mp4IsWhole(FileBytes& file);

// Whether the index comes before the audio, read from the top-level boxes as far as the first
// of them; nothing when neither comes (the bytes end, or a box is damaged).
std::optional<bool> Mp4IndexFirst(ByteSource& bytes);

}  // namespace tunevale
