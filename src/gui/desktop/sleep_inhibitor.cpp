/*
 * Asks first for a login1 sleep lock on the system bus. It falls back to the session's screensaver
 * inhibition when login1 fails or returns no descriptor. Calls are asynchronous, and request_ tags
 * each Hold. An answer that arrives after Release or a newer Hold is dropped, or its screensaver
 * cookie is handed straight back. Release drops the descriptor to close the lock and uninhibits
 * any cookie held.
 */
#include "gui/desktop/sleep_inhibitor.h"

#include <QDBusMessage>

namespace tunevale {

namespace {

constexpr char kScreenSaverService[] = "org.freedesktop.ScreenSaver";
constexpr char kScreenSaverPath[] = "/org/freedesktop/ScreenSaver";

QDBusMessage ScreenSaverCall(const char* method) {
  return QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverService,
                                        method);
}

}  // namespace

SleepInhibitor::SleepInhibitor(const QDBusConnection& systemBus, const QDBusConnection& sessionBus,
                               QObject* parent)
    : QObject(parent), systemBus_(systemBus), sessionBus_(sessionBus) {}

SleepInhibitor::~SleepInhibitor() { Release(); }

void SleepInhibitor::Hold(const QString& why) {
  // A second Hold while one is wanted does nothing, even if the first is still unanswered.
  if (wanted_) return;
  wanted_ = true;
  const int request = ++request_;
  QDBusMessage call =
      QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", "Inhibit");
  call << QStringLiteral("sleep") << QStringLiteral("Tunevale") << why << QStringLiteral("block");
  CallAsync(
      systemBus_, call, this,
      [this, request, why](const QDBusMessage& reply) {
        if (request != request_ || !wanted_) return;  // closing the descriptor lets it go
        const QVariantList arguments = reply.arguments();
        if (!arguments.isEmpty()) lock_ = qvariant_cast<QDBusUnixFileDescriptor>(arguments.first());
        if (lock_.isValid()) {
          Granted();
        } else {
          AskScreenSaver(why);
        }
      },
      [this, request, why](const QString& error) {
        if (request != request_ || !wanted_) return;
        qCDebug(lcDesktop, "login1: %s", qPrintable(error));
        AskScreenSaver(why);
      });
}

void SleepInhibitor::AskScreenSaver(const QString& why) {
  // The fallback keeps the token of the Hold that led here, so a Release in between makes its
  // answer stale.
  const int request = request_;
  QDBusMessage call = ScreenSaverCall("Inhibit");
  call << QStringLiteral("Tunevale") << why;
  CallAsync(
      sessionBus_, call, this,
      [this, request](const QDBusMessage& reply) {
        if (reply.arguments().isEmpty()) return;
        const uint cookie = reply.arguments().first().toUInt();
        // A cookie granted too late is given back at once, or the inhibition would outlast the
        // run.
        if (request != request_ || !wanted_) {
          sessionBus_.send(ScreenSaverCall("UnInhibit") << cookie);
          return;
        }
        cookie_ = cookie;
        Granted();
      },
      [this](const QString& error) { faults_.Tell(error); });
}

void SleepInhibitor::Granted() {
  faults_.Clear();
  qCDebug(lcDesktop, "suspend inhibited");
}

void SleepInhibitor::Release() {
  if (!wanted_) return;
  wanted_ = false;
  // Bumping the token turns any answer still on its way into a stale one.
  ++request_;
  lock_ = QDBusUnixFileDescriptor();
  if (cookie_) {
    // No answer is needed: the cookie is gone from our side in any case.
    sessionBus_.send(ScreenSaverCall("UnInhibit") << *cookie_);
    cookie_.reset();
  }
}

}  // namespace tunevale
