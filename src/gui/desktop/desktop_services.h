#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "download/multi_downloader.h"
#include "gui/desktop/desktop_notifications.h"
#include "gui/desktop/mpris_player.h"
#include "gui/desktop/queue_notifier.h"
#include "gui/desktop/queue_run.h"
#include "gui/desktop/sleep_inhibitor.h"
#include "player/preview_player.h"

namespace tunevale {

// What the program tells the desktop and takes from it: notifications of the queue, the
// suspend inhibitor while the queue runs, and the preview player on MPRIS. Each part is
// optional: a missing service costs nothing but a line in the log.
class DesktopServices final : public QObject {
  Q_OBJECT

 public:
  DesktopServices(TMultiDownloader& md, TSettings& settings, PreviewPlayer& player,
                  QueueNotifier::LangText text, QObject* parent,
                  const QDBusConnection& sessionBus = QDBusConnection::sessionBus(),
                  const QDBusConnection& systemBus = QDBusConnection::systemBus());

  DesktopNotifications& Notifications() { return *notifications_; }
  MprisPlayer& Mpris() { return *mpris_; }
  SleepInhibitor& Inhibitor() { return *inhibitor_; }
  // The queue's progress for the tray ("3 of 7 songs, 42%"), empty while it does not run.
  QString ProgressText() const;
  // How often the text may follow the queue: it counts over all the run's tasks, which may be
  // thousands, while every transfer reports many times a second.
  static constexpr int kProgressEveryMs = 250;

 signals:
  void progressChanged(const QString& text);

 private:
  void QueueStarted();
  void TellProgress();

  TSettings& settings_;
  QueueNotifier::LangText text_;
  QueueRun run_;
  DesktopNotifications* notifications_;
  QueueNotifier* notifier_;
  SleepInhibitor* inhibitor_;
  MprisPlayer* mpris_;
  QString progress_;
  QTimer* progressDue_;
  bool progressPending_ = false;
  Subscription started_;
  Subscription ended_;
  Subscription progressed_;
};

}  // namespace tunevale
