#pragma once

#include <QObject>

class QMenu;
class QSystemTrayIcon;

namespace tunevale {

// The tray icon `spTrayIcon`: always shown, hint "Tunevale", the popup `pmTrayIcon` on a right
// click; a left click or double click asks to open the window.
class TrayIcon final : public QObject {
  Q_OBJECT

 public:
  TrayIcon(QMenu& pmTrayIcon, QObject* parent);

  // Whether the desktop shows tray icons at all; without one a hidden window is lost.
  static bool Available();

  // The hint, followed by the queue's progress while it runs (empty otherwise).
  void SetProgress(const QString& progress);
  // A message beside the icon, where the desktop shows such messages.
  void ShowBalloon(const QString& title, const QString& text);

 signals:
  void openRequested();

 private:
  QSystemTrayIcon* spTrayIcon_;
};

}  // namespace tunevale
