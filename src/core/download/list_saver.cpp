#include "download/list_saver.h"

#include "download/download_list.h"

namespace tunevale {

ListSaver::ListSaver(TDownloadList& list, Dispatcher& dispatcher, std::string path)
    : list_(list),
      dispatcher_(dispatcher),
      path_(std::move(path)),
      self_(std::make_shared<ListSaver*>(this)) {}

ListSaver::~ListSaver() { *self_ = nullptr; }

void ListSaver::Changed() {
  if (pending_) return;
  pending_ = true;
  dispatcher_.PostAfter(kDelay, [self = self_] {
    // A failure stays in LastError; the next change tries again.
    if (*self && (*self)->pending_) static_cast<void>((*self)->SaveNow());
  });
}

Status ListSaver::SaveNow() {
  pending_ = false;
  Status status = list_.SaveToFile(path_);
  lastError_ = status ? std::string() : status.error;
  return status;
}

}  // namespace tunevale
