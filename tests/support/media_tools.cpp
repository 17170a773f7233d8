/*
 * Makes test media with the ffmpeg program and reads back what ffmpeg, ffprobe, the system
 * Python's mutagen and the id3v2 program report about files. Each reader runs its tool to the end
 * through RunToEnd and parses the text it prints into a plain struct. The functions that return an
 * optional give nullopt when the tool exits non-zero. The Python scripts print keys and texts in
 * hex, so blanks, slashes and non-ASCII bytes survive the blank-separated parsing, and FromHex
 * turns them back into bytes.
 */
#include "media_tools.h"

#include <cstdio>
#include <sstream>

#include "child_process.h"
#include "temp_dir.h"
#include "util/text.h"

namespace tunevale::test {

namespace {

// The system's Python, which has the distribution's mutagen.
constexpr char kPython[] = "/usr/bin/python3";

// Prints "version 2.N", then one line per frame with its key, its encoding byte and its UTF-8 text
// in hex, or -1 and nothing for frames without text; exits with 3 when the file has no ID3 header.
constexpr char kReadId3[] = R"(
import sys
from mutagen.id3 import ID3, ID3NoHeaderError
try:
    tag = ID3(sys.argv[1], translate=False)
except ID3NoHeaderError:
    sys.exit(3)
print("version 2.%d" % tag.version[1])
for frame in tag.values():
    if hasattr(frame, "text") and hasattr(frame, "encoding"):
        text = "/".join(str(t) for t in frame.text)
        print("frame %s %d %s" % (frame.HashKey, int(frame.encoding), text.encode().hex()))
    else:
        print("frame %s -1 " % frame.HashKey)
)";

// Takes the file and a cover path; prints "version mp4" or the ID3 version, then "cover" after
// writing the picture bytes to the cover path, or "text" with the key and value both in hex;
// several values are joined by "/", and ID3 URL frames give their address as text.
constexpr char kReadSongTag[] = R"(
import sys, mutagen
from mutagen.id3 import ID3
from mutagen.mp4 import MP4
path, cover = sys.argv[1], sys.argv[2]
if path.endswith(".m4a"):
    tag = MP4(path).tags or {}
    print("version mp4")
    for key, value in tag.items():
        if key == "covr":
            open(cover, "wb").write(bytes(value[0]))
            print("cover")
        else:
            text = "/".join(v.decode() if isinstance(v, bytes) else str(v) for v in value)
            print("text %s %s" % (key.encode().hex(), text.encode().hex()))
else:
    tag = ID3(path)
    print("version 2.%d" % tag.version[1])
    for key, frame in tag.items():
        if frame.FrameID == "APIC":
            open(cover, "wb").write(frame.data)
            print("cover")
        elif hasattr(frame, "text"):
            text = "/".join(str(t) for t in frame.text)
            print("text %s %s" % (key.encode().hex(), text.encode().hex()))
        elif hasattr(frame, "url"):
            print("text %s %s" % (key.encode().hex(), frame.url.encode().hex()))
)";

// Reads two hex digits per byte, e.g. "4142" gives "AB"; an odd last digit is dropped, and an
// empty string gives an empty string.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

}  // namespace

// -nostdin keeps ffmpeg off the test's input, -y overwrites an existing output, and -v error
// limits the messages to errors; the run is given 120 seconds.
std::string RunFfmpeg(const std::vector<std::string>& args, const std::string& output) {
  std::vector<std::string> argv{"ffmpeg", "-nostdin", "-v", "error", "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(output);
  const RunResult result = RunToEnd(argv, {}, std::chrono::seconds(120));
  return result.exitCode == 0 ? std::string() : "ffmpeg failed: " + result.output;
}

std::string MakeFlv(const std::string& path, int seconds,
                    const std::vector<std::string>& audioArgs) {
  const std::string length = std::to_string(seconds);
  // The video is a plain 64x48 picture at 10 frames a second, encoded as flv1; the 440 Hz tone
  // input is added only when there are audio arguments.
  std::vector<std::string> args{"-f", "lavfi", "-i", "color=size=64x48:rate=10:duration=" + length};
  if (!audioArgs.empty()) {
    args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:duration=" + length});
    args.insert(args.end(), audioArgs.begin(), audioArgs.end());
  }
  args.insert(args.end(), {"-c:v", "flv1", "-f", "flv"});
  return RunFfmpeg(args, path);
}

// Runs three tools on the first audio stream: ffprobe for the stream and format fields, ffprobe
// for each packet's duration, and ffmpeg for an MD5 of the decoded samples; a failure of any one
// gives nullopt.
std::optional<AudioInfo> ProbeAudio(const std::string& path) {
  const RunResult streams =
      RunToEnd({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                "stream=codec_name,sample_rate,channels,bit_rate:format=format_name,bit_rate",
                "-of", "default=noprint_wrappers=1", path});
  const RunResult packets =
      RunToEnd({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                "packet=duration_time", "-of", "csv=p=0", path});
  const RunResult md5 =
      RunToEnd({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a", "-f", "md5", "-"});
  if (streams.exitCode != 0 || packets.exitCode != 0 || md5.exitCode != 0) return std::nullopt;
  AudioInfo info;
  long formatBitRate = 0;
  for (const std::string& line : SplitLines(streams.stdoutText)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    // "N/A" or an empty value leaves the number at 0.
    const bool number = !value.empty() && value != "N/A";
    if (name == "codec_name") info.codec = value;
    if (name == "format_name") info.format = value;
    if (name == "sample_rate" && number) info.sampleRate = std::stoi(value);
    if (name == "channels" && number) info.channels = std::stoi(value);
    // The stream's rate comes first; the file's stands in when the stream has none.
    if (name == "bit_rate" && number)
      (info.bitRate ? formatBitRate : info.bitRate) = std::stol(value);
  }
  if (info.bitRate == 0) info.bitRate = formatBitRate;
  // The length is the sum of the packet durations, e.g. packets of 0.026122 seconds each add up to
  // the stream's time; "N/A" lines are skipped.
  for (const std::string& line : SplitLines(packets.stdoutText)) {
    if (!Trim(line).empty() && line != "N/A") info.seconds += std::stod(line);
  }
  info.decodedMd5 = Trim(md5.stdoutText);
  return info;
}

std::vector<std::string> AudioPacketHashes(const std::string& path,
                                           const std::string& bitstreamFilter) {
  // "-c copy" hashes the packets as stored instead of decoding them.
  std::vector<std::string> argv{"ffmpeg", "-nostdin", "-v",  "error", "-i",
                                path,     "-map",     "0:a", "-c",    "copy"};
  if (!bitstreamFilter.empty()) argv.insert(argv.end(), {"-bsf:a", bitstreamFilter});
  argv.insert(argv.end(), {"-f", "framemd5", "-"});
  std::vector<std::string> packets;
  for (const std::string& line : SplitLines(RunToEnd(argv).stdoutText)) {
    if (line.empty() || line[0] == '#') continue;
    // stream, dts, pts, duration, size, hash, then any side data: the times follow the
    // container's time base.
    std::vector<std::string> fields;
    std::istringstream row(line);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(Trim(field));
    // Keeps only size and hash, e.g. "0, 0, 0, 1152, 417, hash" becomes "417 hash"; rows with
    // fewer than six fields are dropped.
    if (fields.size() >= 6) packets.push_back(fields[4] + " " + fields[5]);
  }
  return packets;
}

std::optional<Id3Tag> ReadId3(const std::string& path) {
  const RunResult result = RunToEnd({kPython, "-c", kReadId3, path});
  if (result.exitCode != 0) return std::nullopt;
  Id3Tag tag;
  for (const std::string& line : SplitLines(result.stdoutText)) {
    std::istringstream fields(line);
    std::string kind, id, hex;
    int encoding = -1;
    fields >> kind;
    // A version line also falls through to the next check and is skipped there.
    if (kind == "version") fields >> tag.version;
    if (kind != "frame") continue;
    // A frame without text has no hex field, so hex stays empty and its text is empty.
    fields >> id >> encoding >> hex;
    tag.frames[id] = {encoding, FromHex(hex)};
  }
  return tag;
}

std::optional<SongTagInfo> ReadSongTag(const std::string& path, const std::string& coverPath) {
  // An MP3 without an ID3 tag makes the script fail, which gives nullopt here.
  const RunResult result = RunToEnd({kPython, "-c", kReadSongTag, path, coverPath});
  if (result.exitCode != 0) return std::nullopt;
  SongTagInfo tag;
  for (const std::string& line : SplitLines(result.stdoutText)) {
    std::istringstream fields(line);
    std::string kind, key, text;
    fields >> kind;
    if (kind == "version") fields >> tag.version;
    if (kind == "cover") tag.hasCover = true;
    if (kind != "text") continue;
    fields >> key >> text;
    tag.texts[FromHex(key)] = FromHex(text);
  }
  return tag;
}

std::optional<double> IntegratedLoudness(const std::string& path) {
  const RunResult result = RunToEnd({"ffmpeg", "-nostdin", "-nostats", "-i", path, "-map", "0:a",
                                     "-af", "ebur128", "-f", "null", "-"});
  // Without "-v error" ffmpeg logs the ebur128 summary, and it is read from the run's output
  // rather than from stdoutText; the "I:" searched for is the one after the summary heading, not
  // the ones in the per-frame lines.
  const size_t summary = result.output.find("Integrated loudness:");
  const size_t at = result.output.find("I:", summary);
  if (result.exitCode != 0 || summary == std::string::npos || at == std::string::npos) {
    return std::nullopt;
  }
  // stod skips the blanks after "I:" and stops at " LUFS", e.g. "I:         -23.0 LUFS" gives
  // -23.0.
  return std::stod(result.output.substr(at + 2));
}

std::optional<PictureInfo> ProbePicture(const std::string& path) {
  const RunResult size = RunToEnd({"ffprobe", "-v", "error", "-show_entries", "stream=width,height",
                                   "-of", "csv=p=0:s=x", path});
  const RunResult corner =
      RunToEnd({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-vf", "format=rgb24,crop=1:1:0:0",
                "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  PictureInfo info;
  if (size.exitCode != 0 || corner.exitCode != 0 || corner.stdoutText.size() != 3 ||
      std::sscanf(size.stdoutText.c_str(), "%dx%d", &info.width, &info.height) != 2) {
    return std::nullopt;
  }
  info.cornerRed = static_cast<unsigned char>(corner.stdoutText[0]);
  info.cornerGreen = static_cast<unsigned char>(corner.stdoutText[1]);
  info.cornerBlue = static_cast<unsigned char>(corner.stdoutText[2]);
  return info;
}

std::vector<std::string> Mp4TopLevelBoxes(const std::string& path) {
  const std::string bytes = ReadFile(path);
  std::vector<std::string> boxes;
  for (size_t at = 0; at + 8 <= bytes.size();) {
    uint64_t size = 0;
    // A box starts with a 4-byte big-endian size and then its 4-character type, e.g. bytes 00 00
    // 00 18 "ftyp" give a 24-byte ftyp box.
    for (int i = 0; i < 4; ++i) size = size << 8 | static_cast<unsigned char>(bytes[at + i]);
    boxes.push_back(bytes.substr(at + 4, 4));
    // The type is kept, but sizes 0 and 1, which the format uses for a box reaching to the end of
    // the file and for a 64-bit size, end the walk.
    if (size < 8) break;
    at += size;
  }
  return boxes;
}

std::string Id3v2List(const std::string& path) {
  // id3lib writes wide texts in the locale's encoding: without one they come out as '?'.
  return RunToEnd({"id3v2", "-l", path}, {{"LC_ALL", "C.UTF-8"}}).stdoutText;
}

}  // namespace tunevale::test
