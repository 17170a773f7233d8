#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

#include "gui/desktop/bus_call.h"
#include "player/preview_player.h"

class QTimer;

namespace tunevale {

// The preview player on the session bus as org.mpris.MediaPlayer2.tunevale, so that media
// keys, the desktop's sound menu and playerctl drive it. Only the instance that gets the
// name serves it; the name is asked for without waiting.
class MprisPlayer final : public QObject {
  Q_OBJECT

 public:
  static constexpr char kServiceName[] = "org.mpris.MediaPlayer2.tunevale";

  MprisPlayer(const QDBusConnection& bus, PreviewPlayer& player, QObject* parent);
  ~MprisPlayer() override;

  // The name is ours.
  bool Serving() const { return serving_; }

  PreviewPlayer& Player() { return player_; }
  QString PlaybackStatus() const;
  QVariantMap Metadata() const;
  QDBusObjectPath TrackId() const;

 signals:
  // The window is to be shown ("Raise").
  void raiseRequested();

 private:
  // The player tells one listener of its changes, and that is the strip; so the changes the
  // bus must hear of are looked for here.
  void Poll();
  void Unregister();

  QDBusConnection bus_;
  PreviewPlayer& player_;
  bool registered_ = false;
  bool serving_ = false;
  QTimer* poll_;
  QString status_;
  QString title_;
  qlonglong length_ = 0;
  int track_ = 0;
  FaultLog faults_{kServiceName};
};

// org.mpris.MediaPlayer2
class MprisRootAdaptor final : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ CanQuit)
  Q_PROPERTY(bool CanRaise READ CanRaise)
  Q_PROPERTY(bool HasTrackList READ HasTrackList)
  Q_PROPERTY(QString Identity READ Identity)
  Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

 public:
  explicit MprisRootAdaptor(MprisPlayer& owner);
  bool CanQuit() const { return false; }
  bool CanRaise() const { return true; }
  bool HasTrackList() const { return false; }
  QString Identity() const { return QStringLiteral("Tunevale"); }
  QString DesktopEntry() const;
  QStringList SupportedUriSchemes() const { return {}; }
  QStringList SupportedMimeTypes() const { return {}; }

 public slots:
  void Raise();
  void Quit() {}

 private:
  MprisPlayer& owner_;
};

// org.mpris.MediaPlayer2.Player
class MprisPlayerAdaptor final : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
  Q_PROPERTY(QVariantMap Metadata READ Metadata)
  Q_PROPERTY(qlonglong Position READ Position)
  Q_PROPERTY(double Rate READ Rate)
  Q_PROPERTY(double MinimumRate READ Rate)
  Q_PROPERTY(double MaximumRate READ Rate)
  Q_PROPERTY(double Volume READ Volume)
  Q_PROPERTY(bool CanGoNext READ CanControl)
  Q_PROPERTY(bool CanGoPrevious READ CanControl)
  Q_PROPERTY(bool CanPlay READ CanControl)
  Q_PROPERTY(bool CanPause READ CanControl)
  Q_PROPERTY(bool CanSeek READ CanSeek)
  Q_PROPERTY(bool CanControl READ CanControl)

 public:
  explicit MprisPlayerAdaptor(MprisPlayer& owner);
  QString PlaybackStatus() const { return owner_.PlaybackStatus(); }
  QVariantMap Metadata() const { return owner_.Metadata(); }
  // Microseconds, as every time on this interface.
  qlonglong Position() const;
  double Rate() const { return 1.0; }
  double Volume() const { return owner_.Player().Volume(); }
  bool CanControl() const { return true; }
  bool CanSeek() const;

 public slots:
  void PlayPause();
  void Play();
  void Pause();
  void Stop();
  void Next();
  void Previous();
  void Seek(qlonglong offset);
  void SetPosition(const QDBusObjectPath& track, qlonglong position);
  void OpenUri(const QString&) {}

 signals:
  void Seeked(qlonglong position);

 private:
  void SeekTo(double seconds);

  MprisPlayer& owner_;
};

}  // namespace tunevale
