#include "download/list_saver.h"

#include "download/download_list.h"

namespace tunevale {

ListSaver::ListSaver(TDownloadList& list, Dispatcher& dispatcher, std::string path)
    : list_(list),
      dispatcher_(dispatcher),
      path_(std::move(path)),
      self_(std::make_shared<ListSaver*>(this)) {}

ListSaver::~ListSaver() { *self_ = nullptr; }

void ListSaver::Changed() { SaveLater(kDelay); }

void ListSaver::SaveLater(std::chrono::milliseconds delay) {
  if (pending_) return;
  pending_ = true;
  dispatcher_.PostAfter(delay, [self = self_] {
    // A failure is told by SaveNow, which also plans the next try.
    if (*self && (*self)->pending_) static_cast<void>((*self)->SaveNow());
  });
}

Status ListSaver::SaveNow() {
  pending_ = false;
  Status status = list_.SaveToFile(path_);
  const bool firstFailure = !status && lastError_.empty();
  lastError_ = status ? std::string() : status.error;
  if (!status) {
    SaveLater(kRetryDelay);
    if (firstFailure && OnFailed) OnFailed(status);
  }
  return status;
}

}  // namespace tunevale
