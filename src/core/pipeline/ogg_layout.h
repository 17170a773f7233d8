#pragma once

#include "pipeline/byte_source.h"

namespace tunevale {

// Whether an Ogg file is a run of whole pages that fills it exactly, the last one marked as
// the end of its stream: a download cut short ends inside a page or before the last.
bool OggIsWhole(FileBytes& file);

}  // namespace tunevale
