#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "util/dispatcher.h"
#include "util/file_writer_thread.h"
#include "util/status.h"

namespace tunevale {

class TDownloadList;

// Keeps downloadlist.sav in step with the queue: a change is written within about a second
// (changes in between are written together), each time as a whole new file that replaces
// the old one, so a crash loses at most the last second and never leaves a torn file. The
// queue is copied on the UI thread and written on a thread of its own. A write that fails is
// tried again every few seconds until one works; OnFailed hears of the first failure of each
// such run.
class ListSaver {
 public:
  static constexpr std::chrono::milliseconds kDelay{1000};
  static constexpr std::chrono::milliseconds kRetryDelay{5000};
  using Saved = std::function<void(const Status&)>;

  std::function<void(const Status& failure)> OnFailed;

  ListSaver(TDownloadList& list, Dispatcher& dispatcher, std::string path);
  // Waits for a write under way.
  ~ListSaver();
  ListSaver(const ListSaver&) = delete;
  ListSaver& operator=(const ListSaver&) = delete;

  void Changed();
  // Writes the queue as it is now without waiting for the delay; then hears, on the UI thread,
  // how the write that holds this state of the queue went.
  void SaveSoon(Saved then = {});
  // Writes now, on this thread (at exit); a pending delayed write is dropped, and whoever waits
  // for a write hears of this one.
  Status SaveNow();
  const std::string& Path() const { return path_; }
  // The error of the last write that failed, empty after one that worked.
  const std::string& LastError() const { return lastError_; }

 private:
  void SaveLater(std::chrono::milliseconds delay);
  void StartWrite();
  void Written(const Status& status);
  static void Tell(const std::vector<Saved>& waiting, const Status& status);
  void Note(const Status& status);

  TDownloadList& list_;
  Dispatcher& dispatcher_;
  std::string path_;
  bool pending_ = false;
  bool writing_ = false;
  // The queue changed while a write was under way: one more follows it.
  bool again_ = false;
  std::vector<Saved> waiting_;   // for the next write
  std::vector<Saved> inFlight_;  // for the write under way
  std::string lastError_;
  // Lets a delayed write or a report that comes after the saver is gone do nothing.
  std::shared_ptr<ListSaver*> self_;
  FileWriterThread writer_;
};

}  // namespace tunevale
