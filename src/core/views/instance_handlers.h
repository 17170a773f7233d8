#pragma once

#include <string>

namespace tunevale {

// What the running instance does for a second start; called on the UI thread.
class InstanceHandlers {
 public:
  virtual int WMAppQueryId() = 0;
  virtual void WMAppExit() = 0;
  virtual void WMAppRestart(bool allUsers) = 0;
  virtual void WMCopyData(const std::string& data) = 0;
  virtual void ActivateInstance() = 0;
  // A song tunevale-cli hands over, as EncodeHandedDownload wrote it: queued as the download
  // command of a page does, without the dialog. The outcome as a BeginDownloadOutcome, or
  // kHandedDownloadUnreadable.
  virtual int AddHandedDownload(const std::string& data) = 0;

 protected:
  ~InstanceHandlers() = default;
};

}  // namespace tunevale
