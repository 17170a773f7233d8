#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tunevale::test {

// Media files made and read by tools we did not write: the ffmpeg and ffprobe programs and
// Python's mutagen.

// Runs the ffmpeg program with the arguments (inputs, codecs, ...) and the output path last.
// Empty when it succeeded, else its messages.
std::string RunFfmpeg(const std::vector<std::string>& args, const std::string& output);

// An FLV of the given length with a tone and a small picture, its audio made with the given
// ffmpeg arguments (codec, rate, channels); no audio arguments: no audio track. Empty when
// it succeeded, else the ffmpeg program's messages.
std::string MakeFlv(const std::string& path, int seconds,
                    const std::vector<std::string>& audioArgs);

struct AudioInfo {
  std::string format;  // ffprobe's format name: "mp3", "aac"
  std::string codec;
  int sampleRate = 0;
  int channels = 0;
  long bitRate = 0;        // bit/s
  double seconds = 0.0;    // the sum of the audio packets' durations
  std::string decodedMd5;  // of the decoded audio
};
std::optional<AudioInfo> ProbeAudio(const std::string& path);

struct Id3Frame {
  int encoding = -1;  // the text encoding byte; -1 for frames without text
  std::string text;   // UTF-8; several strings joined by "/"
};
struct Id3Tag {
  std::string version;  // "2.3", "2.4"
  std::map<std::string, Id3Frame> frames;
};
// The ID3v2 tag at the start of the file as mutagen reads it; nothing without one.
std::optional<Id3Tag> ReadId3(const std::string& path);

}  // namespace tunevale::test
