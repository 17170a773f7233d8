/*
 * Holds the product constants and the user's settings. Constants come from three INI files, with
 * site over oem.dat over const.dat. The constructor loads the last two from programDir_ and
 * derives both config folders and the version from them. Settings stay empty until
 * SelectSettingsScope reads Setting.dat from the per-user or common folder. After that, each write
 * rewrites the file through FlushSettings unless a batch is open. UserFlag.ini is loaded afresh on
 * each call. InitSettings, Settings and DoneSettings manage one instance for the whole process.
 */
#include "config/settings.h"

#include <memory>

#include "config/config_keys.h"
#include "platform/file_times.h"
#include "platform/folder_access.h"
#include "util/date_time.h"
#include "util/files.h"
#include "util/paths.h"
#include "util/text.h"

namespace tunevale {

namespace {

constexpr std::string_view kConstSection = "const";
constexpr std::string_view kSettingSection = "setting";
constexpr std::string_view kShowAgainSection = "ShowAgain";
constexpr std::string_view kShowAgainResultSection = "ShowAgainModuleResult";
constexpr std::string_view kFlagSection = "Flag";
constexpr std::string_view kSettingFile = "Setting.dat";

std::string ConfigDirBelow(const std::string& dataDir, const std::string& configPath) {
  // An empty App.ConfigPath gives "dir//", which the file system reads as "dir/".
  return dataDir + "/" + configPath + "/";
}

}  // namespace

// The initializer list depends on programDir_ being declared before constDat_ and oemDat_, which
// are loaded from it.
TSettings::TSettings(const SettingsFolders& folders)
    : programDir_(IncludeTrailingSlash(GetLongPath(folders.programDir))),
      constDat_(IniFile::Load(programDir_ + "const.dat")),
      oemDat_(IniFile::Load(programDir_ + "oem.dat")) {
  // siteDat_ is still empty here, so only oem.dat and const.dat can set the config path and the
  // version.
  const std::string configPath = ReadConst(key::AppConfigPath.name, key::AppConfigPath.fallback);
  userConfigDir_ = ConfigDirBelow(folders.userDataDir, configPath);
  commonConfigDir_ = ConfigDirBelow(folders.commonDataDir, configPath);
  appVer_ = ReadConst(key::AppVer.name, key::AppVer.fallback);
  packedVer_ = PackVersion(appVer_);
  subVer_ = ReadConstInt(key::AppSubVer.name, key::AppSubVer.fallback);
}

std::string TSettings::ReadConst(std::string_view key, std::string_view fallback) const {
  // A site or oem entry wins even when its value is empty, since Find reports a bare name as "".
  if (auto value = siteDat_.Find(kConstSection, key)) return *value;
  if (auto value = oemDat_.Find(kConstSection, key)) return *value;
  return constDat_.ReadString(kConstSection, key, fallback);
}

int TSettings::ReadConstInt(std::string_view key, int fallback) const {
  // The fallback goes in as text, so an absent key parses back to it; text that is not a number
  // also gives the fallback.
  return ParseDecimalInt(ReadConst(key, std::to_string(fallback))).value_or(fallback);
}

bool TSettings::ReadConstBool(std::string_view key, bool fallback) const {
  return ReadConstInt(key, fallback ? 1 : 0) != 0;
}

std::string TSettings::ReadSetting(std::string_view key, std::string_view fallback) const {
  return settingDat_ ? settingDat_->ReadString(kSettingSection, key, fallback)
                     : std::string(fallback);
}

int TSettings::ReadSettingInt(std::string_view key, int fallback) const {
  return settingDat_ ? settingDat_->ReadInteger(kSettingSection, key, fallback) : fallback;
}

bool TSettings::ReadSettingBool(std::string_view key, bool fallback) const {
  return ReadSettingInt(key, fallback ? 1 : 0) != 0;
}

Status TSettings::WriteSetting(std::string_view key, std::string_view value) {
  // The value is not kept anywhere, so it is lost unless written again once a scope is chosen.
  if (!settingDat_) return Status::Error("The settings file is not open yet.");
  settingDat_->WriteString(kSettingSection, key, value);
  return FlushSettings();
}

Status TSettings::WriteSettingInt(std::string_view key, int value) {
  return WriteSetting(key, std::to_string(value));
}

Status TSettings::WriteSettingBool(std::string_view key, bool value) {
  return WriteSettingInt(key, value ? 1 : 0);
}

bool TSettings::GetShowAgain(int id) const {
  // An id never stored counts as shown again, and an unparsable value falls back to true.
  return settingDat_ ? settingDat_->ReadBool(kShowAgainSection, std::to_string(id), true) : true;
}

Status TSettings::SetShowAgain(int id, bool show) {
  if (!settingDat_) return Status::Error("The settings file is not open yet.");
  settingDat_->WriteBool(kShowAgainSection, std::to_string(id), show);
  return FlushSettings();
}

int TSettings::GetShowAgainResult(int id) const {
  return settingDat_ ? settingDat_->ReadInteger(kShowAgainResultSection, std::to_string(id), 1) : 1;
}

Status TSettings::SetShowAgainResult(int id, int result) {
  if (!settingDat_) return Status::Error("The settings file is not open yet.");
  settingDat_->WriteInteger(kShowAgainResultSection, std::to_string(id), result);
  return FlushSettings();
}

Status TSettings::ClearShowAgain() {
  if (!settingDat_) return Status::Error("The settings file is not open yet.");
  // Both sections go, so every dialog is shown again with result 1 before a single flush.
  settingDat_->EraseSection(kShowAgainSection);
  settingDat_->EraseSection(kShowAgainResultSection);
  return FlushSettings();
}

std::string TSettings::UserFlagPath() const { return userConfigDir_ + "UserFlag.ini"; }

bool TSettings::HasAllUsersFlag() const {
  ForceDirectories(userConfigDir_);
  // Only presence counts: a bare "AllUsers" line with no value still counts as a flag.
  return IniFile::Load(UserFlagPath()).ValueExists(kFlagSection, key::AllUsers.name);
}

bool TSettings::GetAllUsersFlag() const {
  return IniFile::Load(UserFlagPath())
      .ReadBool(kFlagSection, key::AllUsers.name, key::AllUsers.fallback);
}

Status TSettings::SetAllUsersFlag(bool allUsers) const {
  ForceDirectories(userConfigDir_);
  IniFile flags = IniFile::Load(UserFlagPath());
  flags.WriteBool(kFlagSection, key::AllUsers.name, allUsers);
  // The file is loaded first so that other entries in UserFlag.ini survive the rewrite.
  return flags.SaveTo(UserFlagPath());
}

bool TSettings::CanWriteCommonConfigDir() const {
  return ForceDirectories(commonConfigDir_) &&
         CanAccessFolder(FolderAccess::kWrite, commonConfigDir_);
}

namespace {

// Something other than blanks, but no section: not a settings file (binary junk, another
// format), or one with a NUL, which no text editor writes.
bool IsUnreadableSettings(std::string_view text, const IniFile& parsed) {
  // A NUL anywhere makes the file unreadable, even if sections parse.
  if (text.find('\0') != std::string_view::npos) return true;
  const bool blank = WithoutByteOrderMark(text).find_first_not_of(" \t\r\n") == std::string::npos;
  // " \r\n" is blank and so readable as empty, "junk" has no section and is set aside, and
  // "[setting]" alone is accepted.
  return !blank && parsed.SectionNames().empty();
}

}  // namespace

Status TSettings::SelectSettingsScope(bool allUsers) {
  std::string folder = allUsers ? commonConfigDir_ : userConfigDir_;
  ForceDirectories(folder);
  settingsDir_ = IncludeTrailingSlash(GetLongPath(folder));
  // Reset before anything can fail, so an early return leaves reads on their defaults and writes
  // refused.
  settingDat_.reset();
  setAside_.clear();
  const std::string path = settingsDir_ + std::string(kSettingFile);
  RemoveStrayWriteFiles(path);
  const std::optional<std::string> text = ReadFileBytes(path);
  IniFile parsed = text ? IniFile::Parse(*text) : IniFile();
  if (text && IsUnreadableSettings(*text, parsed)) {
    // Written over, the user's settings would be gone for good; kept where it is, it is not
    // written at all.
    const std::optional<std::string> aside = SetAsideUnreadableFile(path);
    // settingDat_ stays empty here, so the old file is never overwritten.
    if (!aside) return Status::Error("cannot keep the unreadable " + path + " aside");
    setAside_ = *aside;
    parsed = IniFile();
  }
  Status created = Status::Ok();
  // A single blank creates the file. It is blank text, so the next selection accepts it. A failure
  // is returned but the settings are still kept in memory.
  if (!FileExists(path)) created = SaveTextToFile(" ", path);
  settingDat_ = std::move(parsed);
  return created;
}

Status TSettings::FlushSettings() {
  if (!settingDat_) return Status::Error("The settings file is not open yet.");
  if (batchDepth_ > 0) {
    batchWritten_ = true;
    return Status::Ok();
  }
  Status saved = settingDat_->SaveTo(settingsDir_ + std::string(kSettingFile));
  if (saved) {
    // A success re-arms reporting, so a later fault is told again.
    flushFailureReported_ = false;
  } else if (!flushFailureReported_) {
    // Set first: the handler may show a box, and its event loop may write settings again.
    flushFailureReported_ = true;
    // The std::function is copied, so the handler stays alive even if it replaces onFlushFailed_
    // while running.
    if (auto handler = onFlushFailed_) handler(saved.error);
  }
  return saved;
}

Status TSettings::EndBatch() {
  // An EndBatch without a matching BeginBatch leaves the depth at zero instead of going negative.
  if (batchDepth_ > 0) --batchDepth_;
  // Inner ends return Ok; only the outermost end flushes, and only when a write happened inside.
  if (batchDepth_ > 0 || !batchWritten_) return Status::Ok();
  // Cleared before the flush, so a failed flush is not retried by a later EndBatch; the data waits
  // in memory for the next write.
  batchWritten_ = false;
  return FlushSettings();
}

int TSettings::GetInstallAgeDays() const {
  const DateTime now = NowLocalDateTime();
  int days = 0;
  for (const std::string& folder :
       {ExcludeTrailingSlash(programDir_), userConfigDir_, commonConfigDir_}) {
    const auto created = GetFileCreationTime(folder);
    // A folder whose creation time is unavailable is skipped, and when all are skipped the age is
    // 0.
    if (!created) continue;
    const double age = now - FileTimeToDateTime(*created);
    // The absolute value keeps a clock set back from going negative, and truncation counts an age
    // of 2.9 as 2. The oldest folder decides.
    days = std::max(days, static_cast<int>(age < 0 ? -age : age));
  }
  return days;
}

namespace {
std::unique_ptr<TSettings> theSettings;
}

void InitSettings(const SettingsFolders& folders) {
  // A second call keeps the existing store and ignores the new folders.
  if (!theSettings) theSettings = std::make_unique<TSettings>(folders);
}

TSettings* Settings() { return theSettings.get(); }

// Settings() returns null afterwards until InitSettings runs again.
void DoneSettings() { theSettings.reset(); }

}  // namespace tunevale
