/*
 * Tests the MPRIS bridge: an MprisPlayer on the process's own session connection wraps a
 * PreviewPlayer fed by a QueueRig, and a separate named connection calls its methods and reads its
 * properties the way another process would. The fixture's OnFSCommand handler stands in for the
 * main window. A PLAY command with PLAYNOW, NEXT or PREV picks one of two songs and hands it to
 * the player through its Stop, Title and Play callback variables. Every call goes through
 * CallAndWait, which keeps the event loop running so that the service in this same process can
 * answer. On teardown the remote connection is released and then disconnected.
 */
#include "gui/desktop/mpris_player.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#include "desktop_rig.h"
#include "fake_desktop.h"
#include "player/discarding_output.h"

namespace tunevale {
namespace {

using test::CallAndWait;
using test::WaitUntil;

// The preview player on the bus, driven as media keys and playerctl drive it, from a
// connection of its own; the songs come from the stand-in site.
class MprisPlayerTest : public testing::Test {
 protected:
  MprisPlayerTest() {
    // What the main window does with the player's events, over two songs of the site.
    player_.OnFSCommand = [this](const std::string& command, const std::string& args) {
      // Any command other than PLAY is ignored, whatever its arguments.
      if (command != "PLAY") return;
      if (args == "PLAYNOW") Play(0);
      // With two songs, NEXT only acts from index 0, and PREV only from index 1. playing_ starts
      // at -1, so a NEXT before any PLAYNOW computes -1 + 1 = 0 and plays the first song.
      if (args == "NEXT" && playing_ + 1 < 2) Play(playing_ + 1);
      if (args == "PREV" && playing_ > 0) Play(playing_ - 1);
    };
  }
  ~MprisPlayerTest() override {
    // The name is read first because it is lost once remote_ is replaced by an unconnected object.
    // That replacement means the fixture no longer refers to the named connection when
    // disconnectFromBus closes it.
    const QString name = remote_.name();
    remote_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
  }

  void Play(int index) {
    // playing_ is the index that later NEXT and PREV commands step from.
    playing_ = index;
    // Stop comes before the new title and stream address, so the old stream is ended before the
    // next one is set.
    player_.SetCallbackVar("Stop,");
    player_.SetCallbackVar(std::string("Title,") + kTitles[index]);
    player_.SetCallbackVar("Play," + rig_.StreamAddress(test::kSongs[index]));
  }

  QDBusMessage Call(const char* method) {
    return CallAndWait(remote_, QDBusMessage::createMethodCall(
                                    MprisPlayer::kServiceName, "/org/mpris/MediaPlayer2",
                                    "org.mpris.MediaPlayer2.Player", method));
  }
  // Reads one property through org.freedesktop.DBus.Properties.Get. An error reply gives an
  // invalid QVariant, so Status() then reads as an empty string. The reply's one argument is a
  // QDBusVariant, which is unwrapped to reach the value.
  QVariant Property(const char* interface, const char* name) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(MprisPlayer::kServiceName, "/org/mpris/MediaPlayer2",
                                       "org.freedesktop.DBus.Properties", "Get");
    get << QString(interface) << QString(name);
    const QDBusMessage reply = CallAndWait(remote_, get);
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant();
  }
  QString Status() {
    return Property("org.mpris.MediaPlayer2.Player", "PlaybackStatus").toString();
  }
  // The map can arrive already demarshalled as a QVariantMap, or still wrapped in a QDBusArgument.
  // Both shapes are turned into a plain QVariantMap here.
  QVariantMap Metadata() {
    const QVariant value = Property("org.mpris.MediaPlayer2.Player", "Metadata");
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) return value.toMap();
    QVariantMap map;
    qvariant_cast<QDBusArgument>(value) >> map;
    return map;
  }
  QString NameOwner() {
    // Asks the bus daemon, through the remote connection, which unique connection name currently
    // owns the service name.
    return remote_.interface()->serviceOwner(MprisPlayer::kServiceName).value();
  }

  // Index i of kTitles is the title that Play(i) gives to test::kSongs[i].
  static constexpr const char* kTitles[] = {"Love Dreams (Live)", "Second Song"};
  test::QueueRig rig_;
  PreviewPlayer player_{rig_.Network(), rig_.Ui(), std::make_unique<DiscardingOutput>()};
  // A connection with a name of its own is a separate client to the bus, so its calls reach the
  // service as calls from another process would.
  QDBusConnection remote_ =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, "media-keys");
  int playing_ = -1;
};

TEST_F(MprisPlayerTest, PlayPauseAndNextDriveThePlayerAndItsStateReadsBack) {
  test::SignalRecorder changes;
  // The recorder is subscribed before the player is created, so no PropertiesChanged signal sent
  // at start is missed. The empty service name keeps signals from any sender on that path.
  ASSERT_TRUE(remote_.connect(QString(), "/org/mpris/MediaPlayer2",
                              "org.freedesktop.DBus.Properties", "PropertiesChanged", &changes,
                              SLOT(Record(QDBusMessage))));
  MprisPlayer mpris(QDBusConnection::sessionBus(), player_, nullptr);
  // Taking the name needs the event loop, so the loop runs until Serving() reports true.
  ASSERT_TRUE(WaitUntil([&] { return mpris.Serving(); }));
  EXPECT_EQ(Status(), "Stopped");
  EXPECT_EQ(Property("org.mpris.MediaPlayer2", "DesktopEntry").toString(),
            "io.github.tunevale.Tunevale");

  // Nothing loaded: play asks for the first entry.
  EXPECT_EQ(Call("PlayPause").type(), QDBusMessage::ReplyMessage);
  // The reply to PlayPause can come before the stream has started, so the test waits for the
  // player's own state.
  ASSERT_TRUE(WaitUntil([&] { return player_.State() == PlayerState::kPlaying; }));
  EXPECT_EQ(Status(), "Playing");
  EXPECT_EQ(Metadata().value("xesam:title").toString(), kTitles[0]);
  // The sound menu hears of it without asking.
  ASSERT_TRUE(WaitUntil([&] {
    // Argument 0 of PropertiesChanged is the interface name and argument 1 the map of changed
    // properties. Only a change of PlaybackStatus to Playing on the Player interface ends the
    // wait.
    for (const QDBusMessage& signal : changes.received) {
      const QVariantMap changed = qdbus_cast<QVariantMap>(signal.arguments().value(1));
      if (signal.arguments().value(0) == "org.mpris.MediaPlayer2.Player" &&
          changed.value("PlaybackStatus") == "Playing") {
        return true;
      }
    }
    return false;
  }));

  Call("Next");
  // Duration is known only once the second stream has started, and mpris:length is checked against
  // it, so the test waits for all three conditions.
  ASSERT_TRUE(WaitUntil([&] {
    return player_.Title() == kTitles[1] && player_.State() == PlayerState::kPlaying &&
           player_.Duration().has_value();
  }));
  const QVariantMap metadata = Metadata();
  EXPECT_EQ(metadata.value("xesam:title").toString(), kTitles[1]);
  // mpris:length is in microseconds. A duration of 61.5 s reads 61500000, and dividing by 1e6
  // gives back 61.5.
  EXPECT_NEAR(metadata.value("mpris:length").toLongLong() / 1e6, *player_.Duration(), 0.001);
  EXPECT_GT(metadata.value("mpris:length").toLongLong(), 0);
  EXPECT_TRUE(metadata.contains("mpris:trackid"));

  Call("PlayPause");
  ASSERT_TRUE(WaitUntil([&] { return player_.State() == PlayerState::kPaused; }));
  EXPECT_EQ(Status(), "Paused");
  // Pause while paused changes nothing; Play goes on.
  Call("Pause");
  // The status is read right after each call returns, without waiting, so Pause, Play and Stop
  // must already have taken effect by the time their replies arrive.
  EXPECT_EQ(Status(), "Paused");
  Call("Play");
  EXPECT_EQ(Status(), "Playing");
  EXPECT_GE(Property("org.mpris.MediaPlayer2.Player", "Position").toLongLong(), 0);
  Call("Stop");
  EXPECT_EQ(Status(), "Stopped");
}

TEST_F(MprisPlayerTest, ASecondInstanceDoesNotTakeTheName) {
  // The first player takes the name on the process's shared session connection, so the owner is
  // that connection's unique name.
  MprisPlayer first(QDBusConnection::sessionBus(), player_, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return first.Serving(); }));
  const QString owner = NameOwner();
  EXPECT_EQ(owner, QDBusConnection::sessionBus().baseService());
  {
    // Another process, as far as the bus can tell.
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "second-instance");
    // The second player drives the same player_, but from a connection the bus treats as another
    // client.
    MprisPlayer second(other, player_, nullptr);
    // A condition that never holds makes WaitUntil simply run the event loop for 500 ms, giving
    // the second player time to try for the name.
    WaitUntil([] { return false; }, 500);
    EXPECT_FALSE(second.Serving());
    EXPECT_EQ(NameOwner(), owner);
  }
  // Closing the second client's connection must neither hand the name over nor drop it.
  QDBusConnection::disconnectFromBus("second-instance");
  EXPECT_EQ(NameOwner(), owner);
}

}  // namespace
}  // namespace tunevale
