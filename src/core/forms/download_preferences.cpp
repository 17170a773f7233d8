#include "forms/download_preferences.h"

#include <algorithm>

#include "config/key_access.h"
#include "config/settings_batch.h"

namespace tunevale {

namespace {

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
  return std::max(Read(settings, key::SpeedLimit), 0);
}

void SaveSpeedLimit(TSettings& settings, NetworkThread& network, int kilobytesPerSecond) {
  const int limit = std::max(kilobytesPerSecond, 0);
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
  if (setAutoRun) static_cast<void>(setAutoRun(preferences.autoRun));
  static_cast<void>(Write(settings, key::AutoCheckUpdate, preferences.autoCheckUpdate));
  static_cast<void>(Write(settings, key::TemporaryDir, preferences.temporaryDir));
}

}  // namespace tunevale
