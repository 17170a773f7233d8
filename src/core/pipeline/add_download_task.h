#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"
#include "download/multi_downloader.h"
#include "download/task_identity.h"
#include "pages/url_info.h"

namespace tunevale {

// The redirect service address of a song: the template's placeholders "%SC_KEY%", "%YT_ID%",
// "%YT_TITLE%" and "%YT_LONG%" (exact case, each wherever it occurs, in that order) replaced
// by the keyword, the video id and the title, form-URL-encoded with lower-case digits, and the
// length in seconds; then the common query parameters.
std::string DownloadServiceUrl(const TUrlInfo& record, std::string_view urlTemplate,
                               std::string_view queryParams);

// The identity a task for the record has (TaskIdentity): its video id and format.
TaskIdentity DownloadTaskIdentity(const TUrlInfo& record, const TSettings& settings,
                                  std::string_view queryParams);

struct AddedTask {
  // False when the queue refused the task: a task of the same song has not ended, or another
  // task writes its temporary file.
  bool queued = false;
  // The song's new task, or the task that kept it out.
  int index = -1;
};

// Queues a completed download request: a task that starts at the redirect service
// ("URL.DownloadURL"), lets the queue's redirect handler pick the watch page and writes the
// stream to the record's TempPath. An accepted task keeps the record's fields as its
// parameters (Action, Id, SC_Key, Title, Long, SavePath, Page, ConvertType, Popularity, PId,
// TempPath, Artist, Album; empty ones left out) and takes the place of an ended task of the
// song. The queue is scheduled either way.
AddedTask AddDownloadTask(const TUrlInfo& record, const TSettings& settings, TMultiDownloader& md,
                          std::string_view queryParams);

}  // namespace tunevale
