/*
 * Maps each download state to a short lower-case name for display; a value outside the enum gives
 * "unknown".
 */
#include "download/download_types.h"

namespace tunevale {

const char* StateName(EDownloadState state) {
  switch (state) {
    case KNone: return "none";
    case KReady: return "ready";
    case KRedirecting: return "redirecting";
    case KBeforeConnecting: return "connecting";
    case KDownloading: return "downloading";
    case KFinished: return "finished";
    case KAbort: return "aborted";
    case KFailed: return "failed";
    case KConverting: return "converting";
  }
  return "unknown";
}

}  // namespace tunevale
