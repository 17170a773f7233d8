/*
 * Wraps D-Bus method calls so they never block. The call is sent with asyncCall and a timeout. A
 * watcher parented to the context object turns its completion into exactly one of two callbacks on
 * the context's thread. A disconnected bus is reported the same queued way. FaultLog keeps a
 * service to one warning until Clear is called.
 */
#include "gui/desktop/bus_call.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

Q_LOGGING_CATEGORY(lcDesktop, "tunevale.desktop", QtWarningMsg)

namespace tunevale {

void CallAsync(const QDBusConnection& bus, const QDBusMessage& call, QObject* context,
               std::function<void(const QDBusMessage& reply)> onReply,
               std::function<void(const QString& error)> onError) {
  if (!bus.isConnected()) {
    // Reported through the event loop, as a reply would be, so callers see one order.
    QMetaObject::invokeMethod(
        context,
        [onError = std::move(onError), error = bus.lastError().message()] {
          // An empty error text from the connection becomes "no bus", so onError never gets empty
          // text.
          if (onError) onError(error.isEmpty() ? QStringLiteral("no bus") : error);
        },
        Qt::QueuedConnection);
    return;
  }
  // Parented to context, so the watcher and its handler go away with context if context is
  // destroyed first.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kBusCallTimeoutMs), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [onReply = std::move(onReply),
                    onError = std::move(onError)](QDBusPendingCallWatcher* finished) {
                     // Deferred, because the watcher is still emitting finished when this runs.
                     finished->deleteLater();
                     const QDBusMessage reply = finished->reply();
                     if (reply.type() == QDBusMessage::ErrorMessage) {
                       if (onError) onError(reply.errorName() + ": " + reply.errorMessage());
                     } else if (onReply) {
                       onReply(reply);
                     }
                   });
}

void FaultLog::Tell(const QString& error) {
  if (told_) return;
  told_ = true;
  qCWarning(lcDesktop, "%s: %s", service_, qPrintable(error));
}

}  // namespace tunevale
