#pragma once

#include <string>

#include "catalogue.h"

namespace tunevale::site {

// Writes an FLV file for the song: audio (MP3, or AAC for the songs that have it; 44.1 kHz
// stereo) with an audible tune of its own, and a small video track as the site's videos have.
// Empty on success, else what went wrong.
std::string MakeFlv(const Song& song, int seconds, const std::string& path);

}  // namespace tunevale::site
