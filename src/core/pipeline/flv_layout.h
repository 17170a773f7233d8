#pragma once

#include "pipeline/byte_source.h"

namespace tunevale {

// Whether an FLV file ends where a tag ends: every FLV tag is followed by its own size, so a
// download that stopped part-way shows at the file's end. FFmpeg reads such a file to its end
// without an error, which would pass a shortened song off as whole.
bool FlvIsWhole(FileBytes& file);

}  // namespace tunevale
