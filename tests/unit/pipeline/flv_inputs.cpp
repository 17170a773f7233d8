/*
 * Builds the FLV and WAV files the conversion tests read, once per test run, and stops with an
 * exception when the ffmpeg program reports an error.
 */
#include "unit/pipeline/flv_inputs.h"

#include <stdexcept>

#include "support/media_tools.h"

namespace tunevale::test {

namespace {

// MakeFlv and RunFfmpeg return an empty string on success; anything else is thrown.
void Check(const std::string& error) {
  if (!error.empty()) throw std::runtime_error(error);
}

}  // namespace

FlvInputs::FlvInputs()
    : mp3Mono(dir.Path("mp3-mono.flv")),
      aacStereo(dir.Path("aac-stereo.flv")),
      mp3AsOutput(dir.Path("mp3-as-output.flv")),
      noAudio(dir.Path("no-audio.flv")),
      truncated(dir.Path("truncated.flv")),
      unlisted(dir.Path("song.flv")) {
  Check(MakeFlv(mp3Mono, 3, {"-c:a", "libmp3lame", "-ar", "22050", "-ac", "1"}));
  Check(MakeFlv(aacStereo, 3, {"-c:a", "aac", "-ar", "48000", "-ac", "2"}));
  Check(MakeFlv(mp3AsOutput, 3, {"-c:a", "libmp3lame", "-ar", "44100", "-ac", "2"}));
  Check(MakeFlv(noAudio, 3, {}));
  const std::string whole = ReadFile(mp3Mono);
  // Cut at half of mp3Mono's bytes.
  WriteFile(truncated, whole.substr(0, whole.size() / 2));
  Check(RunFfmpeg({"-f", "lavfi", "-i", "sine=duration=2", "-f", "wav"}, unlisted));
}

const FlvInputs& Inputs() {
  // A function-local static, so it is built once, on the first call, even when several threads
  // call.
  static const FlvInputs inputs;
  return inputs;
}

const std::string& LongInput() {
  static const std::string path = [] {
    const std::string file = Inputs().dir.Path("long.flv");
    Check(MakeFlv(file, 120, {"-c:a", "libmp3lame", "-ar", "44100", "-ac", "2"}));
    return file;
  }();
  return path;
}

}  // namespace tunevale::test
