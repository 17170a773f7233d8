/*
 * Moves the preferences dialogs' values between the settings store and the running program. Load
 * functions read keys with their defaults, and Save functions write inside a SettingsBatch so all
 * writes go out together when the batch ends. Some Save functions also push the value into a live
 * object: the downloader's job limit, the network rate limit, or the log-on entry. Write results
 * are discarded with static_cast<void>. Source values are checked by CheckSourcePreferences and
 * stored trimmed, and YtDlpVersionText turns a yt-dlp version probe into display text.
 */
#include "forms/download_preferences.h"

#include <algorithm>

#include "app/restart.h"
#include "app/site_constants.h"
#include "config/key_access.h"
#include "config/settings_batch.h"
#include "i18n/lang_keys.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale {

namespace {

// The two answers stored for the show-again question; restartIncomplete is true only for
// kAnswerContinue.
constexpr int kAnswerContinue = 1;
constexpr int kAnswerDiscard = 2;

}  // namespace

DownloadPreferences LoadDownloadPreferences(const TSettings& settings, int maxTasksDefault) {
  DownloadPreferences preferences;
  // Nothing remembered reads as continue.
  preferences.restartIncomplete =
      settings.GetShowAgainResult(kShowAgainContinueLastTask) == kAnswerContinue;
  preferences.showListWhenAddTask =
      Read(settings, key::DownloadListShowListWhenAddTask,
           Read(settings, key::DownloadListShowListWhenAddTaskDefault));
  preferences.maxTasks = Read(settings, key::MaxTasks, maxTasksDefault);
  return preferences;
}

GeneralPreferences LoadGeneralPreferences(const TSettings& settings) {
  GeneralPreferences preferences;
  preferences.autoRun = Read(settings, key::AutoRun);
  preferences.autoCheckUpdate = Read(settings, key::AutoCheckUpdate);
  preferences.temporaryDir =
      Read(settings, key::TemporaryDir, settings.SettingsDir() + "Downloading/");
  return preferences;
}

int LoadSpeedLimit(const TSettings& settings) {
  // A negative stored value reads as 0, meaning no limit.
  return std::max(Read(settings, key::SpeedLimit), 0);
}

void SaveSpeedLimit(TSettings& settings, NetworkThread& network, int kilobytesPerSecond) {
  const int limit = std::max(kilobytesPerSecond, 0);
  // Clamped before the cast, so a negative entry cannot wrap to a huge unsigned limit; 300 KB/s
  // becomes 307200 bytes per second.
  network.SetRateLimit(static_cast<std::uint64_t>(limit) * 1024);
  static_cast<void>(Write(settings, key::SpeedLimit, limit));
}

void ApplySpeedLimit(const TSettings& settings, NetworkThread& network) {
  network.SetRateLimit(static_cast<std::uint64_t>(LoadSpeedLimit(settings)) * 1024);
}

// Inside a batch a write only changes the value held; the batch's end flushes them all.
void SaveDownloadPreferences(TSettings& settings, TMultiDownloader& md,
                             const DownloadPreferences& preferences) {
  SettingsBatch batch(settings);
  md.SetMaxTasks(preferences.maxTasks);
  // The value stored is the one the queue kept after SetMaxTasks, which is not necessarily the one
  // asked for.
  static_cast<void>(Write(settings, key::MaxTasks, md.GetMaxTasks()));
  md.Schedule();
  static_cast<void>(settings.SetShowAgainResult(
      kShowAgainContinueLastTask,
      preferences.restartIncomplete ? kAnswerContinue : kAnswerDiscard));
  static_cast<void>(
      Write(settings, key::DownloadListShowListWhenAddTask, preferences.showListWhenAddTask));
}

void SaveGeneralPreferences(TSettings& settings, const GeneralPreferences& preferences,
                            const std::function<Status(bool)>& setAutoRun) {
  SettingsBatch batch(settings);
  static_cast<void>(Write(settings, key::AutoRun, preferences.autoRun));
  // An empty setAutoRun leaves the log-on entry alone; its Status is not looked at, so "AutoRun"
  // is stored either way.
  if (setAutoRun) static_cast<void>(setAutoRun(preferences.autoRun));
  static_cast<void>(Write(settings, key::AutoCheckUpdate, preferences.autoCheckUpdate));
  static_cast<void>(Write(settings, key::TemporaryDir, preferences.temporaryDir));
}

SourcePreferences LoadSourcePreferences(const TSettings& settings) {
  return {Read(settings, key::YtDlpSearch), Read(settings, key::YtDlpProgram),
          Read(settings, key::YtDlpExtractors)};
}

std::optional<SourceFault> CheckSourcePreferences(const SourcePreferences& preferences) {
  // The checks run in this order and only the first fault is returned, so the dialog points at one
  // field at a time.
  if (!IsYtDlpSearchKey(Trim(preferences.searchKey))) {
    return SourceFault{SourceField::kSearchKey, langkey::MSGBOX_BadYtDlpSearch};
  }
  if (Trim(preferences.program).empty()) {
    return SourceFault{SourceField::kProgram, langkey::MSGBOX_NoYtDlpProgram};
  }
  if (Trim(preferences.extractors).empty()) {
    return SourceFault{SourceField::kExtractors, langkey::MSGBOX_NoYtDlpExtractors};
  }
  return std::nullopt;
}

void SaveSourcePreferences(TSettings& settings, const SourcePreferences& preferences) {
  SettingsBatch batch(settings);
  static_cast<void>(Write(settings, key::YtDlpSearch, Trim(preferences.searchKey)));
  static_cast<void>(Write(settings, key::YtDlpProgram, Trim(preferences.program)));
  static_cast<void>(Write(settings, key::YtDlpExtractors, Trim(preferences.extractors)));
}

std::string SourceInUse() {
  std::vector<std::string> args = KeptStartArguments();
  // The site option is taken from a copy of the kept start arguments; with none, the source is
  // yt-dlp.
  const std::string site = TakeSiteOption(args);
  return site.empty() ? "yt-dlp" : ShownUrl(site);
}

std::string YtDlpVersionText(const YtDlpVersion& found,
                             const std::function<std::string(std::string_view)>& langText) {
  switch (found.kind) {
    case YtDlpVersion::Kind::kMissing: return langText(langkey::MSG_YTDLP_NOT_FOUND);
    case YtDlpVersion::Kind::kTimedOut:
      // The timeout message gets the limit in whole seconds, "5" with kYtDlpVersionLimit as it
      // stands.
      return FormatPlaceholders(langText(langkey::MSG_YTDLP_NO_ANSWER),
                                {std::to_string(kYtDlpVersionLimit.count())});
    case YtDlpVersion::Kind::kNoVersion:
      return FormatPlaceholders(langText(langkey::MSG_YTDLP_NO_VERSION), {found.text});
    // Only a found version leaves the switch, to be checked against kOldestYtDlp.
    case YtDlpVersion::Kind::kFound: break;
  }
  if (!found.TooOld()) return found.text;
  // An old version shows both the found text and the oldest accepted one.
  return FormatPlaceholders(langText(langkey::MSG_YTDLP_TOO_OLD),
                            {found.text, std::string(kOldestYtDlp)});
}

}  // namespace tunevale
