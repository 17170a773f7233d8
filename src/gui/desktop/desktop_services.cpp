/*
 * Wires one queue run to the desktop: a notifier for task ends, a suspend inhibitor for the length
 * of the run, an MPRIS player for the preview, and a progress line sent through progressChanged.
 * The run's start, end and progress events drive all of it. The inhibitor is asked for on start
 * only when the setting allows, and released on every end. The progress text is rebuilt at most
 * once per interval and emitted only when it differs from the last one.
 */
#include "gui/desktop/desktop_services.h"

#include "config/key_access.h"
#include "download/transfer_rate.h"
#include "gui/desktop/desktop_settings.h"
#include "gui/i18n/qt_text.h"
#include "platform/process.h"
#include "util/text.h"

namespace tunevale {

DesktopServices::DesktopServices(TMultiDownloader& md, TSettings& settings, PreviewPlayer& player,
                                 QueueNotifier::LangText text, QObject* parent,
                                 const QDBusConnection& sessionBus,
                                 const QDBusConnection& systemBus)
    : QObject(parent),
      settings_(settings),
      text_(std::move(text)),
      run_(md),
      notifications_(new DesktopNotifications(sessionBus, this)),
      notifier_(new QueueNotifier(
          run_, *notifications_, text_,
          [this] { return Read(settings_, key::DesktopNotifications); }, this)),
      inhibitor_(new SleepInhibitor(systemBus, sessionBus, this)),
      mpris_(new MprisPlayer(sessionBus, player, this)) {
  notifications_->openFolderText = ToQString(text_("MSG_NOTIFY_OPEN_FOLDER"));
  connect(notifications_, &DesktopNotifications::openFolderRequested, this,
          [](const QString& folder) { ShellOpenFile(folder.toStdString()); });
  started_ = run_.OnStarted.Subscribe([this] { QueueStarted(); });
  // Release runs on every end, whatever the setting, and returns early when nothing was wanted.
  ended_ = run_.OnEnded.Subscribe([this](int, int) { inhibitor_->Release(); });
  progressDue_ = new QTimer(this);
  progressDue_->setSingleShot(true);
  progressDue_->setInterval(kProgressEveryMs);
  // The first change is told at once, those that follow it within the interval at its end.
  connect(progressDue_, &QTimer::timeout, this, [this] {
    if (!progressPending_) return;
    progressPending_ = false;
    TellProgress();
    progressDue_->start();
  });
  // Example: changes at 0, 100 and 200 ms give one tell at 0 and one at 250. If nothing follows,
  // the timeout at 500 finds nothing pending and the timer stops, so the next change is told at
  // once.
  progressed_ = run_.OnProgress.Subscribe([this] {
    if (progressDue_->isActive()) {
      progressPending_ = true;
      return;
    }
    TellProgress();
    progressDue_->start();
  });
  // A run already under way fired OnStarted before this subscription existed, so the hold is asked
  // for here.
  if (run_.Running()) QueueStarted();
}

QString DesktopServices::ProgressText() const {
  if (!run_.Running()) return {};
  const QueueRun::Progress progress = run_.CurrentProgress();
  std::string text = FormatPlaceholders(
      text_("MSG_TRAY_PROGRESS"), {std::to_string(progress.made), std::to_string(progress.total),
                                   std::to_string(progress.percent)});
  if (progress.secondsLeft >= 0) {
    text += FormatPlaceholders(text_("MSG_QUEUE_RATE"), {FormatRate(progress.bytesPerSecond),
                                                         FormatTimeLeft(progress.secondsLeft)});
  }
  return ToQString(text);
}

void DesktopServices::TellProgress() {
  const QString progress = ProgressText();
  // Identical text is not emitted again, so listeners hear only real changes.
  if (progress == progress_) return;
  progress_ = progress;
  emit progressChanged(progress_);
}

void DesktopServices::QueueStarted() {
  if (Read(settings_, key::PreventSleep)) {
    inhibitor_->Hold(ToQString(text_("MSG_INHIBIT_REASON")));
  }
}

}  // namespace tunevale
