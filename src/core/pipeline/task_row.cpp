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

StateDisplay DisplayOfTask(const TDownloadItem& item, const ConversionTexts& texts) {
  if (item.Paused && item.State() == KReady) return {"Paused", kImageWaiting};
  if (item.State() == KConverting && !item.ConversionBegun) return {texts.waiting, kImageWaiting};
  return DisplayOfState(item.State(), texts.converting);
}

std::string ProgressStatus(uint64_t totalSize, uint64_t readed, const TransferRate& rate) {
  std::string status = std::to_string(readed * 100 / totalSize) + "%";
  const double bytesPerSecond = rate.BytesPerSecond();
  if (bytesPerSecond <= 0) return status;
  status += ", " + FormatRate(bytesPerSecond);
  if (const auto left = rate.SecondsLeft()) status += ", " + FormatTimeLeft(*left) + " left";
  return status;
}

int StatusSortRank(const TDownloadItem& item) {
  switch (item.State()) {
    case KDownloading:
    case KConverting:
    case KBeforeConnecting: return 0;
    case KReady: return item.Paused ? 2 : 1;
    case KFailed: return 3;
    case KFinished: return 4;
    default: return 1;
  }
}

int LengthSeconds(const TDownloadItem& item) { return Read(item.Comment, taskparam::Long); }

TaskRow RowOfTask(const TDownloadItem& item, const ConversionTexts& texts) {
  const StateDisplay display = DisplayOfTask(item, texts);
  return {Read(item.Comment, taskparam::Title),
          Read(item.Comment, taskparam::SavePath),
          FormatLength(LengthSeconds(item)),
          display.status,
          display.image,
          item.State() == KFailed ? item.FailReason : std::string()};
}

}  // namespace tunevale
