#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

#include "gui/desktop/bus_call.h"

namespace tunevale {

// Notifications through the desktop's notification service (org.freedesktop.Notifications).
// Where there is none, or it fails, the text goes to Fallback instead.
class DesktopNotifications final : public QObject {
  Q_OBJECT

 public:
  DesktopNotifications(const QDBusConnection& bus, QObject* parent);

  // With a folder, the notification offers "Open folder" where the service has actions.
  void Show(const QString& summary, const QString& body, const QString& folder = {});

  // Shows the text another way (the tray's balloon); unset, the text is dropped.
  std::function<void(const QString& summary, const QString& body)> Fallback;
  std::function<void(const QString& folder)> OpenFolder;
  QString OpenFolderText = QStringLiteral("Open folder");

 private slots:
  void ActionInvoked(uint id, const QString& action);
  void NotificationClosed(uint id, uint reason);

 private:
  QDBusConnection bus_;
  bool hasActions_ = false;
  // The folder of each notification that offers to open it.
  QHash<uint, QString> folders_;
  FaultLog faults_{"org.freedesktop.Notifications"};
};

}  // namespace tunevale
