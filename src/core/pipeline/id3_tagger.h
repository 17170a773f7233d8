#pragma once

#include <string>

namespace tunevale {

// An ID3v2.4 tag, ready to begin an MP3 or ADTS AAC file, with the title ("TIT2"), artist
// ("TPE1") and album ("TALB") and the writing library ("TSSE"); an empty text has no frame.
// A text that ISO-8859-1 can hold is written in it, any other in UTF-8, so that every text
// reads back as it was given (UTF-8). The tag ends in padding, so an editor can change it in
// place.
std::string RenderID3Tag(const std::string& title, const std::string& artist,
                         const std::string& album, const std::string& software);

}  // namespace tunevale
