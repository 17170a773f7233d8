#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QObject>

#include <functional>

// The desktop services' calls and faults; enable with
// QT_LOGGING_RULES="tunevale.desktop.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)

namespace tunevale {

// A desktop service that is absent, slow or faulty must never hold up the UI thread: every
// call is asynchronous and gives up after this long.
inline constexpr int kBusCallTimeoutMs = 3000;

// Sends the call without waiting. Exactly one of the two handlers runs later on the thread
// of context, unless context is gone by then: onReply with the reply, or onError with the
// error's text (the service is missing, it failed, or it did not answer in time).
void CallAsync(const QDBusConnection& bus, const QDBusMessage& call, QObject* context,
               std::function<void(const QDBusMessage& reply)> onReply,
               std::function<void(const QString& error)> onError);

// Tells of a service's fault once, so that a missing service does not fill the log.
class FaultLog {
 public:
  explicit FaultLog(const char* service) : service_(service) {}
  void Tell(const QString& error);
  // The service worked again; its next fault is told again.
  void Clear() { told_ = false; }

 private:
  const char* service_;
  bool told_ = false;
};

}  // namespace tunevale
