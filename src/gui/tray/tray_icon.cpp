/*
 * Wraps a QSystemTrayIcon owned by this object. It shows the tray popup menu, turns clicks into
 * openRequested, and shows a tooltip and balloon messages.
 */
#include "gui/tray/tray_icon.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include "app/app_name.h"
#include "gui/app/app_icon.h"

namespace tunevale {

TrayIcon::TrayIcon(QMenu& pmTrayIcon, QObject* parent)
    : QObject(parent), spTrayIcon_(new QSystemTrayIcon(AppIcon(), this)) {
  spTrayIcon_->setObjectName("spTrayIcon");
  SetProgress({});
  spTrayIcon_->setContextMenu(&pmTrayIcon);
  connect(spTrayIcon_, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            // Right clicks are left to the context menu; only these two reasons ask to open the
            // window.
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
              emit openRequested();
            }
          });
  spTrayIcon_->show();
}

bool TrayIcon::Available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::SetProgress(const QString& progress) {
  const QString hint = QString::fromUtf8(kAppName.data(), kAppName.size());
  // Without progress the hint is the program's name alone; with progress, the progress follows on
  // a second line.
  spTrayIcon_->setToolTip(progress.isEmpty() ? hint : hint + '\n' + progress);
}

void TrayIcon::ShowBalloon(const QString& title, const QString& text) {
  // Where the desktop cannot show balloons, the message is dropped without notice.
  if (!Available() || !QSystemTrayIcon::supportsMessages()) return;
  spTrayIcon_->showMessage(title, text, AppIcon());
}

}  // namespace tunevale
