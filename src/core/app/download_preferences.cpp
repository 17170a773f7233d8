/*
 * Moves the download and general preferences between TSettings and the running downloader and
 * network thread. Each save runs inside a SettingsBatch that is finished at the end. Every write
 * is attempted even after one fails, and the first failure is returned.
 */
#include "app/download_preferences.h"

#include <algorithm>

#include "config/key_access.h"
#include "config/settings_batch.h"

namespace tunevale {

namespace {

constexpr int kAnswerContinue = 1;
constexpr int kAnswerDiscard = 2;

// Only the first failure is kept; later ones are dropped.
void Keep(Status& first, Status status) {
  if (first && !status) first = std::move(status);
}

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
  // A negative stored limit reads as 0.
  return std::max(Read(settings, key::SpeedLimit), 0);
}

Status SaveSpeedLimit(TSettings& settings, NetworkThread& network, int kilobytesPerSecond) {
  const int limit = std::max(kilobytesPerSecond, 0);
  // Kilobytes become bytes in 64 bits (100 gives 102400). The limit takes effect before the write,
  // so a failed write still leaves it active.
  network.SetRateLimit(static_cast<std::uint64_t>(limit) * 1024);
  return Write(settings, key::SpeedLimit, limit);
}

void ApplySpeedLimit(const TSettings& settings, NetworkThread& network) {
  network.SetRateLimit(static_cast<std::uint64_t>(LoadSpeedLimit(settings)) * 1024);
}

Status SaveDownloadPreferences(TSettings& settings, TMultiDownloader& md,
                               const DownloadPreferences& preferences) {
  SettingsBatch batch(settings);
  Status result;
  md.SetMaxTasks(preferences.maxTasks);
  // The value stored is the one the downloader reports after SetMaxTasks, not necessarily the
  // requested number.
  Keep(result, Write(settings, key::MaxTasks, md.GetMaxTasks()));
  // A raised limit lets waiting tasks start now.
  md.Schedule();
  Keep(result, settings.SetShowAgainResult(kShowAgainContinueLastTask, preferences.restartIncomplete
                                                                           ? kAnswerContinue
                                                                           : kAnswerDiscard));
  Keep(result,
       Write(settings, key::DownloadListShowListWhenAddTask, preferences.showListWhenAddTask));
  // A failure when finishing the batch is kept too, if nothing failed before.
  Keep(result, batch.Finish());
  return result;
}

Status SaveGeneralPreferences(TSettings& settings, const GeneralPreferences& preferences,
                              const std::function<Status(bool)>& setAutoRun) {
  SettingsBatch batch(settings);
  Status result;
  Keep(result, Write(settings, key::AutoRun, preferences.autoRun));
  // setAutoRun is optional; an empty function skips that step.
  if (setAutoRun) Keep(result, setAutoRun(preferences.autoRun));
  Keep(result, Write(settings, key::AutoCheckUpdate, preferences.autoCheckUpdate));
  Keep(result, Write(settings, key::TemporaryDir, preferences.temporaryDir));
  Keep(result, batch.Finish());
  return result;
}

}  // namespace tunevale
