#include "pipeline/task_row.h"

#include "download/task_params.h"
#include "pipeline/download_events.h"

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

TaskRow RowOfTask(const TDownloadItem& item) {
  const StateDisplay display = DisplayOfState(item.State());
  return {Read(item.Comment, taskparam::Title), Read(item.Comment, taskparam::SavePath),
          FormatLength(Read(item.Comment, taskparam::Long)), display.status, display.image};
}

}  // namespace tunevale
