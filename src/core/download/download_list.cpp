/*
 * Keeps the queue's tasks in a vector whose order is their priority, with indexes by id, song and
 * lower-case file name, and sets of unended and downloading tasks, all pointing at the items the
 * vector owns. Entries come in through TakeUp and Index and leave through Unindex, or through
 * Clear, which empties every index at once; each change of membership bumps membership_. Each item
 * carries its own position_, which Renumber refreshes after removals. Most item reports first
 * check with IndexOf that the item is still held, then raise the owner's events by index. A
 * removed item's owner is told before the item discards what it wrote.
 */
#include "download/download_list.h"

#include <algorithm>

#include "download/multi_downloader.h"
#include "util/files.h"
#include "util/text.h"

namespace tunevale {

TDownloadList::TDownloadList(TMultiDownloader& owner) : owner_(owner) {}

TDownloadList::~TDownloadList() = default;

namespace {

// Only finished and failed count as ended; aborted and converting tasks do not, so they still
// block a new task of their song.
bool HasEnded(const TDownloadItem& item) {
  return item.State() == KFinished || item.State() == KFailed;
}

// The tasks an index holds under this key, or none.
template <typename Index, typename Key>
const std::vector<TDownloadItem*>* TasksOf(const Index& index, const Key& key) {
  const auto found = index.find(key);
  return found == index.end() ? nullptr : &found->second;
}

}  // namespace

bool TDownloadList::Add(std::unique_ptr<TDownloadItem> item) {
  const TaskIdentity song = IdentityOf(item->URL, item->Comment);
  if (Conflict(song, item->FileName) >= 0) return false;
  // Only ended tasks of the song are left: the first keeps its place for the new one, the
  // others go, so that repeats do not pile up.
  std::set<int> ended;
  // Conflict found no unended task of the song, so every task in this bucket has ended; the set
  // sorts their positions, so begin() is the top-most.
  if (const auto found = bySong_.find(song); found != bySong_.end()) {
    for (const TDownloadItem* task : found->second) ended.insert(task->position_);
  }
  if (ended.empty()) {
    Append(std::move(item));
  } else {
    // With ended tasks at rows 2, 6 and 9, the new item takes row 2 and rows 6 and 9 go; removing
    // rows below 2 leaves it at index 2.
    const int place = *ended.begin();
    ended.erase(ended.begin());
    DeleteRows(ended);  // all below the place, which stays where it is
    // Replace unindexes the ended item there and overwrites its entry, which destroys it; unlike
    // the other rows, it does not pass through Release.
    Replace(place, std::move(item));
  }
  Changed();
  RowsChanged();
  owner_.OnTaskAdded();
  return true;
}

TDownloadList::Entry TDownloadList::TakeUp(std::unique_ptr<TDownloadItem> item, int position) {
  item->list_ = this;
  // Ids start at 1 and only grow, so 0 never names a task and a removed task's id is not given out
  // again. The position is set before Index because the unended set orders items by it.
  item->id_ = ++lastId_;
  item->position_ = position;
  // The key and the song identity come from the trimmed address, so surrounding spaces do not make
  // a second song.
  std::string key = Trim(item->URL);
  TaskIdentity song = IdentityOf(key, item->Comment);
  return {std::move(key), std::move(song), std::move(item)};
}

void TDownloadList::Append(std::unique_ptr<TDownloadItem> item) {
  // Count() before the push is the new entry's index.
  entries_.push_back(TakeUp(std::move(item), Count()));
  Index(entries_.back());
  ++membership_;
}

void TDownloadList::Replace(int index, std::unique_ptr<TDownloadItem> item) {
  // The outgoing entry is unindexed while its song and file name still locate its buckets; the new
  // item takes the same position, so nothing is renumbered.
  Unindex(entries_[index]);
  entries_[index] = TakeUp(std::move(item), index);
  Index(entries_[index]);
  ++membership_;
}

void TDownloadList::Index(const Entry& entry) {
  TDownloadItem* item = entry.item.get();
  byId_.emplace(item->Id(), item);
  bySong_[entry.song].push_back(item);
  // Names differing only in ASCII case share one bucket.
  byFile_[LowerAscii(item->FileName)].push_back(item);
  // Last, once the position is set, so the unended set can place the item.
  FollowState(*item);
}

bool TDownloadList::ByPosition::operator()(const TDownloadItem* a, const TDownloadItem* b) const {
  // The unended set relies on this order, so its members' positions must be distinct and must not
  // change while they are in it: Exchange takes them out first, and Renumber only shifts them
  // while keeping their order.
  return a->position_ < b->position_;
}

void TDownloadList::FollowState(TDownloadItem& item) {
  // Every state but finished and failed counts as unended; only KDownloading counts as
  // downloading.
  if (item.State() == KFinished || item.State() == KFailed) {
    unended_.erase(&item);
  } else {
    unended_.insert(&item);
  }
  if (item.State() == KDownloading) {
    downloading_.insert(&item);
  } else {
    downloading_.erase(&item);
  }
}

void TDownloadList::Unindex(const Entry& entry) {
  TDownloadItem* item = entry.item.get();
  byId_.erase(item->Id());
  unended_.erase(item);
  downloading_.erase(item);
  // Empty buckets are erased, so FileNameExists, which only asks whether the key is there, turns
  // false once the last task with that file leaves.
  auto drop = [item](auto& index, const auto& name) {
    const auto found = index.find(name);
    if (found == index.end()) return;
    std::erase(found->second, item);
    if (found->second.empty()) index.erase(found);
  };
  drop(bySong_, entry.song);
  drop(byFile_, LowerAscii(item->FileName));
}

void TDownloadList::Renumber(int from) {
  for (int i = std::max(from, 0); i < Count(); ++i) entries_[i].item->position_ = i;
}

template <typename Match>
int TDownloadList::FirstOf(const std::vector<TDownloadItem*>* items, Match match) const {
  int first = -1;
  if (!items) return first;
  // Buckets are not in list order, since Replace appends at the end of one for an earlier row and
  // Exchange leaves them alone, so every match is checked for the lowest position.
  for (const TDownloadItem* item : *items) {
    if (match(*item) && (first < 0 || item->position_ < first)) first = item->position_;
  }
  return first;
}

int TDownloadList::Conflict(const TaskIdentity& song, const std::string& fileName) const {
  // A same-file task blocks unless it has ended and belongs to this song; such a task is one Add
  // will replace.
  const int sameFile =
      FirstOf(TasksOf(byFile_, LowerAscii(fileName)), [&](const TDownloadItem& item) {
        return !HasEnded(item) || entries_[item.position_].song != song;
      });
  const int running =
      FirstOf(TasksOf(bySong_, song), [](const TDownloadItem& item) { return !HasEnded(item); });
  // With only one found, say sameFile -1 and running 4, max gives 4, and with neither it gives -1;
  // with both, say 7 and 2, the top-most, 2, is returned.
  if (sameFile < 0 || running < 0) return std::max(sameFile, running);
  return std::min(sameFile, running);
}

int TDownloadList::TaskOf(const TaskIdentity& song) const {
  return FirstOf(TasksOf(bySong_, song), [](const TDownloadItem&) { return true; });
}

TDownloadItem* TDownloadList::Items(int index) const {
  return index >= 0 && index < Count() ? entries_[index].item.get() : nullptr;
}

int TDownloadList::IndexOfURL(const std::string& url) const {
  // The address a task is at now, which its redirects move: no index follows that.
  for (int i = 0; i < Count(); ++i) {
    if (entries_[i].item->URL == url) return i;
  }
  return -1;
}

int TDownloadList::IndexOf(const TDownloadItem& item) const {
  const int position = item.position_;
  // An item of another list, a removed one or one not yet added (position_ -1) fails one of these
  // checks, so its report is dropped by the callers.
  const bool held = item.list_ == this && position >= 0 && position < Count() &&
                    entries_[position].item.get() == &item;
  return held ? position : -1;
}

TDownloadItem* TDownloadList::FindById(uint64_t id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : found->second;
}

int TDownloadList::IndexOfFileName(const std::string& fileName) const {
  return FirstOf(TasksOf(byFile_, LowerAscii(fileName)), [](const TDownloadItem&) { return true; });
}

bool TDownloadList::FileNameExists(const std::string& fileName) const {
  return byFile_.contains(LowerAscii(fileName));
}

int TDownloadList::NextReadyIndex() const {
  // Walks only unended tasks in list order; every unended state but ready and converting holds a
  // slot. With MaxTasks 5 and five downloading tasks at the top, a ready task at row 6 is never
  // reached and the result is -1.
  int active = 0;
  for (const TDownloadItem* item : unended_) {
    if (active >= MaxTasks) break;
    if (item->State() == KReady) {
      if (!item->Held && !item->Paused) return item->position_;
      continue;  // held or paused: waits without a slot
    }
    // A converting task needs no connection, so it leaves its slot to the next download.
    if (item->State() != KConverting) ++active;
  }
  return -1;
}

void TDownloadList::Exchange(int i, int j) {
  // The bounds and i == j make MoveUp at the top and MoveDown at the bottom do nothing.
  if (i < 0 || j < 0 || i >= Count() || j >= Count() || i == j) return;
  // Out of the ordered set while their positions change, so that it never sees them unordered.
  TDownloadItem* first = entries_[i].item.get();
  TDownloadItem* second = entries_[j].item.get();
  const bool firstUnended = unended_.erase(first) > 0;
  const bool secondUnended = unended_.erase(second) > 0;
  // The id, song and file indexes hold pointers, not positions, so only the entries and the items'
  // own positions change; membership_ stays, since the same tasks are held.
  std::swap(entries_[i], entries_[j]);
  first->position_ = j;
  second->position_ = i;
  if (firstUnended) unended_.insert(first);
  if (secondUnended) unended_.insert(second);
  Changed();
  RowsChanged();
}

void TDownloadList::MoveUp(int index) { Exchange(index, index - 1); }

void TDownloadList::MoveDown(int index) { Exchange(index, index + 1); }

void TDownloadList::Release(TDownloadItem& item) {
  // The owner hears of the removal while the item still stands in the list, before it stops and
  // removes its files.
  owner_.OnTaskRemoved(item);
  item.Discard();
}

void TDownloadList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  // Release and Unindex come before the erase, while the entry and its item still live; Renumber
  // then shifts the rows below up by one.
  Release(*entries_[index].item);
  Unindex(entries_[index]);
  entries_.erase(entries_.begin() + index);
  Renumber(index);
  ++membership_;
  Changed();
  RowsChanged();
}

void TDownloadList::DeleteRows(const std::set<int>& indexes) {
  if (indexes.empty()) return;
  // One rebuilt vector and one Renumber for any number of rows, rather than an erase and shift per
  // row.
  std::vector<Entry> kept;
  kept.reserve(entries_.size());
  for (int i = 0; i < Count(); ++i) {
    if (indexes.contains(i)) {
      Release(*entries_[i].item);
      Unindex(entries_[i]);
    } else {
      kept.push_back(std::move(entries_[i]));
    }
  }
  entries_ = std::move(kept);  // the removed items go here, their running steps stopped
  Renumber(0);
  ++membership_;
  Changed();
  RowsChanged();
}

void TDownloadList::Clear() {
  for (Entry& entry : entries_) {
    // Each item is aborted while the list and its indexes still hold it, then released.
    entry.item->Abort();
    Release(*entry.item);
  }
  entries_.clear();
  byId_.clear();
  bySong_.clear();
  byFile_.clear();
  unended_.clear();
  downloading_.clear();
  ++membership_;
  Changed();
  RowsChanged();
}

void TDownloadList::ClearFinished() {
  std::set<int> finished;
  for (int i = 0; i < Count(); ++i) {
    // Only finished tasks go; failed ones stay.
    if (entries_[i].item->State() == KFinished) finished.insert(i);
  }
  DeleteRows(finished);
}

std::vector<SavedTask> TDownloadList::SavedTasks() const {
  std::vector<SavedTask> tasks;
  for (const Entry& entry : entries_) {
    const TDownloadItem& item = *entry.item;
    // The key is the address as added, not the current URL, and SavedRedirect replaces the
    // consumed Redirect, so a loaded task runs its chain from the start; a pause is kept only for
    // tasks neither finished nor converting.
    tasks.push_back({entry.key, item.FileName, item.Caption, item.Comment.Lines(), item.State(),
                     item.SavedRedirect, item.FailReason, item.StreamSize,
                     item.Paused && item.State() != KFinished && item.State() != KConverting});
  }
  return tasks;
}

void TDownloadList::AddSavedTasks(const std::vector<SavedTask>& tasks) {
  // The snapshot shows afterwards whether anything was appended, so a list whose every file name
  // is taken reports nothing.
  const uint64_t membership = membership_;
  for (const SavedTask& task : tasks) {
    auto item = std::make_unique<TDownloadItem>();
    item->URL = task.url;
    item->FileName = task.fileName;
    item->Caption = task.caption;
    item->Comment = NameValueList(task.comment);
    item->InitState(task.state);
    // A loaded task past ready shows as complete.
    if (task.state != KReady) item->Percent = 100;
    item->FailReason = task.failReason;
    item->StreamSize = task.streamSize;
    item->Redirect = task.redirect;
    item->SavedRedirect = task.redirect;
    if (task.state == KReady && task.streamSize > 0) {
      // An interrupted download goes on from its partial file, as a paused one does.
      item->continuePartial_ = true;
      // A missing partial file counts as 0 and a larger one is clamped to the stream size;
      // 3,000,000 bytes of a 12,000,000-byte stream give 25 percent, and streamSize > 0 keeps the
      // division defined.
      item->StreamReceived = std::min(RegularFileSize(task.fileName).value_or(0), task.streamSize);
      item->Percent = static_cast<uint32_t>(item->StreamReceived * 100 / task.streamSize);
    }
    if (task.paused) item->Pause();
    // Tasks appended earlier from this same saved list count too, so a repeated file name keeps
    // only its first task.
    if (!FileNameExists(item->FileName)) Append(std::move(item));
  }
  if (membership_ == membership) return;
  Changed();
  RowsChanged();
}

Status TDownloadList::SaveToFile(const std::string& path) const {
  return WriteFileAtomically(path, SerializeSavedList(SavedTasks()));
}

void TDownloadList::LoadFromFile(const std::string& path) {
  if (const auto text = ReadFileBytes(path)) {
    AddSavedTasks(ResolveSavedTasks(ParseSavedList(*text)));
  }
}

NetworkThread& TDownloadList::Network() const { return owner_.Network(); }

// Reports find their task by identity, not by address: two tasks of one song reach the same
// watch page and stream.
void TDownloadList::ItemStateChanged(TDownloadItem& item, EDownloadState state) {
  const int index = IndexOf(item);
  // Reports of items the list no longer holds are dropped; otherwise the state sets are updated
  // before the owner hears, so UnendedTasks and DownloadingCount already agree with the new state.
  if (index < 0) return;
  FollowState(item);
  owner_.OnStateChanged(*this, index, state);
  Changed();
}

void TDownloadList::ItemProgress(TDownloadItem& item, uint64_t bytesRead, uint64_t fileSize) {
  const int index = IndexOf(item);
  if (index < 0) return;
  // An unknown size (0) leaves Percent as it was; 512 of 2048 bytes give 25.
  if (fileSize > 0) item.Percent = static_cast<uint32_t>(bytesRead * 100 / fileSize);
  // Only the last step's progress is the download the user sees.
  if (item.Redirect.INeedRedirect) return;
  item.Rate.Add(bytesRead, fileSize, TransferRate::Clock::now());
  owner_.OnProgress(*this, index, fileSize, bytesRead);
}

void TDownloadList::ItemFinishedToFile(TDownloadItem& item, const std::string& fileName,
                                       uint64_t size) {
  const int index = IndexOf(item);
  if (index < 0) return;
  owner_.OnFinishedEvent(*this, index, fileName, std::string(), size);
  // After a file step ends the owner schedules again, so a freed slot can take the next ready
  // task.
  owner_.Schedule();
}

void TDownloadList::ItemFinishedToMemory(TDownloadItem& item, const std::string& content) {
  const int index = IndexOf(item);
  if (index >= 0) owner_.OnFinishedEvent(*this, index, std::string(), content, content.size());
}

void TDownloadList::ItemRedirect(TDownloadItem& item, const std::string& content, std::string& url,
                                 TRedirOptions& options) {
  // url and options are passed by reference, so the owner's handler can set the next step's
  // address and redirect options.
  owner_.OnRedirectEvent(item, content, url, options);
}

void TDownloadList::ItemFailed(TDownloadItem& item) { owner_.OnErrorEvent(item); }

bool TDownloadList::HasErrorHandler() const { return static_cast<bool>(owner_.OnErrorEvent); }

Status TDownloadList::CheckStart(const TDownloadItem& item) const {
  // Without a handler every start is allowed.
  return owner_.OnStartTask ? owner_.OnStartTask(item) : Status::Ok();
}

bool TDownloadList::HasFinishedHandler() const { return owner_.OnFinishedEvent.HasListeners(); }

// Two owner notifications: one for the list as a whole, one for its rows; reordering and
// membership changes raise both, while state reports raise only this one.
void TDownloadList::Changed() { owner_.OnListChanged(); }

void TDownloadList::RowsChanged() { owner_.OnRowsChanged(); }

}  // namespace tunevale
