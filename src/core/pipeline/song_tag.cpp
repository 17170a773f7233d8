/*
 * Formats ReplayGain values as tag texts, clamping them so the texts never grow longer than those
 * of kWidestReplayGain; for example, -6.523 gives "-6.52 dB".
 */
#include "pipeline/song_tag.h"

#include <algorithm>
#include <cstdio>

namespace tunevale {

std::string ReplayGainText(double gainDb) {
  char text[32];
  std::snprintf(text, sizeof text, "%+.2f dB", std::clamp(gainDb, -99.99, 99.99));
  return text;
}

std::string ReplayPeakText(double peak) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", std::clamp(peak, 0.0, 9.999999));
  return text;
}

}  // namespace tunevale
