#include "gui/desktop/queue_run.h"

#include "download/task_params.h"

namespace tunevale {

namespace {

bool Active(const TDownloadItem& item) {
  // A paused task waits for the user, not for the queue: a run may end without it.
  if (item.Paused) return false;
  switch (item.State()) {
    case KReady:
    case KRedirecting:
    case KBeforeConnecting:
    case KDownloading:
    case KConverting: return true;
    default: return false;
  }
}

}  // namespace

QueueRun::QueueRun(TMultiDownloader& md) : md_(md) {
  stateChanged_ = md_.OnStateChanged.Subscribe(
      [this](TDownloadList&, int index, EDownloadState state) { StateChanged(index, state); });
  progress_ = md_.OnProgress.Subscribe([this](TDownloadList&, int, uint64_t, uint64_t) {
    if (running_) OnProgress();
  });
  listChanged_ = md_.OnListChanged.Subscribe([this] { ListChanged(); });
  ListChanged();
}

void QueueRun::Follow(const TDownloadItem& item) {
  if (!Active(item)) {
    active_.erase(item.Id());
    return;
  }
  active_.insert(item.Id());
  if (running_) taskIds_.insert(item.Id());
}

void QueueRun::ListChanged() {
  // Tasks came or went: the active ones are found again among those that have not ended. A
  // move or a pause changes no membership, and their state reports keep the set right.
  const TDownloadList& list = md_.DownloadList();
  if (list.Membership() != seenMembership_) {
    seenMembership_ = list.Membership();
    active_.clear();
    for (const TDownloadItem* item : list.UnendedTasks()) Follow(*item);
  }
  Update();
}

void QueueRun::StateChanged(int index, EDownloadState state) {
  const TDownloadItem* item = md_.DownloadList().Items(index);
  // The run's counts first, so that its end, which this change may bring, includes them.
  if (item && running_ && taskIds_.contains(item->Id())) {
    const std::string title = Read(item->Comment, taskparam::Title);
    if (state == KFinished) {
      ++made_;
      OnMade(title, Read(item->Comment, taskparam::SavePath));
    } else if (state == KFailed) {
      ++failed_;
      OnFailed(title, item->FailReason);
    }
  }
  if (item) Follow(*item);
  Update();
}

void QueueRun::Update() {
  const bool anyActive = !active_.empty();
  if (anyActive && !running_) {
    running_ = true;
    taskIds_ = {active_.begin(), active_.end()};
    made_ = failed_ = 0;
    OnStarted();
  }
  if (!anyActive && running_) {
    running_ = false;
    OnEnded(made_, failed_);
  }
  OnProgress();
}

QueueRun::Progress QueueRun::CurrentProgress() const {
  // The run's own tasks only: the queue may hold many thousands that ended long ago.
  return ProgressOf(md_.DownloadList(), taskIds_);
}

}  // namespace tunevale
