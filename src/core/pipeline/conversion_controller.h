#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "net/network_thread.h"
#include "pipeline/converter.h"
#include "util/status.h"

namespace tunevale {

// The tag texts of one queued song, and its video, whose picture becomes the cover and whose
// watch page address (the one the task followed) is kept in the file as its source.
struct SongTags {
  std::string title;
  std::string artist;
  std::string album;
  std::string videoId;
  std::string sourceUrl;
};

// How the conversion of one task's file ended: ok once converted with its tag, else why not.
struct ConversionReport {
  uint64_t taskId = 0;  // TDownloadItem::Id
  std::string savePath;
  Status status;
  std::string note;  // what a made file lacks and why (no cover), for the log
};

// What the conversion side needs of the download queue; the queue-events code implements it.
class ConversionQueuePort {
 public:
  virtual ~ConversionQueuePort() = default;
  // The tags of the task, or none when it has left the queue.
  virtual std::optional<SongTags> TagsOf(uint64_t taskId) = 0;
  // A conversion ended (converted with its tag, or failed); its items may show it.
  virtual void ConversionEnded(const ConversionReport& report) = 0;
  // The task's conversion begins, after it may have waited for a free one.
  virtual void ConversionStarted(uint64_t taskId) = 0;
  // How much of the task's download has been converted, in percent, each time that grows.
  virtual void ConversionProgress(uint64_t taskId, int percent) = 0;
  virtual void Schedule() = 0;
};

// The engine's side of conversion: a finished download goes to the converter with the task's
// tags and its video's picture (fetched first; a picture that cannot be had gives a file
// without a cover, never a failed task), which the converter writes as it makes the file, and
// each end of a conversion is
// reported for the task it was started for and lets the queue go on. Everything runs on the
// UI thread; the converter does all file work on its own threads.
//
// The queue-events code calls StartConversion from mdFinishedEvent with the task's id, the
// downloaded file and the task's SavePath, ConvertType and Long; an error means that no
// conversion begins (no converter, the file is in no container it reads). Otherwise ConversionEnded
// follows once the file has been written with its tag, or has failed, and then Schedule. Either way
// the converter forgets the conversion: a failed one runs again only when its task is
// downloaded again. A task that is not in the queue when its conversion starts still gets its
// file, untagged.
class ConversionController {
 public:
  // Listens to the converter's OnTerminate while it lives.
  ConversionController(TCCAVConverter& converter, const TSettings& settings,
                       ConversionQueuePort& queue, NetworkThread& network);
  // Ends the picture requests still running.
  ~ConversionController();
  ConversionController(const ConversionController&) = delete;
  ConversionController& operator=(const ConversionController&) = delete;

  Status LoadConverter();
  // The save path's folder is made first when it is missing.
  Status StartConversion(uint64_t taskId, const std::string& inputFile, const std::string& savePath,
                         const std::string& convertType, int lengthSeconds);
  // MP3 with libmp3lame for "mp3", ADTS AAC with FFmpeg's AAC encoder for "aac" and AAC in
  // MP4 for "m4a" (letter case as given), any other type as FFmpeg chooses for the file's
  // extension; always 44100 Hz stereo at the configured bit rate, no longer than lengthSeconds
  // unless that is 0; the ID3 version and ReplayGain as the settings say.
  TOutputOptions BuildOutputOptions(const std::string& savePath, const std::string& convertType,
                                    int lengthSeconds) const;
  void CCAVCTerminate(int index, bool finished);
  // The task's conversion ends unreported, at once when it runs (its partial file goes); false
  // when it has none.
  bool CancelConversion(uint64_t taskId);

 private:
  void FetchPicture(uint64_t taskId, const std::string& videoId, TOutputOptions output);
  // Gives the converter the output of the task's conversion and lets it run.
  void Convert(uint64_t taskId, TOutputOptions output);

  TCCAVConverter& converter_;
  const TSettings& settings_;
  ConversionQueuePort& queue_;
  NetworkThread& network_;
  std::map<uint64_t, NetworkThread::TransferId> pictureFetches_;  // by task
  // The task of each of the converter's conversions, index for index.
  std::vector<uint64_t> taskIds_;
  Subscription terminated_;
  Subscription progressed_;
  Subscription started_;
};

}  // namespace tunevale
