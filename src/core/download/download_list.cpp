#include "download/download_list.h"

#include <algorithm>
#include <unordered_set>

#include "download/multi_downloader.h"
#include "util/files.h"
#include "util/text.h"

namespace tunevale {

TDownloadList::TDownloadList(TMultiDownloader& owner) : owner_(owner) {}

TDownloadList::~TDownloadList() = default;

bool TDownloadList::Add(std::unique_ptr<TDownloadItem> item) {
  if (Conflict(item->URL, item->FileName) >= 0) return false;
  // Only ended tasks of the song are left: they give way, so repeats do not pile up.
  const std::string key = Trim(item->URL);
  for (int i = Count() - 1; i >= 0; --i) {
    if (entries_[i].key == key) Delete(i);
  }
  Append(std::move(item));
  owner_.OnTaskAdded();
  return true;
}

void TDownloadList::Append(std::unique_ptr<TDownloadItem> item) {
  item->list_ = this;
  item->id_ = ++lastId_;
  entries_.push_back({Trim(item->URL), std::move(item)});
  Changed();
}

int TDownloadList::Conflict(const std::string& url, const std::string& fileName) const {
  const std::string key = Trim(url);
  for (int i = 0; i < Count(); ++i) {
    const TDownloadItem& item = *entries_[i].item;
    if (SameText(item.FileName, fileName)) return i;
    const bool ended = item.State() == KFinished || item.State() == KFailed;
    if (entries_[i].key == key && !ended) return i;
  }
  return -1;
}

TDownloadItem* TDownloadList::Items(int index) const {
  return index >= 0 && index < Count() ? entries_[index].item.get() : nullptr;
}

int TDownloadList::IndexOfURL(const std::string& url) const {
  for (int i = 0; i < Count(); ++i) {
    if (entries_[i].item->URL == url) return i;
  }
  return -1;
}

int TDownloadList::IndexOf(const TDownloadItem& item) const {
  for (int i = 0; i < Count(); ++i) {
    if (entries_[i].item.get() == &item) return i;
  }
  return -1;
}

TDownloadItem* TDownloadList::FindById(uint64_t id) const {
  for (const Entry& entry : entries_) {
    if (entry.item->Id() == id) return entry.item.get();
  }
  return nullptr;
}

bool TDownloadList::FileNameExists(const std::string& fileName) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& entry) { return SameText(entry.item->FileName, fileName); });
}

int TDownloadList::NextReadyIndex() const {
  int active = 0;
  for (int i = 0; i < Count() && active < MaxTasks; ++i) {
    const EDownloadState state = entries_[i].item->State();
    if (state == KReady) {
      const TDownloadItem& item = *entries_[i].item;
      if (!item.Held && !item.Paused) return i;
      continue;  // held or paused: waits without a slot
    }
    // A converting task needs no connection, so it leaves its slot to the next download.
    if (state != KFinished && state != KFailed && state != KConverting) ++active;
  }
  return -1;
}

void TDownloadList::Exchange(int i, int j) {
  if (i < 0 || j < 0 || i >= Count() || j >= Count() || i == j) return;
  std::swap(entries_[i], entries_[j]);
  Changed();
}

void TDownloadList::MoveUp(int index) { Exchange(index, index - 1); }

void TDownloadList::MoveDown(int index) { Exchange(index, index + 1); }

void TDownloadList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  entries_.erase(entries_.begin() + index);
  Changed();
}

void TDownloadList::DeleteRows(const std::set<int>& indexes) {
  if (indexes.empty()) return;
  std::vector<Entry> kept;
  kept.reserve(entries_.size());
  for (int i = 0; i < Count(); ++i) {
    if (!indexes.contains(i)) kept.push_back(std::move(entries_[i]));
  }
  entries_ = std::move(kept);  // the removed items go here, their running steps stopped
  Changed();
}

void TDownloadList::Clear() {
  for (Entry& entry : entries_) entry.item->Abort();
  entries_.clear();
  Changed();
}

void TDownloadList::ClearFinished() {
  for (int i = Count() - 1; i >= 0; --i) {
    if (entries_[i].item->State() == KFinished) Delete(i);
  }
}

std::vector<SavedTask> TDownloadList::SavedTasks() const {
  std::vector<SavedTask> tasks;
  for (const Entry& entry : entries_) {
    const TDownloadItem& item = *entry.item;
    tasks.push_back({entry.key, item.FileName, item.Caption, item.Comment.Lines(), item.State(),
                     item.SavedRedirect, item.FailReason, item.DownloadedSize,
                     item.Paused && item.State() != KFinished && item.State() != KConverting});
  }
  return tasks;
}

void TDownloadList::AddSavedTasks(const std::vector<SavedTask>& tasks) {
  // Looked up rather than compared with each task: lists run to many thousands.
  std::unordered_set<std::string> files;
  for (const Entry& entry : entries_) files.insert(LowerAscii(entry.item->FileName));
  for (const SavedTask& task : tasks) {
    auto item = std::make_unique<TDownloadItem>();
    item->URL = task.url;
    item->FileName = task.fileName;
    item->Caption = task.caption;
    item->Comment = NameValueList(task.comment);
    item->InitState(task.state);
    if (task.state != KReady) item->Percent = 100;
    item->FailReason = task.failReason;
    item->DownloadedSize = task.downloadedSize;
    item->Redirect = task.redirect;
    item->SavedRedirect = task.redirect;
    if (task.paused) item->Pause();
    if (files.insert(LowerAscii(item->FileName)).second) Append(std::move(item));
  }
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
  if (index < 0) return;
  owner_.OnStateChanged(*this, index, state);
  Changed();
}

void TDownloadList::ItemProgress(TDownloadItem& item, uint64_t bytesRead, uint64_t fileSize) {
  const int index = IndexOf(item);
  if (index < 0) return;
  if (fileSize > 0) item.Percent = static_cast<uint32_t>(bytesRead * 100 / fileSize);
  // Only the last step's progress is the download the user sees.
  if (item.Redirect.INeedRedirect) return;
  item.Rate.Add(bytesRead, fileSize, TTransferRate::Clock::now());
  owner_.OnProgress(*this, index, fileSize, bytesRead);
}

void TDownloadList::ItemFinishedToFile(TDownloadItem& item, const std::string& fileName,
                                       uint64_t size) {
  const int index = IndexOf(item);
  if (index < 0) return;
  owner_.OnFinishedEvent(*this, index, fileName, std::string(), size);
  owner_.Schedule();
}

void TDownloadList::ItemFinishedToMemory(TDownloadItem& item, const std::string& content) {
  const int index = IndexOf(item);
  if (index >= 0) owner_.OnFinishedEvent(*this, index, std::string(), content, content.size());
}

void TDownloadList::ItemRedirect(TDownloadItem& item, const std::string& content, std::string& url,
                                 TRedirOptions& options) {
  owner_.OnRedirectEvent(item, content, url, options);
}

void TDownloadList::ItemFailed(TDownloadItem& item) { owner_.OnErrorEvent(item); }

bool TDownloadList::HasErrorHandler() const { return static_cast<bool>(owner_.OnErrorEvent); }

Status TDownloadList::CheckStart(const TDownloadItem& item) const {
  return owner_.OnStartTask ? owner_.OnStartTask(item) : Status::Ok();
}

bool TDownloadList::HasFinishedHandler() const { return owner_.OnFinishedEvent.HasListeners(); }

void TDownloadList::Changed() { owner_.OnListChanged(); }

}  // namespace tunevale
