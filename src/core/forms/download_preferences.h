#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "download/multi_downloader.h"
#include "net/network_thread.h"
#include "platform/ytdlp.h"
#include "util/status.h"

namespace tunevale {

// The preferences both the options and the download settings dialog edit.
struct DownloadPreferences {
  // The remembered answer of the continue question at start: continue (true) or discard.
  bool restartIncomplete = true;
  bool showListWhenAddTask = true;
  int maxTasks = 5;
};

// The options dialog's preferences besides the download ones.
struct GeneralPreferences {
  bool autoRun = false;
  bool autoCheckUpdate = true;
  std::string temporaryDir;  // the settings folder's "Downloading/" when none is stored
};

// The two dialogs read "MaxTasks" with different defaults: 5 the options, 1 the download
// settings.
inline constexpr int kOptionsMaxTasksDefault = 5;
inline constexpr int kDownloadSettingsMaxTasksDefault = 1;

DownloadPreferences LoadDownloadPreferences(const TSettings& settings, int maxTasksDefault);
GeneralPreferences LoadGeneralPreferences(const TSettings& settings);

// The options dialog's limit of the download rate, in KB/s; 0: none.
int LoadSpeedLimit(const TSettings& settings);
// Holds the running downloads to the limit at once, then stores it; a failed write reaches
// the settings' flush-failure handler.
void SaveSpeedLimit(TSettings& settings, NetworkThread& network, int kilobytesPerSecond);
// Holds the network to the stored limit, as the program starts.
void ApplySpeedLimit(const TSettings& settings, NetworkThread& network);

// The job limit goes to the running queue at once (surplus tasks go back to waiting, waiting
// ones start) and is stored as the queue took it; then the remembered answer and the list
// preference. The settings are written once at the end; a failure reaches the settings'
// flush-failure handler, and the values stay for the next flush.
void SaveDownloadPreferences(TSettings& settings, TMultiDownloader& md,
                             const DownloadPreferences& preferences);
// "AutoRun" together with the log-on entry (setAutoRun), "AutoCheckUpdate" also while its box
// is hidden, and "TemporaryDir"; written as SaveDownloadPreferences writes.
void SaveGeneralPreferences(TSettings& settings, const GeneralPreferences& preferences,
                            const std::function<Status(bool)>& setAutoRun);

// The options' Source page: the yt-dlp service that the program starts for itself reads them
// when it starts.
struct SourcePreferences {
  std::string searchKey;
  std::string program;
  std::string extractors;
};
enum class SourceField { kSearchKey, kProgram, kExtractors };
// What OK cannot store, and the language key of the box that says so.
struct SourceFault {
  SourceField field;
  std::string_view langKey;
};

SourcePreferences LoadSourcePreferences(const TSettings& settings);
// A search key of letters and digits (the service takes no other), a program and extractors
// named; blanks around them do not count.
std::optional<SourceFault> CheckSourcePreferences(const SourcePreferences& preferences);
// Without the blanks around them; written as SaveDownloadPreferences writes.
void SaveSourcePreferences(TSettings& settings, const SourcePreferences& preferences);

// Where the songs come from: the stand-in site that this start's --site or TUNEVALE_SITE
// names, else "yt-dlp".
std::string SourceInUse();

// The time a yt-dlp has to tell its version on the Source page.
inline constexpr std::chrono::seconds kYtDlpVersionLimit{5};
// The Source page's words for what a yt-dlp said of its version, in the language: the version,
// or why there is no usable one.
std::string YtDlpVersionText(const YtDlpVersion& found,
                             const std::function<std::string(std::string_view key)>& langText);

}  // namespace tunevale
