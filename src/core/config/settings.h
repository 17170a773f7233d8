#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/ini_file.h"
#include "util/status.h"

namespace tunevale {

// Where the store looks: the folder with const.dat and oem.dat, and the per-user and
// machine-wide data folders below which App.ConfigPath is placed.
struct SettingsFolders {
  std::string programDir;
  std::string userDataDir;
  std::string commonDataDir;
};

// The product constants (const.dat, overridden by oem.dat) and the user's settings
// (Setting.dat in the per-user or the all-users folder, chosen through UserFlag.ini).
// Code outside config/ reads and writes through the key catalogue, not these names.
class TSettings {
 public:
  explicit TSettings(const SettingsFolders& folders);

  // Constants that win over oem.dat and const.dat: those a stand-in site serves for itself.
  void SetSiteConstants(IniFile constants) { siteDat_ = std::move(constants); }
  // Why there are none: the site or the program's own service could not be used.
  void SetSiteFailure(std::string reason) { siteFailure_ = std::move(reason); }
  const std::string& SiteFailure() const { return siteFailure_; }

  std::string ReadConst(std::string_view key, std::string_view fallback) const;
  int ReadConstInt(std::string_view key, int fallback) const;
  bool ReadConstBool(std::string_view key, bool fallback) const;

  // Before SelectSettingsScope reads give the default and writes are refused.
  std::string ReadSetting(std::string_view key, std::string_view fallback) const;
  int ReadSettingInt(std::string_view key, int fallback) const;
  bool ReadSettingBool(std::string_view key, bool fallback) const;
  // A write that cannot be flushed reports why; the value stays for the next flush.
  Status WriteSetting(std::string_view key, std::string_view value);
  Status WriteSettingInt(std::string_view key, int value);
  Status WriteSettingBool(std::string_view key, bool value);

  bool GetShowAgain(int id) const;
  Status SetShowAgain(int id, bool show);
  int GetShowAgainResult(int id) const;
  Status SetShowAgainResult(int id, int result);
  Status ClearShowAgain();

  bool HasAllUsersFlag() const;
  bool GetAllUsersFlag() const;
  Status SetAllUsersFlag(bool allUsers) const;
  bool CanWriteCommonConfigDir() const;
  // A Setting.dat that cannot be read as one is set aside first (SetAsideSettingsFile), and
  // what a killed write left beside it is removed.
  Status SelectSettingsScope(bool allUsers);
  // Where SelectSettingsScope put an unreadable Setting.dat; empty when it did not.
  const std::string& SetAsideSettingsFile() const { return setAside_; }
  // Writes Setting.dat whole; inside a batch (SettingsBatch) only notes that it must be.
  Status FlushSettings();

  // Told why Setting.dat could not be written (read-only, full disk), once: not again until a
  // write has succeeded, so that one fault is not reported for every setting that follows.
  void SetFlushFailureHandler(std::function<void(const std::string& error)> handler) {
    onFlushFailed_ = std::move(handler);
  }
  // Batches nest; the outermost end flushes once when anything was written in it.
  void BeginBatch() { ++batchDepth_; }
  Status EndBatch();

  int GetInstallAgeDays() const;

  const std::string& ProgramDir() const { return programDir_; }
  const std::string& UserConfigDir() const { return userConfigDir_; }
  const std::string& CommonConfigDir() const { return commonConfigDir_; }
  // Empty until SelectSettingsScope has run.
  const std::string& SettingsDir() const { return settingsDir_; }
  const std::string& AppVer() const { return appVer_; }
  uint16_t PackedVer() const { return packedVer_; }
  int SubVer() const { return subVer_; }

 private:
  std::string UserFlagPath() const;

  std::string programDir_;
  IniFile constDat_;
  IniFile oemDat_;
  IniFile siteDat_;
  std::string siteFailure_;
  std::string userConfigDir_;
  std::string commonConfigDir_;
  std::string settingsDir_;
  std::optional<IniFile> settingDat_;
  std::string setAside_;
  int batchDepth_ = 0;
  bool batchWritten_ = false;
  bool flushFailureReported_ = false;
  std::function<void(const std::string&)> onFlushFailed_;
  std::string appVer_;
  uint16_t packedVer_ = 0;
  int subVer_ = 0;
};

// The one store of the running program. Tests build their own TSettings instead.
void InitSettings(const SettingsFolders& folders);
TSettings* Settings();
void DoneSettings();

}  // namespace tunevale
