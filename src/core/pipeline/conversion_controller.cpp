/*
 * Connects finished downloads to the converter. StartConversion adds the file as a converter task
 * and records the task id at the same index in taskIds_. It then builds the output options and,
 * when the queue still holds the task's tags, first fetches the video's picture on the network
 * thread. Convert hands the options to the converter and starts it unless an earlier task still
 * waits for its picture. Converter events are mapped back to task ids through taskIds_, which is
 * kept in step with the converter's list by erasing at the same index whenever a task is deleted.
 */
#include "pipeline/conversion_controller.h"

#include <algorithm>

#include "config/key_access.h"
#include "pipeline/task_paths.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale {

namespace {

constexpr int kChannels = 2;
constexpr int kSampleRate = 44100;

// A picture is a few dozen kilobytes; one that takes longer or is far larger is not one.
HttpRequest PictureRequest(const std::string& url) {
  HttpRequest request;
  request.url = url;
  request.limits.connectTimeout = std::chrono::seconds(10);
  request.limits.lowSpeedTime = std::chrono::seconds(10);
  request.limits.pageTimeout = std::chrono::seconds(10);
  request.limits.maxMemoryBody = 8 * 1024 * 1024;
  return request;
}

}  // namespace

ConversionController::ConversionController(TCCAVConverter& converter, const TSettings& settings,
                                           ConversionQueuePort& queue, NetworkThread& network)
    : converter_(converter),
      settings_(settings),
      queue_(queue),
      network_(network),
      terminated_(converter_.OnTerminate.Subscribe(
          [this](int index, bool finished) { CCAVCTerminate(index, finished); })),
      progressed_(converter_.OnProgress.Subscribe([this](int index, int percent) {
        // An index beyond taskIds_ is dropped rather than reported.
        if (index < static_cast<int>(taskIds_.size())) {
          queue_.ConversionProgress(taskIds_[index], percent);
        }
      })),
      started_(converter_.OnStarted.Subscribe([this](int index) {
        if (index < static_cast<int>(taskIds_.size())) queue_.ConversionStarted(taskIds_[index]);
      })) {}

ConversionController::~ConversionController() {
  for (const auto& [task, transfer] : pictureFetches_) network_.Cancel(transfer);
}

Status ConversionController::LoadConverter() { return converter_.LoadLibraries(); }

Status ConversionController::StartConversion(uint64_t taskId, const std::string& inputFile,
                                             const std::string& savePath,
                                             const std::string& convertType, int lengthSeconds) {
  if (Status loaded = LoadConverter(); !loaded) return loaded;
  if (Status folder = MakeSaveFolder(savePath); !folder) return folder;
  std::string error;
  const int index = converter_.AddInput({inputFile}, &error);
  if (index < 0) return Status::Error(error);
  // Grows taskIds_ to the converter's task count so the new index is valid; slots not yet named
  // are filled with 0.
  taskIds_.resize(converter_.TaskCount(), 0);
  taskIds_[index] = taskId;
  TOutputOptions output = BuildOutputOptions(savePath, convertType, lengthSeconds);
  const std::optional<SongTags> tags = queue_.TagsOf(taskId);
  // A task that has left the queue is converted at once, without tags or cover.
  if (!tags) {
    Convert(taskId, std::move(output));
    return Status::Ok();
  }
  output.title = tags->title;
  output.author = tags->artist;
  output.album = tags->album;
  output.sourceUrl = tags->sourceUrl;
  FetchPicture(taskId, tags->videoId, std::move(output));
  return Status::Ok();
}

void ConversionController::FetchPicture(uint64_t taskId, const std::string& videoId,
                                        TOutputOptions output) {
  const std::string address = Read(settings_, key::URLPictureURL);
  // A missing video id or an unset address still gives a file, without a cover, with the reason
  // kept for the note.
  if (videoId.empty() || address.empty()) {
    output.pictureProblem = videoId.empty() ? "the task names no video" : "no picture address";
    Convert(taskId, std::move(output));
    return;
  }
  // The %YT_ID% placeholder in the configured address is replaced by the URL-encoded video id.
  const std::string url = ReplaceAll(address, "%YT_ID%", EncodeUrlComponent(videoId));
  auto ended = [this, taskId, url, output = std::move(output)](HttpResult result) mutable {
    // The fetch is erased before Convert runs, so this task no longer holds back the tasks after
    // it.
    pictureFetches_.erase(taskId);
    // An empty error means the body becomes the picture; any other error only leaves the cover
    // out, with that reason, and never fails the task.
    const std::string error = UnusableAnswer(url, result, true);
    if (error.empty()) {
      output.picture = std::move(result.body);
    } else {
      output.pictureProblem = error;
    }
    Convert(taskId, std::move(output));
  };
  // The transfer is kept by task so CancelConversion and the destructor can stop it.
  pictureFetches_[taskId] = network_.Start(PictureRequest(url), {nullptr, std::move(ended)});
}

void ConversionController::Convert(uint64_t taskId, TOutputOptions output) {
  const auto task = std::find(taskIds_.begin(), taskIds_.end(), taskId);
  // The task may have been cancelled while its picture was fetched; then nothing is converted.
  if (task == taskIds_.end()) return;
  converter_.SetOutput(static_cast<int>(task - taskIds_.begin()), output);
  // Conversions start in the order their downloads ended: a song waits for the picture of one
  // before it, whose arrival starts both.
  for (auto earlier = taskIds_.begin(); earlier != task; ++earlier) {
    if (pictureFetches_.contains(*earlier)) return;
  }
  // Start runs every task that has an output, so this also starts later tasks whose pictures
  // arrived first and were held back.
  converter_.Start();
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
  // The setting is in kbit/s: 128 gives 128000 bit/s.
  options.audioBitrate = int64_t{Read(settings_, key::ConvertOptionsAudioBitrate)} * 1000;
  // m4a also uses the aac encoder; the MP4 container follows from the file name's extension.
  if (convertType == "m4a") options.audioCodec = "aac";
  if (lengthSeconds > 0) options.durationLimitMs = int64_t{lengthSeconds} * 1000;
  // Any setting other than 3 gives ID3v2.4.
  options.id3Version = Read(settings_, key::ID3Version) == 3 ? 3 : 4;
  options.replayGain = Read(settings_, key::ReplayGain);
  return options;
}

void ConversionController::CCAVCTerminate(int index, bool finished) {
  const std::optional<TOutputOptions> output = converter_.OutputOptions(index);
  if (!output) return;  // the end of a run (-1)
  const Status status = finished ? Status::Ok() : Status::Error(converter_.LastError(index));
  uint64_t taskId = 0;
  // The id is read and its slot erased before DeleteTask, so taskIds_ stays index for index with
  // the converter's list.
  if (index < static_cast<int>(taskIds_.size())) {
    taskId = taskIds_[index];
    taskIds_.erase(taskIds_.begin() + index);
  }
  const std::string note = converter_.LastNote(index);
  converter_.DeleteTask(index);
  // When no slot was known, the report carries task id 0.
  queue_.ConversionEnded({taskId, output->fileName, status, note});
  queue_.Schedule();
}

bool ConversionController::CancelConversion(uint64_t taskId) {
  // A pending picture fetch is stopped first, so its end can never call Convert for this task.
  if (const auto fetch = pictureFetches_.find(taskId); fetch != pictureFetches_.end()) {
    network_.Cancel(fetch->second);
    pictureFetches_.erase(fetch);
  }
  const auto task = std::find(taskIds_.begin(), taskIds_.end(), taskId);
  if (task == taskIds_.end()) return false;
  converter_.DeleteTask(static_cast<int>(task - taskIds_.begin()));
  taskIds_.erase(task);
  // Those after it may have waited for its picture.
  if (pictureFetches_.empty()) converter_.Start();
  return true;
}

}  // namespace tunevale
