#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "download/download_item.h"
#include "download/saved_list.h"
#include "download/task_identity.h"
#include "net/http_request.h"
#include "util/status.h"

namespace tunevale {

class NetworkThread;
class TMultiDownloader;

// The ordered tasks of the queue; the order is their priority. Owns its items. Lookups by id,
// song, file name and item go through indexes, so that a queue of many thousands costs per
// task what a short one does.
class TDownloadList {
 public:
  explicit TDownloadList(TMultiDownloader& owner);
  // Stops every running step without any report.
  ~TDownloadList();
  TDownloadList(const TDownloadList&) = delete;
  TDownloadList& operator=(const TDownloadList&) = delete;

  int MaxTasks = 5;
  // A stream file that would grow beyond this fails its task.
  uint64_t MaxStreamBytes = HttpLimits{}.maxFileBody;

  // Refused (false) when Conflict finds a task. Else the song's finished or failed tasks give
  // way: the new task takes the place of the first of them, and the others go.
  bool Add(std::unique_ptr<TDownloadItem> item);
  // The task that keeps a new one of this song and file from being added, or -1: one of the
  // song that has not ended (waiting, running or converting), or one that writes the same file
  // (letters compared without case), unless it is an ended task of the song, which gives way.
  int Conflict(const TaskIdentity& song, const std::string& fileName) const;
  // The first task of the song, or -1.
  int TaskOf(const TaskIdentity& song) const;
  int Count() const { return static_cast<int>(entries_.size()); }
  // Nothing outside 0..Count-1.
  TDownloadItem* Items(int index) const;
  // The address the item was added with, as the saved list stores it.
  const std::string& Key(int index) const { return entries_[index].key; }

  int IndexOfURL(const std::string& url) const;
  // Where the item stands now, or -1.
  int IndexOf(const TDownloadItem& item) const;
  // The task with this id (TDownloadItem::Id), or none once it has been removed.
  TDownloadItem* FindById(uint64_t id) const;
  // The first task that writes this file (letters compared without case), or -1.
  int IndexOfFileName(const std::string& fileName) const;
  bool FileNameExists(const std::string& fileName) const;
  // The top-most ready item that is neither held nor paused, if fewer than MaxTasks active items
  // stand above it; else -1.
  int NextReadyIndex() const;

  struct ByPosition {
    bool operator()(const TDownloadItem* a, const TDownloadItem* b) const;
  };
  using UnendedSet = std::set<TDownloadItem*, ByPosition>;
  // The tasks neither finished nor failed, in list order: what a run looks at, without walking
  // the thousands that ended long ago.
  const UnendedSet& UnendedTasks() const { return unended_; }
  // How many tasks download their stream (or a step before it) now.
  int DownloadingCount() const { return static_cast<int>(downloading_.size()); }

  void Exchange(int i, int j);
  void MoveUp(int index);
  void MoveDown(int index);
  // Removes the item; its running step is stopped without any report, and what its steps
  // wrote is removed.
  void Delete(int index);
  // Removes these items in one pass, as Delete does; indexes outside the list are passed over.
  void DeleteRows(const std::set<int>& indexes);
  // Aborts every item in order (with its state reports), then removes them all as Delete does.
  void Clear();
  void ClearFinished();

  std::vector<SavedTask> SavedTasks() const;
  // Appends the saved tasks; those whose file name is taken are dropped.
  void AddSavedTasks(const std::vector<SavedTask>& tasks);
  Status SaveToFile(const std::string& path) const;
  // A missing or unreadable file adds nothing.
  void LoadFromFile(const std::string& path);

  NetworkThread& Network() const;
  // Changes whenever a task comes or goes: for views that follow the tasks held, not their
  // progress.
  uint64_t Membership() const { return membership_; }

 private:
  friend class TDownloadItem;

  struct Entry {
    std::string key;
    TaskIdentity song;
    std::unique_ptr<TDownloadItem> item;
  };

  // Reports of the items, raised as the owner's events with the item's index.
  void ItemStateChanged(TDownloadItem& item, EDownloadState state);
  void ItemProgress(TDownloadItem& item, uint64_t bytesRead, uint64_t fileSize);
  void ItemFinishedToFile(TDownloadItem& item, const std::string& fileName, uint64_t size);
  void ItemFinishedToMemory(TDownloadItem& item, const std::string& content);
  void ItemRedirect(TDownloadItem& item, const std::string& content, std::string& url,
                    TRedirOptions& options);
  void ItemFailed(TDownloadItem& item);
  bool HasErrorHandler() const;
  bool HasFinishedHandler() const;
  Status CheckStart(const TDownloadItem& item) const;
  void Changed();
  void RowsChanged();
  Entry TakeUp(std::unique_ptr<TDownloadItem> item, int position);
  // Changed() is left to the caller, so that a saved list of thousands reports once.
  void Append(std::unique_ptr<TDownloadItem> item);
  // The ended task at this place gives way to the item.
  void Replace(int index, std::unique_ptr<TDownloadItem> item);
  void FollowState(TDownloadItem& item);
  void Index(const Entry& entry);
  void Unindex(const Entry& entry);
  // The item leaves the list: its owner is told, and what it wrote goes.
  void Release(TDownloadItem& item);
  // Positions from this index on are told to their items again.
  void Renumber(int from);
  // The list's tasks among these, by their position.
  template <typename Match>
  int FirstOf(const std::vector<TDownloadItem*>* items, Match match) const;

  TMultiDownloader& owner_;
  std::vector<Entry> entries_;
  uint64_t lastId_ = 0;
  uint64_t membership_ = 0;
  std::unordered_map<uint64_t, TDownloadItem*> byId_;
  // By song, and by file name in lower case.
  std::map<TaskIdentity, std::vector<TDownloadItem*>> bySong_;
  std::unordered_map<std::string, std::vector<TDownloadItem*>> byFile_;
  UnendedSet unended_;
  std::unordered_set<const TDownloadItem*> downloading_;
};

}  // namespace tunevale
