/*
 * Stands in for desktop D-Bus services on a session bus connection of its own: notifications, the
 * screen saver and logind, each recording the calls made to it for tests to read. Serve exports an
 * object's slots and takes its well-known name, and the destructor gives up the names and then the
 * connection. WaitUntil spins the Qt event loop while it polls, which lets these services answer
 * calls made from the same thread.
 */
#include "fake_desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

namespace tunevale::test {

namespace {

// Numbers each FakeDesktop's connection, so every instance gets its own connection name.
int connectionCount = 0;

}  // namespace

uint FakeNotifications::Notify(const QString& appName, uint, const QString& appIcon,
                               const QString& summary, const QString& body,
                               const QStringList& actions, const QVariantMap& hints, int) {
  // Ids count from 1 in call order, so the first notification is 1.
  const uint id = static_cast<uint>(calls.size()) + 1;
  calls.push_back({appName, appIcon, summary, body, actions, hints, id});
  if (delayMs > 0) {
    setDelayedReply(true);
    // The reply is built now, while the call's message is at hand, and sent later; setDelayedReply
    // makes Qt ignore the value returned below.
    QTimer::singleShot(
        delayMs, [bus = connection(), reply = message().createReply(id)] { bus.send(reply); });
  }
  return id;
}

void FakeDesktop::ClickAction(uint id, const QString& action) {
  QDBusMessage signal = QDBusMessage::createSignal(
      "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
  signal << id << action;
  bus_.send(signal);
}

uint FakeScreenSaver::Inhibit(const QString&, const QString&) {
  // Cookies run 100, 101 and so on in call order.
  const uint cookie = 100 + static_cast<uint>(inhibited.size());
  inhibited.push_back(cookie);
  return cookie;
}

FakeLogin1::~FakeLogin1() {
  if (readEnd_ >= 0) ::close(readEnd_);
}

QDBusUnixFileDescriptor FakeLogin1::Inhibit(const QString& what, const QString&, const QString&,
                                            const QString&) {
  whats << what;
  int ends[2];
  // If the pipe cannot be made, an invalid descriptor goes back and no lock is recorded.
  if (::pipe2(ends, O_CLOEXEC) != 0) return {};
  // A new lock replaces the last one, so only the newest is watched.
  if (readEnd_ >= 0) ::close(readEnd_);
  readEnd_ = ends[0];
  // The descriptor object keeps a copy of its own; ours goes, so the caller's is the last.
  QDBusUnixFileDescriptor lock(ends[1]);
  ::close(ends[1]);
  return lock;
}

bool FakeLogin1::LockHeld() const {
  if (readEnd_ < 0) return false;
  // A zero time-out makes the poll a check, not a wait; a result of 0 means nothing is readable,
  // so a write end is still open.
  pollfd watch{readEnd_, POLLIN, 0};
  // Readable with nothing written means every write end is closed.
  return ::poll(&watch, 1, 0) == 0;
}

FakeDesktop::FakeDesktop()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QString("fake-desktop-%1").arg(++connectionCount))) {}

FakeDesktop::~FakeDesktop() {
  for (const QString& name : names_) bus_.unregisterService(name);
  const QString name = bus_.name();
  // bus_ lets go of the connection before it is disconnected by name.
  bus_ = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(name);
}

bool FakeDesktop::Serve(const QString& name, const QString& path, QObject* object) {
  // The object goes up before the name, and a name is recorded only when both succeed, so the
  // destructor unregisters only names actually taken.
  if (!bus_.registerObject(path, object, QDBusConnection::ExportAllSlots)) return false;
  if (!bus_.registerService(name)) return false;
  names_ << name;
  return true;
}

bool FakeDesktop::ServeNotifications() {
  return Serve("org.freedesktop.Notifications", "/org/freedesktop/Notifications", &notifications);
}

bool FakeDesktop::ServeScreenSaver() {
  return Serve("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", &screenSaver);
}

bool FakeDesktop::ServeLogin1() {
  return Serve("org.freedesktop.login1", "/org/freedesktop/login1", &login1);
}

QDBusMessage CallAndWait(const QDBusConnection& bus, const QDBusMessage& call) {
  // The call is asynchronous with a 10 s time-out and is waited on by spinning the event loop, so
  // a fake served by this thread can answer.
  QDBusPendingCall pending = bus.asyncCall(call, 10000);
  WaitUntil([&] { return pending.isFinished(); });
  return pending.reply();
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    // Each round handles events for up to 10 ms, then sleeps 2 ms; a condition already true
    // returns at once.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

}  // namespace tunevale::test
