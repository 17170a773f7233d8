#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "download/download_item.h"
#include "download/saved_list.h"
#include "util/status.h"

namespace tunevale {

class NetworkThread;
class TMultiDownloader;

// The ordered tasks of the queue; the order is their priority. Owns its items.
class TDownloadList {
 public:
  explicit TDownloadList(TMultiDownloader& owner);
  // Stops every running step without any report.
  ~TDownloadList();
  TDownloadList(const TDownloadList&) = delete;
  TDownloadList& operator=(const TDownloadList&) = delete;

  int MaxTasks = 5;

  // Refused (false) when the address or the file name (letters compared without case) is
  // taken already.
  bool Add(std::unique_ptr<TDownloadItem> item);
  int Count() const { return static_cast<int>(entries_.size()); }
  // Nothing outside 0..Count-1.
  TDownloadItem* Items(int index) const;
  // The address the item was added with, as the saved list stores it.
  const std::string& Key(int index) const { return entries_[index].key; }

  int IndexOfURL(const std::string& url) const;
  bool FileNameExists(const std::string& fileName) const;
  // The top-most ready item, if fewer than MaxTasks active items stand above it; else -1.
  int NextReadyIndex() const;

  void Exchange(int i, int j);
  void MoveUp(int index);
  void MoveDown(int index);
  // Removes the item; its running step is stopped without any report.
  void Delete(int index);
  // Aborts every item in order (with its state reports), then removes them all.
  void Clear();
  void ClearFinished();

  std::vector<SavedTask> SavedTasks() const;
  // Appends the saved tasks; those whose address or file name is taken are dropped.
  void AddSavedTasks(const std::vector<SavedTask>& tasks);
  Status SaveToFile(const std::string& path) const;
  // A missing or unreadable file adds nothing.
  void LoadFromFile(const std::string& path);

  NetworkThread& Network() const;

 private:
  friend class TDownloadItem;

  struct Entry {
    std::string key;
    std::unique_ptr<TDownloadItem> item;
  };

  // Reports of the items, raised as the owner's events with the item's index.
  void ItemStateChanged(TDownloadItem& item, EDownloadState state);
  void ItemProgress(TDownloadItem& item, const std::string& url, uint64_t bytesRead,
                    uint64_t fileSize);
  void ItemFinishedToFile(TDownloadItem& item, const std::string& fileName, uint64_t size);
  void ItemFinishedToMemory(TDownloadItem& item, const std::string& content);
  void ItemRedirect(TDownloadItem& item, const std::string& content, std::string& url,
                    TRedirOptions& options);
  void ItemFailed(TDownloadItem& item);
  bool HasErrorHandler() const;
  void Changed();

  TMultiDownloader& owner_;
  std::vector<Entry> entries_;
};

}  // namespace tunevale
