#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace tunevale::test {

// The desktop's services as small fakes on the test's private session bus, each on a
// connection of its own (as another process would be), recording what they are asked.
struct NotifyCall {
  QString appName;
  QString appIcon;
  QString summary;
  QString body;
  QStringList actions;
  QVariantMap hints;
  uint id;
};

class FakeNotifications : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  std::vector<NotifyCall> calls;
  // Answers come this late; beyond the caller's time-out they come too late.
  int delayMs = 0;

 public slots:
  QStringList GetCapabilities() { return {"actions", "body"}; }
  uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
              const QString& summary, const QString& body, const QStringList& actions,
              const QVariantMap& hints, int expireTimeout);
};

class FakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  std::vector<uint> inhibited;
  std::vector<uint> released;

 public slots:
  uint Inhibit(const QString& appName, const QString& reason);
  void UnInhibit(uint cookie) { released.push_back(cookie); }
};

// Hands out the write end of a pipe as the lock, as logind does; the lock is held as long as
// any copy of that end is open, which the read end shows.
class FakeLogin1 : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

 public:
  ~FakeLogin1() override;
  QStringList whats;
  // Whether the lock handed out last is still held by someone.
  bool LockHeld() const;

 public slots:
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                  const QString& mode);

 private:
  int readEnd_ = -1;
};

// Keeps the signals a connection was told to watch.
class SignalRecorder : public QObject {
  Q_OBJECT

 public:
  std::vector<QDBusMessage> received;

 public slots:
  void Record(const QDBusMessage& signal) { received.push_back(signal); }
};

// Owns the services' names on a connection of its own.
class FakeDesktop {
 public:
  FakeDesktop();
  ~FakeDesktop();
  bool ServeNotifications();
  bool ServeScreenSaver();
  bool ServeLogin1();
  QDBusConnection& Bus() { return bus_; }
  // Sends ActionInvoked, as the server does when the user clicks an action.
  void ClickAction(uint id, const QString& action);

  FakeNotifications notifications;
  FakeScreenSaver screenSaver;
  FakeLogin1 login1;

 private:
  bool Serve(const QString& name, const QString& path, QObject* object);
  QDBusConnection bus_;
  QStringList names_;
};

// A bus call from the test, waited for with the event loop running, so that the services
// of this process can answer it.
QDBusMessage CallAndWait(const QDBusConnection& bus, const QDBusMessage& call);
// Runs the event loop until done or the time is up.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000);

}  // namespace tunevale::test
