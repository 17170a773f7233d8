#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_set>

#include "download/multi_downloader.h"
#include "download/queue_progress.h"
#include "util/event.h"
#include "util/subscription.h"

namespace tunevale {

// A run of the queue: from the moment some task waits or works until none does. Follows the
// queue's own events and tells what the desktop wants to know about it.
class QueueRun {
 public:
  using Progress = QueueProgress;

  explicit QueueRun(TMultiDownloader& md);
  QueueRun(const QueueRun&) = delete;
  QueueRun& operator=(const QueueRun&) = delete;

  bool Running() const { return running_; }
  Progress CurrentProgress() const;

  Event<> OnStarted;
  // A task's file is in place.
  Event<const std::string& /*title*/, const std::string& /*savePath*/> OnMade;
  Event<const std::string& /*title*/, const std::string& /*reason*/> OnFailed;
  Event<int /*made*/, int /*failed*/> OnEnded;
  // Progress or the set of tasks changed.
  Event<> OnProgress;

 private:
  void StateChanged(int index, EDownloadState state);
  void ListChanged();
  // Whether this task keeps the run going, and its place in the run's tasks.
  void Follow(const TDownloadItem& item);
  void Update();

  TMultiDownloader& md_;
  bool running_ = false;
  std::set<uint64_t> taskIds_;
  std::unordered_set<uint64_t> active_;  // ids of the tasks waiting or working, not paused
  uint64_t seenMembership_ = ~uint64_t{0};
  int made_ = 0;
  int failed_ = 0;
  Subscription stateChanged_;
  Subscription progress_;
  Subscription listChanged_;
};

}  // namespace tunevale
