#include "media_tools.h"

#include <sstream>

#include "child_process.h"
#include "util/text.h"

namespace tunevale::test {

namespace {

// The system's Python, which has the distribution's mutagen.
constexpr char kPython[] = "/usr/bin/python3";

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
        print("frame %s %d %s" % (frame.FrameID, int(frame.encoding), text.encode().hex()))
    else:
        print("frame %s -1 " % frame.FrameID)
)";

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

}  // namespace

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
  std::vector<std::string> args{"-f", "lavfi", "-i", "color=size=64x48:rate=10:duration=" + length};
  if (!audioArgs.empty()) {
    args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:duration=" + length});
    args.insert(args.end(), audioArgs.begin(), audioArgs.end());
  }
  args.insert(args.end(), {"-c:v", "flv1", "-f", "flv"});
  return RunFfmpeg(args, path);
}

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
  for (const std::string& line : SplitLines(packets.stdoutText)) {
    if (!Trim(line).empty() && line != "N/A") info.seconds += std::stod(line);
  }
  info.decodedMd5 = Trim(md5.stdoutText);
  return info;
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
    if (kind == "version") fields >> tag.version;
    if (kind != "frame") continue;
    fields >> id >> encoding >> hex;
    tag.frames[id] = {encoding, FromHex(hex)};
  }
  return tag;
}

}  // namespace tunevale::test
