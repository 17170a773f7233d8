#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

#include "gui/desktop/bus_call.h"

namespace tunevale {

// Notifications through the desktop's notification service (org.freedesktop.Notifications).
// Where there is none, or it fails, the text goes to fallbackRequested instead.
class DesktopNotifications final : public QObject {
  Q_OBJECT

 public:
  DesktopNotifications(const QDBusConnection& bus, QObject* parent);

  // With a folder, the notification offers "Open folder" where the service has actions.
  void Show(const QString& summary, const QString& body, const QString& folder = {});

  QString openFolderText = QStringLiteral("Open folder");

 signals:
  // The text is to be shown another way (the tray's balloon); unconnected, it is dropped.
  void fallbackRequested(const QString& summary, const QString& body);
  // "Open folder" is offered only while this is connected.
  void openFolderRequested(const QString& folder);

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
