#include "pipeline/task_row.h"

#include "download/task_params.h"
#include "pipeline/download_events.h"

namespace tunevale {

StateDisplay DisplayOfState(EDownloadState state, std::string_view convertingText) {
  switch (state) {
    case KReady: return {"Ready", kImageWaiting};
    case KBeforeConnecting: return {"Connecting", kImageActive};
    case KDownloading: return {"Downloading", kImageActive};
    case KFinished: return {"Finished", kImageFinished};
    case KConverting: return {std::string(convertingText), kImageActive};
    case KFailed: return {"Failed", kImageWaiting};
    default: return {"", kImageActive};
  }
}

TaskRow RowOfTask(const TDownloadItem& item, std::string_view convertingText) {
  const StateDisplay display = DisplayOfState(item.State(), convertingText);
  return {Read(item.Comment, taskparam::Title),
          Read(item.Comment, taskparam::SavePath),
          FormatLength(Read(item.Comment, taskparam::Long)),
          display.status,
          display.image,
          item.State() == KFailed ? item.FailReason : std::string()};
}

}  // namespace tunevale
