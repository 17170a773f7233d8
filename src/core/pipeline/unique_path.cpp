#include "pipeline/unique_path.h"

#include <sys/stat.h>

#include "download/task_params.h"
#include "util/paths.h"

namespace tunevale {

namespace {

// Any entry counts, a folder or a dangling link too: nothing may be written over it.
bool OnDisk(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The queue refuses a task whose download file another task writes already.
bool TakenOnDiskOrAsDownloadFile(const std::string& path, const TDownloadList& list, int replaced) {
  if (OnDisk(path)) return true;
  const int task = list.IndexOfFileName(path);
  return task >= 0 && task != replaced;
}

int TaskSavingTo(const std::string& path, const TDownloadList& list, int replaced) {
  for (int i = 0; i < list.Count(); ++i) {
    if (i != replaced && Read(list.Items(i)->Comment, taskparam::SavePath) == path) return i;
  }
  return -1;
}

}  // namespace

std::string MakeUniquePath(const std::string& path, const TDownloadList& list, int replaced) {
  const std::string folder = ExtractFilePath(path);
  const std::string name = ExtractFileName(path);
  const auto numbered = [&](int number) {
    return folder + "(" + std::to_string(number) + ")" + name;
  };

  std::string candidate = path;
  for (int n = 1; TakenOnDiskOrAsDownloadFile(candidate, list, replaced); ++n) {
    candidate = numbered(n);
  }

  const int task = TaskSavingTo(candidate, list, replaced);
  if (task < 0) return candidate;
  // Two tasks converting into one file would lose one of the songs.
  candidate = numbered(task);
  for (int m = 1; TakenOnDiskOrAsDownloadFile(candidate, list, replaced) ||
                  TaskSavingTo(candidate, list, replaced) >= 0;
       ++m) {
    candidate = numbered(m);
  }
  return candidate;
}

}  // namespace tunevale
