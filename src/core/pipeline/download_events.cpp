/*
 * Connects a TMultiDownloader's queue to the download list view and the converter. The constructor
 * installs one handler for each queue event. mdStartTask vets a task's paths, mdRedirectEvent
 * picks the address to fetch, mdProgress and mdStateChanged refresh a row, and mdFinishedEvent
 * turns the finished file into a ConversionJob. Rows change only while a view is attached and the
 * index lies within its rows, so events that arrive with no view, or for a row that is gone,
 * change nothing. The converter reports back through ConversionStarted and ConversionProgressed,
 * which act only while the task is still converting.
 */
#include "pipeline/download_events.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "download/task_params.h"
#include "i18n/lang_keys.h"
#include "pipeline/task_paths.h"
#include "pipeline/task_row.h"
#include "util/name_value_list.h"
#include "util/text.h"

namespace tunevale {

// Both fields get two digits with a leading zero, and minutes are never turned into hours: 65
// gives "01:05".
std::string FormatLength(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2d:%.2d", seconds / 60, seconds % 60);
  return text;
}

// With a lookup, the texts come from language keys, and the many-task text gets the count put into
// its placeholder; without one, the fixed English texts are used.
std::string RunningTasksText(int count,
                             const std::function<std::string(std::string_view)>& langText) {
  if (langText) {
    if (count == 0) return langText(langkey::MSG_TASKS_NONE);
    if (count == 1) return langText(langkey::MSG_TASKS_ONE);
    return FormatPlaceholders(langText(langkey::MSG_TASKS_MANY), {std::to_string(count)});
  }
  if (count == 0) return "No tasks.";
  if (count == 1) return "1 task is running. ";
  return std::to_string(count) + " tasks are running. ";
}

DownloadEvents::DownloadEvents(TMultiDownloader& md,
                               std::function<void(const ConversionJob&)> startConversion,
                               std::function<std::string(std::string_view)> langText)
    : md_(md), startConversion_(std::move(startConversion)), langText_(std::move(langText)) {
  // OnStartTask is a single slot that is set directly, while the other events are subscribed and
  // their Subscription handles are kept in subscriptions_.
  md_.OnStartTask = [this](const TDownloadItem& item) { return mdStartTask(item); };
  subscriptions_.push_back(md_.OnRedirectEvent.Subscribe(
      [this](TDownloadItem& sender, const std::string& content, std::string& url,
             TRedirOptions& options) { mdRedirectEvent(sender, content, url, options); }));
  subscriptions_.push_back(md_.OnProgress.Subscribe(
      [this](TDownloadList& sender, int index, uint64_t total, uint64_t readed) {
        mdProgress(sender, index, total, readed);
      }));
  subscriptions_.push_back(
      md_.OnStateChanged.Subscribe([this](TDownloadList& sender, int index, EDownloadState state) {
        mdStateChanged(sender, index, state);
      }));
  subscriptions_.push_back(md_.OnFinishedEvent.Subscribe(
      [this](TDownloadList& sender, int index, const std::string& fileName, const std::string&,
             uint64_t) { mdFinishedEvent(sender, index, fileName); }));
}

// The slot's lambda captures this, so clearing it stops the queue from calling into a destroyed
// object.
DownloadEvents::~DownloadEvents() { md_.OnStartTask = nullptr; }

void DownloadEvents::AttachView(DownloadListView& view) {
  // Only one view may be attached at a time; DetachView must come before another AttachView.
  assert(!view_ && "one download list at a time");
  view_ = &view;
}

void DownloadEvents::mdRedirectEvent(TDownloadItem& sender, const std::string& resultContent,
                                     std::string& url, TRedirOptions& redirectOption) {
  // The redirect service answers in name=value lines. RedirectURL wins when present, and
  // DownloadURL is the fallback.
  const NameValueList answer(SplitLines(resultContent));
  redirectOption.INeedRedirect = true;
  redirectOption.RedirectTheme = 1;
  const std::string redirect = answer.Value("RedirectURL");
  url = redirect.empty() ? answer.Value("DownloadURL") : redirect;
  // The watch page is what a person opens to see the video; the stream's address expires.
  Write(sender.Comment, taskparam::SourceURL, url);
}

void DownloadEvents::mdProgress(TDownloadList& sender, int index, uint64_t totalSize,
                                uint64_t readed) {
  const TDownloadItem* item = sender.Items(index);
  // Nothing is shown while there is no row, no item, or a total of zero.
  if (!HasRow(index) || totalSize == 0 || !item) return;
  view_->SetStatus(index, ProgressStatus(totalSize, readed, item->Rate));
}

void DownloadEvents::ConversionStarted(int index) {
  const TDownloadItem* item = md_.DownloadList().Items(index);
  // The state check drops a report for a task that is no longer converting.
  if (!HasRow(index) || !item || item->State() != KConverting) return;
  const StateDisplay display = DisplayOfTask(*item, Texts());
  view_->SetStatus(index, display.status);
  view_->SetImage(index, display.image);
}

void DownloadEvents::ConversionProgressed(int index, int percent) {
  const TDownloadItem* item = md_.DownloadList().Items(index);
  if (!HasRow(index) || !item || item->State() != KConverting) return;
  // A percent of 45 gives the converting text followed by " 45%".
  view_->SetStatus(index, Texts().converting + " " + std::to_string(percent) + "%");
}

ConversionTexts DownloadEvents::Texts() const { return ConversionTextsOf(langText_); }

void DownloadEvents::mdStateChanged(TDownloadList& sender, int index, EDownloadState currentState) {
  const ConversionTexts texts = Texts();
  const TDownloadItem* item = sender.Items(index);
  // An index the list no longer holds still gets a display, built from the bare state.
  StateDisplay display =
      item ? DisplayOfTask(*item, texts) : DisplayOfState(currentState, texts.converting);
  // After a failure the queue is asked to schedule again, so the waiting tasks keep moving.
  if (currentState == KFailed) md_.Schedule();
  const bool running = currentState == KBeforeConnecting || currentState == KDownloading;
  // A retry shows its count while connecting or downloading: attempt 2 appends " (try 2)", and a
  // first attempt adds nothing.
  if (running && item && item->Attempt > 1) {
    display.status += " (try " + std::to_string(item->Attempt) + ")";
  }
  if (HasRow(index)) {
    // The reason first, so that a view which writes the status out can tell it.
    view_->SetHint(index, item ? FailureHint(*item, langText_) : std::string());
    view_->SetStatus(index, display.status);
    view_->SetImage(index, display.image);
    if (item) view_->SetLength(index, FormatLength(LengthSeconds(*item)));
  }
  // The label depends on the whole list, so it is refreshed whenever a view exists, even when this
  // index has no row.
  if (view_) view_->SetTaskLabel(RunningTasksText(sender.DownloadingCount(), langText_));
}

void DownloadEvents::mdFinishedEvent(TDownloadList& sender, int index,
                                     const std::string& fileName) {
  // The job's fields follow ConversionJob's order: the id and the temporary file, then the save
  // path, conversion type, length limit and title from the task's parameters.
  if (const TDownloadItem* item = sender.Items(index)) {
    const NameValueList& comment = item->Comment;
    startConversion_({item->Id(), fileName, Read(comment, taskparam::SavePath),
                      Read(comment, taskparam::ConvertType), LengthSeconds(*item),
                      Read(comment, taskparam::Title)});
  }
  // The queue is scheduled whether or not the item was found, so it moves on either way.
  md_.Schedule();
}

Status DownloadEvents::mdStartTask(const TDownloadItem& item) {
  // The first failure is returned, in this order: a missing save path, then files outside the
  // program's folders (checked only when TempDir is set), then a save folder that cannot be made.
  const std::string savePath = Read(item.Comment, taskparam::SavePath);
  if (savePath.empty()) return Status::Error("the task has no file to save the song in");
  // Before anything is made: the list may come from someone else.
  if (TempDir) {
    if (const Status placed = CheckTaskPaths(item.FileName, savePath, TempDir()); !placed) {
      return placed;
    }
  }
  return MakeSaveFolder(savePath);
}

}  // namespace tunevale
