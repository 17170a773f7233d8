#pragma once

#include <cstdint>
#include <string>

namespace tunevale {

// What the converter reads: a file in one of the containers of pipeline/media_container.h.
struct TInputOptions {
  std::string fileName;
};

// What the converter writes. The container follows from the file name's extension; a value
// left at 0 or empty is "not set" and lets FFmpeg choose (the encoder the container prefers,
// the input's channels and sample rate, the encoder's bit rate, the whole input).
struct TOutputOptions {
  std::string fileName;
  std::string audioCodec;  // an FFmpeg encoder name: "libmp3lame", "aac"
  int audioChannels = 0;
  int audioSampleRate = 0;   // Hz
  int64_t audioBitrate = 0;  // bit/s
  int64_t durationLimitMs = 0;
  // The song's texts in the file's tag; an empty one is left out.
  std::string title;
  std::string author;
  std::string album;
  // The address a person opens to see the song's video (its watch page).
  std::string sourceUrl;
  // The video's picture as fetched (any image format), made into the cover; empty: no cover,
  // for the reason in pictureProblem.
  std::string picture;
  std::string pictureProblem;
  int id3Version = 4;  // 3 or 4
  bool replayGain = false;
};

}  // namespace tunevale
