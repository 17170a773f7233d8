/*
 * Saves the download list in the background, with a delay. Changed starts one delayed SaveSoon.
 * SaveSoon either starts a write on the FileWriterThread or, while a write is running, marks that
 * one more must follow. Written reports the result to the callbacks waiting on that write and
 * starts the follow-up write. Each write works from a copy of the list's SavedTasks taken when it
 * starts. The closures posted to other threads hold self_, a shared pointer to this object, so
 * they do nothing once the saver is destroyed.
 */
#include "download/list_saver.h"

#include <utility>

#include "download/download_list.h"
#include "download/saved_list.h"

namespace tunevale {

ListSaver::ListSaver(TDownloadList& list, Dispatcher& dispatcher, std::string path)
    : list_(list),
      dispatcher_(dispatcher),
      path_(std::move(path)),
      self_(std::make_shared<ListSaver*>(this)),
      writer_(dispatcher) {}

// Any delayed save or write report still queued finds a null pointer here and does nothing.
ListSaver::~ListSaver() { *self_ = nullptr; }

void ListSaver::Changed() { SaveLater(kDelay); }

void ListSaver::SaveLater(std::chrono::milliseconds delay) {
  // Further changes within the delay neither add a timer nor push back the first deadline; they
  // are written with it.
  if (pending_) return;
  pending_ = true;
  dispatcher_.PostAfter(delay, [self = self_] {
    // pending_ is checked again because SaveSoon or SaveNow may have run first and cleared it,
    // which makes this timer stale.
    if (*self && (*self)->pending_) (*self)->SaveSoon();
  });
}

void ListSaver::SaveSoon(Saved then) {
  pending_ = false;
  if (then) waiting_.push_back(std::move(then));
  // The callback stays in waiting_ for the follow-up write, which holds a newer state than the one
  // being written.
  if (writing_) {
    again_ = true;
    return;
  }
  StartWrite();
}

void ListSaver::StartWrite() {
  writing_ = true;
  again_ = false;
  // Callbacks that arrive during this write go to waiting_ and hear of the next write instead.
  inFlight_ = std::move(waiting_);
  waiting_.clear();
  // The list is copied here, so the writer's closure never touches the live list.
  auto tasks = std::make_shared<const std::vector<SavedTask>>(list_.SavedTasks());
  writer_.Write(
      path_, [tasks] { return SerializeSavedList(*tasks); },
      [self = self_](const Status& status) {
        if (*self) (*self)->Written(status);
      });
}

void ListSaver::Written(const Status& status) {
  writing_ = false;
  Note(status);
  Tell(std::exchange(inFlight_, {}), status);
  if (again_) StartWrite();
}

Status ListSaver::SaveNow() {
  pending_ = false;
  // A write under way holds an older queue: it must not land after this one.
  writer_.WaitIdle();
  Status status = list_.SaveToFile(path_);
  Note(status);
  // This write holds what every write asked for so far would have.
  Tell(std::exchange(inFlight_, {}), status);
  Tell(std::exchange(waiting_, {}), status);
  return status;
}

void ListSaver::Tell(const std::vector<Saved>& waiting, const Status& status) {
  for (const Saved& then : waiting) then(status);
}

void ListSaver::Note(const Status& status) {
  // OnFailed fires only when the previous write worked. For example, fail, fail, work, fail
  // reports twice.
  const bool firstFailure = !status && lastError_.empty();
  lastError_ = status ? std::string() : status.error;
  // A failure is tried again later, until a write works.
  if (!status) {
    // SaveLater does nothing if a delayed save is already armed.
    SaveLater(kRetryDelay);
    if (firstFailure && OnFailed) OnFailed(status);
  }
}

}  // namespace tunevale
