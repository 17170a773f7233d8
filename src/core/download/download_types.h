#pragma once

#include <cstdint>
#include <string>

namespace tunevale {

// The state of a download task; the numbers are stored in the saved list.
enum EDownloadState : uint8_t {
  KNone = 0,
  KReady = 1,
  KRedirecting = 2,
  KBeforeConnecting = 3,
  KDownloading = 4,
  KFinished = 5,
  KAbort = 6,
  KFailed = 7,
  // The transfer is complete and the file is being made from it; the task is finished only
  // once its file is in place.
  KConverting = 8,
};

const char* StateName(EDownloadState state);

// How the next step of a task finds its address.
struct TRedirOptions {
  bool INeedRedirect = false;  // the next step's body is fetched and turned into an address
  uint8_t RedirectTheme = 0;   // 0: RedirectURL, 1: a watch page's stream, 2: the owner decides
  std::string RedirectURL;

  bool operator==(const TRedirOptions&) const = default;
};

}  // namespace tunevale
