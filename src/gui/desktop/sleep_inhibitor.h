#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

#include <optional>

#include "gui/desktop/bus_call.h"

namespace tunevale {

// Keeps the machine from suspending while held: a "sleep" lock of org.freedesktop.login1 on
// the system bus, or, where that is not offered, org.freedesktop.ScreenSaver's inhibition on
// the session bus. Released on Release and at destruction.
class SleepInhibitor final : public QObject {
  Q_OBJECT

 public:
  SleepInhibitor(const QDBusConnection& systemBus, const QDBusConnection& sessionBus,
                 QObject* parent);
  ~SleepInhibitor() override;

  void Hold(const QString& why);
  void Release();
  // A lock is in place (asked for and granted).
  bool Held() const { return lock_.isValid() || cookie_.has_value(); }

 private:
  void AskScreenSaver(const QString& why);
  void Granted();

  QDBusConnection systemBus_;
  QDBusConnection sessionBus_;
  bool wanted_ = false;
  // Counts each Hold, so that an answer to an earlier one that comes late is not taken.
  int request_ = 0;
  QDBusUnixFileDescriptor lock_;
  std::optional<uint> cookie_;
  FaultLog faults_{"suspend inhibitor"};
};

}  // namespace tunevale
