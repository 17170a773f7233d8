#include "pipeline/task_row.h"

#include <algorithm>

#include "pipeline/download_events.h"
#include "util/text.h"

namespace tunevale {

StateDisplay DisplayOfState(EDownloadState state) {
  switch (state) {
    case KReady:
      return {"Ready", kImageWaiting};
    case KBeforeConnecting:
      return {"Connecting", kImageActive};
    case KDownloading:
      return {"Downloading", kImageActive};
    case KFinished:
      return {"Finished", kImageFinished};
    case KFailed:
      return {"Failed", kImageWaiting};
    default:
      return {"", kImageActive};
  }
}

int TaskSeconds(const TDownloadItem& item) {
  return std::max(0, ParseDecimalInt(item.Comment.Value("Long")).value_or(0));
}

TaskRow RowOfTask(const TDownloadItem& item) {
  const StateDisplay display = DisplayOfState(item.State());
  return {item.Comment.Value("Title"), item.Comment.Value("SavePath"),
          FormatLength(TaskSeconds(item)), display.status, display.image};
}

}  // namespace tunevale
