#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "download/download_list.h"
#include "util/event.h"

namespace tunevale {

class NetworkThread;

// The download queue: runs at most MaxTasks tasks at a time, top of the list first, and
// reports through its events on the UI thread. Event handlers must not delete items; they
// may schedule. With an OnFinishedEvent handler, a task whose last step wrote its file is
// converting (KConverting, holding no slot) until the owner calls EndConversion on it.
class TMultiDownloader {
 public:
  explicit TMultiDownloader(NetworkThread& network);
  ~TMultiDownloader();
  TMultiDownloader(const TMultiDownloader&) = delete;
  TMultiDownloader& operator=(const TMultiDownloader&) = delete;

  // The queue's events; each may have several listeners.
  // Progress of a task's last step: Content-Length (0 when unknown) and bytes so far.
  Event<TDownloadList& /*sender*/, int /*index*/, uint64_t /*totalSize*/, uint64_t /*readed*/>
      OnProgress;
  Event<TDownloadList& /*sender*/, int /*index*/, EDownloadState /*state*/> OnStateChanged;
  // A file result gives the file and its size; a memory result the body and its length.
  Event<TDownloadList& /*sender*/, int /*index*/, const std::string& /*fileName*/,
        const std::string& /*resultString*/, uint64_t /*resultLength*/>
      OnFinishedEvent;
  // A redirect step of theme 2 ended: set the next address and the options of the next step.
  Event<TDownloadItem& /*sender*/, const std::string& /*resultContent*/, std::string& /*url*/,
        TRedirOptions& /*redirectOption*/>
      OnRedirectEvent;
  // Asked before a task's first step; an error fails the task with it as the reason.
  std::function<Status(const TDownloadItem& task)> OnStartTask;
  // Something that the saved list keeps has changed.
  Event<> OnListChanged;
  // Tasks were added, removed or moved: rows drawn by index may no longer show the task at
  // their place until they follow.
  Event<> OnRowsChanged;
  // A task was added (after OnListChanged): what the user asked for is worth saving at once.
  Event<> OnTaskAdded;
  // A task is leaving the list, by the user's or the list's own removal (not at the queue's
  // end): what runs for it elsewhere (its conversion) ends with it.
  Event<const TDownloadItem& /*task*/> OnTaskRemoved;
  // The one handler that takes a failed step over instead of failing the task.
  std::function<void(TDownloadItem& sender)> OnErrorEvent;

  // Queues a task; false (nothing queued) when the list's Conflict finds a task: one of the
  // same song (TaskIdentity) that has not ended, or one that writes the same file. Ended tasks
  // of the song give way to the new one, which takes the first one's place. Starts nothing:
  // call Schedule.
  bool AddTask(const std::string& url, const std::string& fileName, bool needRedirect,
               uint8_t redirectTheme, const std::string& redirectUrl,
               NameValueList comment = NameValueList());
  TDownloadList& DownloadList() { return list_; }
  const TDownloadList& DownloadList() const { return list_; }
  int GetMaxTasks() const { return list_.MaxTasks; }
  void SetMaxTasks(int value) { list_.MaxTasks = value; }
  int CountUnfinished() const;
  // Some task that is not held is on its way.
  bool IsBusy() const;
  // Starts ready tasks from the top while slots are free, then stops running tasks beyond the
  // first MaxTasks, which go back to ready.
  void Schedule();

  NetworkThread& Network() const { return network_; }

 private:
  NetworkThread& network_;
  TDownloadList list_;
};

}  // namespace tunevale
