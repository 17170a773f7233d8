/*
 * Sends desktop notifications over D-Bus and turns their "Open folder" action back into a Qt
 * signal. At construction it subscribes to the service's ActionInvoked and NotificationClosed
 * signals and asks for its capabilities asynchronously. Until that reply arrives, or if it lacks
 * "actions", no folder is offered. For each notification that offers a folder, the id from the
 * Notify reply is recorded in folders_. That record is dropped when the service reports the
 * notification closed.
 */
#include "gui/desktop/desktop_notifications.h"

#include <QDBusMessage>
#include <QMetaMethod>
#include <QStringList>
#include <QVariantMap>

#include "gui/desktop/app_id.h"

namespace tunevale {

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
constexpr char kOpenFolderAction[] = "open-folder";

QDBusMessage Call(const char* method) {
  return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

}  // namespace

DesktopNotifications::DesktopNotifications(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
  // Without a connection nothing is subscribed and hasActions_ stays false. Show then fails
  // through CallAsync and emits fallbackRequested.
  if (!bus_.isConnected()) return;
  // Any sender: naming the service here would make Qt ask the bus for its owner and wait.
  bus_.connect(QString(), kPath, kInterface, "ActionInvoked", this,
               SLOT(ActionInvoked(uint, QString)));
  bus_.connect(QString(), kPath, kInterface, "NotificationClosed", this,
               SLOT(NotificationClosed(uint, uint)));
  CallAsync(
      bus_, Call("GetCapabilities"), this,
      [this](const QDBusMessage& reply) {
        const QVariantList arguments = reply.arguments();
        hasActions_ = !arguments.isEmpty() &&
                      arguments.first().toStringList().contains(QStringLiteral("actions"));
      },
      [this](const QString& error) { faults_.Tell(error); });
}

void DesktopNotifications::Show(const QString& summary, const QString& body,
                                const QString& folder) {
  // All three are needed: the service supports actions, a folder was given, and something listens
  // for openFolderRequested.
  const bool offerFolder =
      hasActions_ && !folder.isEmpty() &&
      isSignalConnected(QMetaMethod::fromSignal(&DesktopNotifications::openFolderRequested));
  QStringList actions;
  // Actions are sent as identifier and label pairs, as the notification specification defines.
  if (offerFolder) actions << kOpenFolderAction << openFolderText;
  QDBusMessage call = Call("Notify");
  // The arguments are: app name, replaces-id 0 (a new notification), the app id as icon, summary,
  // body, actions, a desktop-entry hint, and expire timeout -1 (the service's default).
  call << QStringLiteral("Tunevale") << uint(0) << QString::fromLatin1(kAppId) << summary << body
       << actions << QVariantMap{{"desktop-entry", QString::fromLatin1(kAppId)}} << int(-1);
  CallAsync(
      bus_, call, this,
      [this, offerFolder, folder](const QDBusMessage& reply) {
        faults_.Clear();
        // The reply's first argument is the id the service assigned; only this id ties a later
        // ActionInvoked to the folder.
        if (offerFolder && !reply.arguments().isEmpty()) {
          folders_.insert(reply.arguments().first().toUInt(), folder);
        }
      },
      [this, summary, body](const QString& error) {
        // A failed Notify also hands the text to the fallback, so the message still reaches the
        // user.
        faults_.Tell(error);
        emit fallbackRequested(summary, body);
      });
}

void DesktopNotifications::ActionInvoked(uint id, const QString& action) {
  const auto found = folders_.constFind(id);
  // The subscription accepts any sender, so ids not recorded here (other programs' notifications)
  // and any other action name are ignored.
  if (found == folders_.constEnd() || action != kOpenFolderAction) return;
  emit openFolderRequested(found.value());
}

// Every close reason drops the record; removing an unknown id does nothing.
void DesktopNotifications::NotificationClosed(uint id, uint) { folders_.remove(id); }

}  // namespace tunevale
