#include "pipeline/add_download_task.h"

#include <algorithm>

#include "config/key_access.h"
#include "download/task_params.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale {

namespace {

constexpr uint8_t kRedirectByOwner = 2;

// A parameter is one line of the task's list: a line break from a page's text would split it
// and lose the parameters after it once the list is saved and read back.
std::string OneLine(std::string value) {
  std::replace(value.begin(), value.end(), '\r', ' ');
  std::replace(value.begin(), value.end(), '\n', ' ');
  return value;
}

void StoreParameters(const TUrlInfo& record, NameValueList& comment) {
  Write(comment, taskparam::Action, record.Action);
  Write(comment, taskparam::Id, OneLine(record.Id));
  Write(comment, taskparam::SC_Key, OneLine(record.SC_Key));
  Write(comment, taskparam::Title, OneLine(record.Title));
  Write(comment, taskparam::Long, record.Long);
  Write(comment, taskparam::SavePath, OneLine(record.SavePath));
  Write(comment, taskparam::Page, record.Page);
  Write(comment, taskparam::ConvertType, OneLine(record.ConvertType));
  Write(comment, taskparam::Popularity, OneLine(record.Popularity));
  Write(comment, taskparam::PId, record.PId);
  Write(comment, taskparam::TempPath, OneLine(record.TempPath));
  Write(comment, taskparam::Artist, OneLine(record.Artist));
  Write(comment, taskparam::Album, OneLine(record.Album));
}

struct DownloadTask {
  std::string url;
  NameValueList parameters;
};

DownloadTask TaskFor(const TUrlInfo& record, const TSettings& settings,
                     std::string_view queryParams) {
  DownloadTask task{DownloadServiceUrl(record, Read(settings, key::URLDownloadURL), queryParams),
                    {}};
  StoreParameters(record, task.parameters);
  return task;
}

}  // namespace

std::string DownloadServiceUrl(const TUrlInfo& record, std::string_view urlTemplate,
                               std::string_view queryParams) {
  // The id is encoded too: an id with "&" or "#" from a page would otherwise change the
  // request. Ids of letters, digits, "-" and "_" stay as they are.
  std::string url =
      ReplaceAll(urlTemplate, "%SC_KEY%", FormUrlEncode(record.SC_Key, HexDigits::kLower));
  url = ReplaceAll(url, "%YT_ID%", FormUrlEncode(record.Id, HexDigits::kLower));
  url = ReplaceAll(url, "%YT_TITLE%", FormUrlEncode(record.Title, HexDigits::kLower));
  url = ReplaceAll(url, "%YT_LONG%", std::to_string(record.Long));
  return url + std::string(queryParams);
}

TaskIdentity DownloadTaskIdentity(const TUrlInfo& record, const TSettings& settings,
                                  std::string_view queryParams) {
  const DownloadTask task = TaskFor(record, settings, queryParams);
  return IdentityOf(task.url, task.parameters);
}

AddedTask AddDownloadTask(const TUrlInfo& record, const TSettings& settings, TMultiDownloader& md,
                          std::string_view queryParams) {
  // The parameters go in with the task, so that a save on its addition has them.
  DownloadTask task = TaskFor(record, settings, queryParams);
  const TaskIdentity song = IdentityOf(task.url, task.parameters);
  const bool queued =
      md.AddTask(task.url, record.TempPath, true, kRedirectByOwner, "", std::move(task.parameters));
  const TDownloadList& list = md.DownloadList();
  // Before scheduling, which may end a task at once.
  const AddedTask added{queued, queued ? list.TaskOf(song) : list.Conflict(song, record.TempPath)};
  md.Schedule();
  return added;
}

}  // namespace tunevale
