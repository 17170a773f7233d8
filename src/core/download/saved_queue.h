#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "download/list_saver.h"
#include "util/dispatcher.h"
#include "util/status.h"
#include "util/subscription.h"

namespace tunevale {

class TMultiDownloader;

// The queue's life across runs: its file read once at the start, then kept in step with the
// queue, and a made song's download removed only once the file says that the song is made,
// so that a kill in between converts it again rather than downloading it again.
class SavedQueue {
 public:
  SavedQueue(TMultiDownloader& md, Dispatcher& dispatcher, std::string path);
  SavedQueue(const SavedQueue&) = delete;
  SavedQueue& operator=(const SavedQueue&) = delete;

  // Hears of the first failed save of each run of them; set before Load.
  std::function<void(const Status& failure)> OnFailed;

  // Adds the file's tasks to the queue and from then on keeps the file: a new task is saved at
  // once, as is a complete download, any other change within a second. A file that is there but
  // cannot be read is never saved over, since that would lose every task in it for good: it is
  // set aside, and its new path is given back to be told. When it cannot be moved, its own path
  // is given back and nothing is saved in this run.
  std::optional<std::string> Load();
  // Writes the queue now, on this thread (at exit).
  Status SaveNow();
  // The task of this download is made: the download goes once the file says so.
  void DownloadMade(const std::string& download);
  const std::string& Path() const { return path_; }

 private:
  void Keep();

  TMultiDownloader& md_;
  Dispatcher& dispatcher_;
  const std::string path_;
  std::unique_ptr<ListSaver> saver_;
  // After the saver they use: they are left before it goes.
  Subscription listChanged_;
  Subscription taskAdded_;
  Subscription downloaded_;
};

}  // namespace tunevale
