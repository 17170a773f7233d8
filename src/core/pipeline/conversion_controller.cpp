#include "pipeline/conversion_controller.h"

#include "config/key_access.h"
#include "pipeline/id3_tagger.h"

namespace tunevale {

namespace {

constexpr int kChannels = 2;
constexpr int kSampleRate = 44100;

}  // namespace

ConversionController::ConversionController(TCCAVConverter& converter, const TSettings& settings,
                                           ConversionQueuePort& queue)
    : converter_(converter),
      settings_(settings),
      queue_(queue),
      terminated_(converter_.OnTerminate.Subscribe(
          [this](int index, bool finished) { CCAVCTerminate(index, finished); })) {}

bool ConversionController::LoadConverter() { return converter_.LoadLibraries(); }

Status ConversionController::StartConversion(const std::string& inputFile,
                                             const std::string& savePath,
                                             const std::string& convertType, int lengthSeconds) {
  if (!LoadConverter()) return Status::Error("The FFmpeg libraries cannot convert audio");
  std::string error;
  const int index = converter_.AddInput({inputFile, "flv"}, &error);
  if (index < 0) return Status::Error(error);
  converter_.SetOutput(index, BuildOutputOptions(savePath, convertType, lengthSeconds));
  converter_.Start();
  return Status::Ok();
}

TOutputOptions ConversionController::BuildOutputOptions(const std::string& savePath,
                                                        const std::string& convertType,
                                                        int lengthSeconds) const {
  TOutputOptions options;
  options.fileName = savePath;
  if (convertType == "mp3") options.audioCodec = "libmp3lame";
  if (convertType == "aac") options.audioCodec = "aac";
  options.audioChannels = kChannels;
  options.audioSampleRate = kSampleRate;
  options.audioBitrate = int64_t{Read(settings_, key::ConvertOptionsAudioBitrate)} * 1000;
  if (lengthSeconds > 0) options.durationLimitMs = int64_t{lengthSeconds} * 1000;
  return options;
}

void ConversionController::CCAVCTerminate(int index, bool finished) {
  const std::optional<TOutputOptions> output = converter_.OutputOptions(index);
  if (!output) return;  // the end of a run (-1)
  const std::string file = output->fileName;
  Status status = finished ? Status::Ok() : Status::Error(converter_.LastError(index));
  if (finished) {
    const std::vector<SongTags> items = queue_.ItemsSavingTo(file);
    for (const SongTags& tags : items) {
      if (Status tagged = WriteID3Tags(file, tags.title, tags.artist, tags.album); !tagged) {
        status = tagged;
      }
    }
    if (!items.empty()) converter_.DeleteTask(index);
  }
  queue_.ConversionEnded({file, status});
  queue_.Schedule();
}

}  // namespace tunevale
