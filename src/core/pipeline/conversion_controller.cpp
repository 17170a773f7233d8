#include "pipeline/conversion_controller.h"

#include "config/key_access.h"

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

Status ConversionController::StartConversion(uint64_t taskId, const std::string& inputFile,
                                             const std::string& savePath,
                                             const std::string& convertType, int lengthSeconds) {
  if (!LoadConverter()) return Status::Error("The FFmpeg libraries cannot convert audio");
  std::string error;
  const int index = converter_.AddInput({inputFile, "flv"}, &error);
  if (index < 0) return Status::Error(error);
  taskIds_.resize(converter_.TaskCount(), 0);
  taskIds_[index] = taskId;
  TOutputOptions output = BuildOutputOptions(savePath, convertType, lengthSeconds);
  if (const std::optional<SongTags> tags = queue_.TagsOf(taskId)) {
    output.title = tags->title;
    output.author = tags->artist;
    output.album = tags->album;
  }
  converter_.SetOutput(index, output);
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
  const Status status = finished ? Status::Ok() : Status::Error(converter_.LastError(index));
  uint64_t taskId = 0;
  if (index < static_cast<int>(taskIds_.size())) {
    taskId = taskIds_[index];
    taskIds_.erase(taskIds_.begin() + index);
  }
  converter_.DeleteTask(index);
  queue_.ConversionEnded({taskId, output->fileName, status});
  queue_.Schedule();
}

}  // namespace tunevale
