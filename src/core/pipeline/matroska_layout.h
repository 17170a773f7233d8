#pragma once

#include "pipeline/byte_source.h"

namespace tunevale {

// Whether a Matroska (WebM) file holds its whole segment: the segment's size, where the writer
// could state it, reaches no further than the file; a segment of unstated size (written as a
// stream) must be filled exactly by its top-level elements, each of stated size. A cut download
// ends inside its segment or its last element.
bool MatroskaIsWhole(FileBytes& file);

}  // namespace tunevale
