#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "download/multi_downloader.h"
#include "pipeline/task_row.h"
#include "util/status.h"
#include "views/download_list_view.h"

namespace tunevale {

// What a finished download hands on: the task, its temporary file and its parameters.
struct ConversionJob {
  uint64_t taskId = 0;   // TDownloadItem::Id
  std::string fileName;  // the downloaded temporary file
  std::string savePath;
  std::string convertType;  // "mp3" or "aac"
  int seconds = 0;          // length limit, 0 for none
  std::string title;
};

// The queue's event handlers: they check a task's save folder before it starts, pick the
// middle step of every task from the redirect service's answer, keep the download list view
// up to date row by row (a failed row carries its reason as hint), hand every finished
// download to the converter and keep the queue moving.
class DownloadEvents {
 public:
  // langText looks up a language key; without one the English texts are shown.
  DownloadEvents(TMultiDownloader& md, std::function<void(const ConversionJob&)> startConversion,
                 std::function<std::string(std::string_view key)> langText = {});
  ~DownloadEvents();
  DownloadEvents(const DownloadEvents&) = delete;
  DownloadEvents& operator=(const DownloadEvents&) = delete;

  // The main window's list, while it exists.
  void AttachView(DownloadListView& view);
  void DetachView() { view_ = nullptr; }

  void mdRedirectEvent(TDownloadItem& sender, const std::string& resultContent, std::string& url,
                       TRedirOptions& redirectOption);
  void mdProgress(TDownloadList& sender, int index, uint64_t totalSize, uint64_t readed);
  void mdStateChanged(TDownloadList& sender, int index, EDownloadState currentState);
  void mdFinishedEvent(TDownloadList& sender, int index, const std::string& fileName);
  // A converting task's row says that it waits for a free conversion until this one begins.
  void ConversionStarted(int index);
  // A converting task's row shows how far its conversion has come: "Converting 45%".
  void ConversionProgressed(int index, int percent);
  // Before a task's first step: it needs a save path whose folder exists (or can be made)
  // and can be written, found now rather than after the whole download; with a temporary
  // folder given, its files must lie where the program puts them (CheckTaskPaths).
  Status mdStartTask(const TDownloadItem& item);
  // The temporary folder, asked at each task's start; none by default.
  std::function<std::string()> TempDir;

 private:
  bool HasRow(int index) const { return view_ && index >= 0 && index < view_->RowCount(); }
  ConversionTexts Texts() const;

  TMultiDownloader& md_;
  std::function<void(const ConversionJob&)> startConversion_;
  std::function<std::string(std::string_view)> langText_;
  DownloadListView* view_ = nullptr;
  std::vector<Subscription> subscriptions_;
};

// "%.2d:%.2d" of minutes and seconds: 200 gives "03:20", 6005 "100:05".
std::string FormatLength(int seconds);
// The running-task label for a number of tasks transferring data, in the language that
// langText looks up, in English without one.
std::string RunningTasksText(int count,
                             const std::function<std::string(std::string_view)>& langText = {});

}  // namespace tunevale
