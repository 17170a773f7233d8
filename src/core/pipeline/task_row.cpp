/*
 * Turns a download task into what one row of the download list shows: its texts, its status and
 * picture, its failure hint, and its rank in a sort by status. RowOfTask draws on the other
 * functions and looks up language texts only for a row that needs them.
 */
#include "pipeline/task_row.h"

#include "download/task_params.h"
#include "i18n/lang_keys.h"
#include "i18n/service_failure.h"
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
    // States without an entry of their own show no text and the running picture.
    default: return {"", kImageActive};
  }
}

StateDisplay DisplayOfTask(const TDownloadItem& item, const ConversionTexts& texts) {
  // "Paused" shows only on a task that is still ready; a paused task in any other state shows that
  // state.
  if (item.Paused && item.State() == KReady) return {"Paused", kImageWaiting};
  if (item.State() == KConverting && !item.ConversionBegun) return {texts.waiting, kImageWaiting};
  return DisplayOfState(item.State(), texts.converting);
}

std::string ProgressStatus(uint64_t totalSize, uint64_t readed, const TransferRate& rate) {
  // Whole percent, rounded down: 450 of 1000 bytes gives "45%".
  std::string status = std::to_string(readed * 100 / totalSize) + "%";
  const double bytesPerSecond = rate.BytesPerSecond();
  // When no rate has been measured yet, only the percent is shown.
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
    // States not listed here sort with the ready tasks.
    default: return 1;
  }
}

// The length is kept as a parameter inside the task's Comment text.
int LengthSeconds(const TDownloadItem& item) { return Read(item.Comment, taskparam::Long); }

ConversionTexts ConversionTextsOf(const std::function<std::string(std::string_view)>& langText) {
  // Without a language, the English defaults of the struct stand.
  if (!langText) return {};
  return {langText(langkey::MSG_STATUS_CONVERTING),
          langText(langkey::MSG_STATUS_WAITING_TO_CONVERT)};
}

std::string FailureHint(const TDownloadItem& item,
                        const std::function<std::string(std::string_view)>& langText) {
  if (item.State() != KFailed) return {};
  // Without a language, the raw fail reason is shown.
  return langText ? SayServiceFailure(item.FailReason, langText) : item.FailReason;
}

TaskRow RowOfTask(const TDownloadItem& item,
                  const std::function<std::string(std::string_view)>& langText) {
  // Only a converting row says them: the rest are not looked up row after row.
  const StateDisplay display = DisplayOfTask(
      item, item.State() == KConverting ? ConversionTextsOf(langText) : ConversionTexts{});
  return {Read(item.Comment, taskparam::Title),
          Read(item.Comment, taskparam::SavePath),
          FormatLength(LengthSeconds(item)),
          display.status,
          display.image,
          FailureHint(item, langText)};
}

}  // namespace tunevale
