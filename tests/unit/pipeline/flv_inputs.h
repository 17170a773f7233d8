#pragma once

#include <string>

#include "support/temp_dir.h"

namespace tunevale::test {

// Inputs made once by the ffmpeg program for all conversion tests of the run.
struct FlvInputs {
  FlvInputs();
  TempDir dir;
  std::string mp3Mono;      // 3 s, MP3 at 22050 Hz, one channel
  std::string aacStereo;    // 3 s, AAC at 48000 Hz, two channels
  std::string mp3AsOutput;  // 3 s, MP3 at 44100 Hz, two channels: what the outputs are
  std::string noAudio;      // 3 s, picture only
  std::string truncated;    // the first half of mp3Mono
  std::string unlisted;     // a WAV file named .flv: a container the converter does not read
};
const FlvInputs& Inputs();
// 120 s, MP3 at 44100 Hz, two channels; made on first use, as it takes a while.
const std::string& LongInput();

}  // namespace tunevale::test
