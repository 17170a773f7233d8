#pragma once

#include <optional>
#include <string>

#include "pipeline/loudness_meter.h"

namespace tunevale {

// What a made file's tag holds, whatever the container; an empty text is left out.
struct SongTagContent {
  std::string title;
  std::string artist;
  std::string album;
  std::string software;   // the writing library
  std::string coverJpeg;  // the front cover; empty: none
  std::optional<ReplayGainValues> replayGain;
  std::string sourceUrl;  // the video's watch page
};

// ReplayGain as its readers expect the texts: "-6.52 dB" and "0.988553", kept within what a
// tag reserved for them holds.
std::string ReplayGainText(double gainDb);
std::string ReplayPeakText(double peak);
// Values whose texts are at least as long as those of any measurement, to reserve room.
inline constexpr ReplayGainValues kWidestReplayGain{-99.99, 9.999999};

}  // namespace tunevale
