/*
 * Wraps the download list (built with a reference back to this object) with events, queueing and
 * slot scheduling. AddTask builds an item and leaves the conflict check to the list. Schedule
 * starts ready tasks and then trims the running ones to MaxTasks.
 */
#include "download/multi_downloader.h"

namespace tunevale {

TMultiDownloader::TMultiDownloader(NetworkThread& network) : network_(network), list_(*this) {}

// The body runs before list_ is destroyed, so the listeners are gone before the items go.
TMultiDownloader::~TMultiDownloader() {
  // Nothing is reported while the queue goes away.
  OnProgress.UnsubscribeAll();
  OnStateChanged.UnsubscribeAll();
  OnFinishedEvent.UnsubscribeAll();
  OnErrorEvent = nullptr;
  OnRedirectEvent.UnsubscribeAll();
  OnStartTask = nullptr;
  OnListChanged.UnsubscribeAll();
  OnTaskAdded.UnsubscribeAll();
  OnTaskRemoved.UnsubscribeAll();
}

bool TMultiDownloader::AddTask(const std::string& url, const std::string& fileName,
                               bool needRedirect, uint8_t redirectTheme,
                               const std::string& redirectUrl, NameValueList comment) {
  auto item = std::make_unique<TDownloadItem>();
  item->Comment = std::move(comment);
  item->URL = url;
  item->FileName = fileName;
  item->Redirect = {needRedirect, redirectTheme, redirectUrl};
  // SavedRedirect keeps the options as they were added, because Redirect can be rewritten through
  // OnRedirectEvent as steps run.
  item->SavedRedirect = item->Redirect;
  return list_.Add(std::move(item));
}

int TMultiDownloader::CountUnfinished() const {
  int count = 0;
  for (int i = 0; i < list_.Count(); ++i) {
    // Ready, failed and converting tasks all count as unfinished.
    if (list_.Items(i)->State() != KFinished) ++count;
  }
  return count;
}

bool TMultiDownloader::IsBusy() const {
  for (int i = 0; i < list_.Count(); ++i) {
    const TDownloadItem* item = list_.Items(i);
    // A held task waits for the user's answer; nothing of it runs.
    if (item->Held) continue;
    // A failed task has stopped; it waits for the user as a ready one does.
    const EDownloadState state = item->State();
    // Any other state counts as busy, including KConverting, so a task being converted keeps the
    // queue busy.
    if (state != KReady && state != KFinished && state != KFailed) return true;
  }
  return false;
}

void TMultiDownloader::Schedule() {
  // NextReadyIndex is asked again after each Start because starting a task changes its state. The
  // loop ends at the first negative index.
  for (int index = list_.NextReadyIndex(); index >= 0; index = list_.NextReadyIndex()) {
    list_.Items(index)->Start();
  }
  int running = 0;
  for (int i = 0; i < list_.Count(); ++i) {
    TDownloadItem* item = list_.Items(i);
    if (item->State() != KBeforeConnecting && item->State() != KDownloading) continue;
    // Running tasks are counted from the top. For example, with MaxTasks 2 and running tasks at
    // rows 1, 4 and 6, the task at row 6 is aborted.
    if (++running > list_.MaxTasks) item->Abort();
  }
}

}  // namespace tunevale
