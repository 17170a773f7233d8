/*
 * Builds the desktop services for the main window and connects their signals to the tray, the
 * progress label and the window. Without both a player strip named Player and a tray icon, it
 * returns null and nothing is attached.
 */
#include "gui/desktop/window_desktop.h"

#include <QLabel>

#include "app/engine_wnd.h"
#include "gui/forms/main_form.h"
#include "gui/tray/tray_icon.h"
#include "gui/widgets/player_strip.h"

namespace tunevale {

std::unique_ptr<DesktopServices> AttachDesktopServices(TfrmEngineWnd& engine,
                                                       TfrmMainForm& mainForm) {
  auto* player = mainForm.findChild<PlayerStrip*>(QStringLiteral("Player"));
  auto* tray = mainForm.findChild<TrayIcon*>();
  if (!player || !tray) return nullptr;
  auto desktop = std::make_unique<DesktopServices>(
      engine.md(), engine.Settings(), player->Player(),
      [&engine](std::string_view key) { return engine.GetLangText(key); }, nullptr);
  QObject::connect(desktop.get(), &DesktopServices::progressChanged, tray, &TrayIcon::SetProgress);
  // The status strip shows the same line while the queue runs; its running-task text else.
  if (auto* label = mainForm.findChild<QLabel*>(QStringLiteral("lbDownloadProgress"))) {
    QObject::connect(desktop.get(), &DesktopServices::progressChanged, label,
                     [label](const QString& progress) {
                       // An empty text, as at a run's end, leaves the label as it was.
                       if (!progress.isEmpty()) label->setText(progress);
                     });
  }
  QObject::connect(&desktop->Notifications(), &DesktopNotifications::fallbackRequested, tray,
                   &TrayIcon::ShowBalloon);
  QObject::connect(&desktop->Mpris(), &MprisPlayer::raiseRequested, &mainForm,
                   [&mainForm] { mainForm.Open1Click(); });
  return desktop;
}

}  // namespace tunevale
