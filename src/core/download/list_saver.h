#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "util/dispatcher.h"
#include "util/status.h"

namespace tunevale {

class TDownloadList;

// Keeps downloadlist.sav in step with the queue: a change is written within about a second
// (changes in between are written together), each time as a whole new file that replaces
// the old one, so a crash loses at most the last second and never leaves a torn file. A write
// that fails is tried again every few seconds until one works; OnFailed hears of the first
// failure of each such run.
class ListSaver {
 public:
  static constexpr std::chrono::milliseconds kDelay{1000};
  static constexpr std::chrono::milliseconds kRetryDelay{5000};

  std::function<void(const Status& failure)> OnFailed;

  ListSaver(TDownloadList& list, Dispatcher& dispatcher, std::string path);
  ~ListSaver();
  ListSaver(const ListSaver&) = delete;
  ListSaver& operator=(const ListSaver&) = delete;

  void Changed();
  // Writes now (at exit); a pending delayed write is dropped.
  Status SaveNow();
  const std::string& Path() const { return path_; }
  // The error of the last write that failed, empty after one that worked.
  const std::string& LastError() const { return lastError_; }

 private:
  TDownloadList& list_;
  Dispatcher& dispatcher_;
  std::string path_;
  void SaveLater(std::chrono::milliseconds delay);

  bool pending_ = false;
  std::string lastError_;
  // Lets a delayed write that comes after the saver is gone do nothing.
  std::shared_ptr<ListSaver*> self_;
};

}  // namespace tunevale
