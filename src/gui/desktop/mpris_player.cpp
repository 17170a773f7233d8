/*
 * Puts the preview player on the session bus under the MPRIS interfaces. The constructor attaches
 * a root adaptor and a player adaptor, registers the object, then asks for the bus name without
 * queueing. Polling starts only once the name is owned. Each poll compares title, length and
 * status with the last values seen and sends one PropertiesChanged signal holding only what
 * differs. Calls from the bus reach the preview player through the adaptors, which convert between
 * the player's seconds and the bus's microseconds.
 */
#include "gui/desktop/mpris_player.h"

#include <QDBusMessage>
#include <QTimer>

#include <algorithm>

#include "gui/desktop/app_id.h"
#include "gui/i18n/qt_text.h"

namespace tunevale {

namespace {

constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";
constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
constexpr int kPollMs = 250;
// RequestName's flag and answers.
constexpr uint kDoNotQueue = 4;
constexpr uint kPrimaryOwner = 1;
constexpr uint kAlreadyOwner = 4;

// Truncates toward zero: 2.5 s gives 2500000.
qlonglong Microseconds(double seconds) { return static_cast<qlonglong>(seconds * 1e6); }

QDBusMessage BusCall(const char* method) {
  return QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                        "org.freedesktop.DBus", method);
}

}  // namespace

MprisPlayer::MprisPlayer(const QDBusConnection& bus, PreviewPlayer& player, QObject* parent)
    : QObject(parent), bus_(bus), player_(player), poll_(new QTimer(this)) {
  // The adaptors are made children of this object, which registerObject with ExportAdaptors then
  // puts on the bus.
  new MprisRootAdaptor(*this);
  new MprisPlayerAdaptor(*this);
  // Taking the status now keeps the first poll from announcing a status the bus already reads.
  status_ = PlaybackStatus();
  connect(poll_, &QTimer::timeout, this, &MprisPlayer::Poll);
  // Without a bus the object stays unregistered and the poll timer never starts.
  if (!bus_.isConnected()) return;
  registered_ = bus_.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors);
  if (!registered_) return;
  QDBusMessage request = BusCall("RequestName");
  request << QString::fromLatin1(kServiceName) << kDoNotQueue;
  CallAsync(
      bus_, request, this,
      [this](const QDBusMessage& reply) {
        const uint answer = reply.arguments().value(0).toUInt();
        // Polling begins only once the name is owned, so an instance without the name never
        // signals.
        if (answer == kPrimaryOwner || answer == kAlreadyOwner) {
          serving_ = true;
          poll_->start(kPollMs);
        } else {
          // Another instance serves the name: this one stays off the bus.
          Unregister();
          faults_.Tell(QStringLiteral("the name belongs to another instance"));
        }
      },
      [this](const QString& error) {
        Unregister();
        faults_.Tell(error);
      });
}

MprisPlayer::~MprisPlayer() {
  Unregister();
  // The name is released only when this instance holds it, and send does not wait for an answer.
  if (serving_) bus_.send(BusCall("ReleaseName") << QString::fromLatin1(kServiceName));
}

void MprisPlayer::Unregister() {
  if (registered_) bus_.unregisterObject(kObjectPath);
  registered_ = false;
}

QString MprisPlayer::PlaybackStatus() const {
  switch (player_.State()) {
    case PlayerState::kWaiting:
    case PlayerState::kPlaying: return QStringLiteral("Playing");
    case PlayerState::kPaused: return QStringLiteral("Paused");
    default: return QStringLiteral("Stopped");
  }
}

QDBusObjectPath MprisPlayer::TrackId() const {
  // track_ is 0 until a title change is seen. Each new title bumps it, so the id changes with the
  // song.
  if (track_ == 0) return QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack");
  return QDBusObjectPath(QStringLiteral("/io/github/tunevale/Tunevale/Track/%1").arg(track_));
}

QVariantMap MprisPlayer::Metadata() const {
  QVariantMap metadata{{"mpris:trackid", QVariant::fromValue(TrackId())}};
  if (player_.Title().empty()) return metadata;
  metadata.insert("xesam:title", ToQString(player_.Title()));
  if (const std::optional<double> length = player_.Duration()) {
    metadata.insert("mpris:length", Microseconds(*length));
  }
  return metadata;
}

void MprisPlayer::Poll() {
  QVariantMap changed;
  const QString title = ToQString(player_.Title());
  const std::optional<double> duration = player_.Duration();
  const qlonglong length = duration ? Microseconds(*duration) : 0;
  // A new title counts as a new track and carries its metadata. A changed length alone resends the
  // metadata under the same track id.
  if (title != title_) {
    title_ = title;
    ++track_;
    changed.insert("Metadata", Metadata());
  } else if (length != length_) {
    changed.insert("Metadata", Metadata());
  }
  length_ = length;
  if (const QString status = PlaybackStatus(); status != status_) {
    status_ = status;
    changed.insert("PlaybackStatus", status);
  }
  if (changed.isEmpty()) return;
  QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, "org.freedesktop.DBus.Properties",
                                                   "PropertiesChanged");
  // The empty list names no invalidated properties, since every changed value travels in the map.
  signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
  bus_.send(signal);
}

MprisRootAdaptor::MprisRootAdaptor(MprisPlayer& owner)
    : QDBusAbstractAdaptor(&owner), owner_(owner) {}

QString MprisRootAdaptor::DesktopEntry() const { return QString::fromLatin1(kAppId); }

void MprisRootAdaptor::Raise() { emit owner_.raiseRequested(); }

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisPlayer& owner)
    : QDBusAbstractAdaptor(&owner), owner_(owner) {}

qlonglong MprisPlayerAdaptor::Position() const { return Microseconds(owner_.Player().Position()); }

bool MprisPlayerAdaptor::CanSeek() const { return owner_.Player().SeekableSeconds() > 0; }

void MprisPlayerAdaptor::PlayPause() { owner_.Player().PlayPause(); }

void MprisPlayerAdaptor::Play() {
  const PlayerState state = owner_.Player().State();
  // Waiting counts as playing here, so Play does not toggle a preview that is still starting.
  if (state != PlayerState::kPlaying && state != PlayerState::kWaiting) {
    owner_.Player().PlayPause();
  }
}

void MprisPlayerAdaptor::Pause() {
  if (owner_.Player().State() == PlayerState::kPlaying) owner_.Player().PlayPause();
}

void MprisPlayerAdaptor::Stop() { owner_.Player().Stop(); }
void MprisPlayerAdaptor::Next() { owner_.Player().Next(); }
void MprisPlayerAdaptor::Previous() { owner_.Player().Previous(); }

void MprisPlayerAdaptor::Seek(qlonglong offset) {
  // The offset is in microseconds. From 10 s, an offset of -15000000 aims at -5 s, which SeekTo
  // clamps to 0.
  SeekTo(owner_.Player().Position() + offset / 1e6);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& track, qlonglong position) {
  // A position meant for an earlier track id is ignored, so a late request cannot seek the next
  // song.
  if (track == owner_.TrackId()) SeekTo(position / 1e6);
}

void MprisPlayerAdaptor::SeekTo(double seconds) {
  owner_.Player().Seek(std::max(0.0, seconds));
  emit Seeked(Position());
}

}  // namespace tunevale
