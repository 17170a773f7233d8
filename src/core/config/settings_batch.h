#pragma once

#include <utility>

#include "config/settings.h"
#include "util/status.h"

namespace tunevale {

// Groups the settings writes of one user action into one flush of Setting.dat at its end,
// so that the file is rewritten once and still replaced whole. Ends at Finish or, when that
// was not called, at destruction (a failure then reaches the store's failure handler only).
class SettingsBatch {
 public:
  explicit SettingsBatch(TSettings& settings) : settings_(&settings) { settings.BeginBatch(); }
  ~SettingsBatch() {
    if (settings_) static_cast<void>(settings_->EndBatch());
  }
  SettingsBatch(const SettingsBatch&) = delete;
  SettingsBatch& operator=(const SettingsBatch&) = delete;

  Status Finish() {
    TSettings* settings = std::exchange(settings_, nullptr);
    return settings ? settings->EndBatch() : Status::Ok();
  }

 private:
  TSettings* settings_;
};

}  // namespace tunevale
