#pragma once

#include <string>

#include "util/status.h"

namespace tunevale {

// Sets the title ("TIT2"), artist ("TPE1") and album ("TALB") in the ID3v2 tag that begins the
// file; an empty text removes its frame. The tag keeps its other frames and its version (2.3
// or 2.4). A text that ISO-8859-1 cannot hold is written in the version's Unicode encoding
// (UTF-16 in 2.3, UTF-8 in 2.4), so that every text reads back as it was given (UTF-8). The
// file is replaced in one step. A file that does not begin with an ID3v2.3 or 2.4 tag is left
// as it is, with an error.
Status WriteID3Tags(const std::string& file, const std::string& title, const std::string& artist,
                    const std::string& album);

}  // namespace tunevale
