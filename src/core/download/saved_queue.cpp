#include "download/saved_queue.h"

#include <sys/stat.h>
#include <unistd.h>

#include "download/multi_downloader.h"
#include "download/saved_list.h"
#include "util/files.h"

namespace tunevale {

SavedQueue::SavedQueue(TMultiDownloader& md, Dispatcher& dispatcher, std::string path)
    : md_(md), dispatcher_(dispatcher), path_(std::move(path)) {}

std::optional<std::string> SavedQueue::Load() {
  struct stat info {};
  const bool exists = ::stat(path_.c_str(), &info) == 0;
  const auto text = ReadFileBytes(path_);
  SavedListReading reading;
  if (text) reading = ReadSavedList(*text);
  if (exists && (!text || reading.unreadable)) {
    const std::optional<std::string> aside = SetAsideUnreadableFile(path_);
    if (aside) Keep();
    return aside.value_or(path_);
  }
  md_.DownloadList().AddSavedTasks(ResolveSavedTasks(std::move(reading.tasks)));
  Keep();
  return std::nullopt;
}

void SavedQueue::Keep() {
  saver_ = std::make_unique<ListSaver>(md_.DownloadList(), dispatcher_, path_);
  saver_->OnFailed = [this](const Status& failure) {
    if (OnFailed) OnFailed(failure);
  };
  listChanged_ = md_.OnListChanged.Subscribe([this] { saver_->Changed(); });
  // A kill right after the start must not lose what was asked for.
  taskAdded_ = md_.OnTaskAdded.Subscribe([this] { saver_->SaveSoon(); });
  // A complete download is on record at once, so that a kill converts it again rather than
  // downloading it again.
  downloaded_ = md_.OnStateChanged.Subscribe([this](TDownloadList&, int, EDownloadState state) {
    if (state == KConverting) saver_->SaveSoon();
  });
}

Status SavedQueue::SaveNow() {
  if (!saver_) return Status::Error("The download list was never loaded.");
  return saver_->SaveNow();
}

void SavedQueue::DownloadMade(const std::string& download) {
  if (!saver_) {
    ::unlink(download.c_str());
    return;
  }
  // A failed save is told through OnFailed; the download goes either way, as the song is made.
  saver_->SaveSoon([download](const Status&) { ::unlink(download.c_str()); });
}

}  // namespace tunevale
