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

// The size and MD5 of every audio packet as stored (ffmpeg's framemd5) after the bitstream
// filter, if any, without their times, which follow each container's time base: equal for a
// stream copied packet for packet.
std::vector<std::string> AudioPacketHashes(const std::string& path,
                                           const std::string& bitstreamFilter = "");

struct Id3Frame {
  int encoding = -1;  // the text encoding byte; -1 for frames without text
  std::string text;   // UTF-8; several strings joined by "/"
};
struct Id3Tag {
  std::string version;  // "2.3", "2.4"
  std::map<std::string, Id3Frame> frames;
};
// The ID3v2 tag at the start of the file as mutagen reads it; nothing without one. Frames are
// keyed as mutagen keys them ("TIT2", "TXXX:REPLAYGAIN_TRACK_GAIN", "APIC:").
std::optional<Id3Tag> ReadId3(const std::string& path);

// The tag of an MP3, ADTS or M4A file as mutagen reads it, in one shape: texts and addresses by
// their ID3 frame or MP4 atom name ("TIT2", "WOAS", "\xA9nam",
// "----:com.apple.iTunes:replaygain_track_gain"),
// and the front cover written to coverPath (left alone when there is none).
struct SongTagInfo {
  std::string version;  // "2.3", "2.4"; "mp4" for MP4 atoms
  std::map<std::string, std::string> texts;
  bool hasCover = false;
};
std::optional<SongTagInfo> ReadSongTag(const std::string& path, const std::string& coverPath);

// The integrated loudness (LUFS) of the file's audio as the ffmpeg program's ebur128 filter
// measures it.
std::optional<double> IntegratedLoudness(const std::string& path);

struct PictureInfo {
  int width = 0;
  int height = 0;
  int cornerRed = 0, cornerGreen = 0, cornerBlue = 0;  // of the top left pixel
};
std::optional<PictureInfo> ProbePicture(const std::string& path);

// The names of the top-level boxes of an MP4 file, in file order ("ftyp", "moov", ...).
std::vector<std::string> Mp4TopLevelBoxes(const std::string& path);

// What the id3v2 program (id3lib, a reader of ID3v2.3) lists for the file.
std::string Id3v2List(const std::string& path);

}  // namespace tunevale::test
