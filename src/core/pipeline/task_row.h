#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "download/download_item.h"

namespace tunevale {

// The pictures of the download list: 0 running, 1 waiting or failed, 2 finished.
enum TaskImage : int { kImageActive = 0, kImageWaiting = 1, kImageFinished = 2 };

// What the download list shows for a task's state; the texts are fixed English ones.
struct StateDisplay {
  std::string status;
  int image = kImageActive;
};
// The language's texts of a converting task.
struct ConversionTexts {
  std::string converting = "Converting";
  std::string waiting = "Waiting to convert";  // for a free conversion
};

// convertingText: the language's text for a task being converted.
StateDisplay DisplayOfState(EDownloadState state, std::string_view convertingText);
// As DisplayOfState, and a paused task shows "Paused", a converting one that waits for a free
// conversion the waiting text.
StateDisplay DisplayOfTask(const TDownloadItem& item, const ConversionTexts& texts);

// The status of a downloading row: "45%", then with its rate and time left once they are
// known: "45%, 310 KB/s, 0:12 left".
std::string ProgressStatus(uint64_t totalSize, uint64_t readed, const TransferRate& rate);

// Where a sort by status puts a task: running ones first, then those waiting, paused, failed
// and finished.
int StatusSortRank(const TDownloadItem& item);
// The song's length in seconds as its task keeps it.
int LengthSeconds(const TDownloadItem& item);

// The language's texts of a converting task, in English without a language.
ConversionTexts ConversionTextsOf(const std::function<std::string(std::string_view key)>& langText);
// Why a failed task failed, as the person reads it (SayServiceFailure); empty for any other.
std::string FailureHint(const TDownloadItem& item,
                        const std::function<std::string(std::string_view key)>& langText);

// One row of the download list as a rebuild makes it.
struct TaskRow {
  std::string title;
  std::string savePath;
  std::string length;
  std::string status;
  int image = kImageActive;
  std::string hint;  // why a failed task failed
};
TaskRow RowOfTask(const TDownloadItem& item,
                  const std::function<std::string(std::string_view key)>& langText);

}  // namespace tunevale
