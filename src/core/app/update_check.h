#pragma once

#include <functional>
#include <memory>
#include <string>

#include "config/settings.h"
#include "i18n/message_boxes.h"
#include "net/http_get.h"

namespace tunevale {

// The daily (and on request) question to the update service whether a newer version exists.
// At most one check is in flight; a request during one only makes its answer a manual one.
class UpdateCheck {
 public:
  // queryParams gives the common query parameters at the moment of the request.
  UpdateCheck(TSettings& settings, NetworkThread& network, MessageBoxes& boxes,
              std::function<std::string()> queryParams);

  void CheckForUpdate(bool manual);
  // A check when the last one that was answered lies a day or more back.
  void AutoCheckForUpdate();

  bool UpdateBusy() const { return updateBusy_; }
  bool UpdateManual() const { return updateManual_; }
  // The address asked: the update service address followed by the query parameters.
  std::string RequestUrl() const;

 private:
  void iedNetConnectionComplete(bool received, const std::string& answer);
  void ShowAnswer(int result, const std::string& info, const std::string& page);

  TSettings& settings_;
  MessageBoxes& boxes_;
  std::function<std::string()> queryParams_;
  THTTPGet iedNetConnection_;
  bool updateBusy_ = false;
  bool updateManual_ = false;
};

}  // namespace tunevale
