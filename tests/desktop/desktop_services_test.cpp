/*
 * Checks the program's desktop services against a real queue and site. It covers notifications for
 * saved and failed songs and for a queue's end, the tray's progress hint, sleep inhibition, and
 * what the settings turn off. Each test serves only the fake D-Bus services it needs, attaches the
 * services, adds songs, runs the queue and then reads what the fakes recorded. Settle waits out
 * the gathering of ends before notifications are counted, since tasks that end together are told
 * once. Tests without a served notification service see the text go to the tray instead.
 */
#include "gui/desktop/desktop_services.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <map>

#include "config/key_access.h"
#include "desktop_rig.h"
#include "fake_desktop.h"
#include "gui/desktop/app_id.h"
#include "gui/desktop/desktop_settings.h"
#include "player/discarding_output.h"

namespace tunevale {
namespace {

using test::FakeDesktop;
using test::NotifyCall;
using test::WaitUntil;

// The services look up their texts here by key. Expectations below compare exact results: for
// example, "%1 made, %2 failed" with 2 and 1 gives "2 made, 1 failed".
const std::map<std::string, std::string, std::less<>> kTexts{
    {"MSG_NOTIFY_SAVED", "Saved in %1"},
    {"MSG_NOTIFY_FAILED", "%1 could not be saved"},
    {"MSG_NOTIFY_QUEUE_ENDED", "Downloads ended"},
    {"MSG_NOTIFY_QUEUE_COUNTS", "%1 made, %2 failed"},
    {"MSG_NOTIFY_OPEN_FOLDER", "Open folder"},
    {"MSG_TRAY_PROGRESS", "%1 of %2 songs, %3%"},
    {"MSG_INHIBIT_REASON", "Songs are being downloaded"},
    {"MSG_QUEUE_RATE", ", %1, about %2 left"},
};

// A key not in the table comes back as itself, so a text looked up under an unknown key shows in a
// failed expectation as the bare key.
std::string Text(std::string_view key) {
  const auto found = kTexts.find(key);
  return found == kTexts.end() ? std::string(key) : found->second;
}

// The program's desktop services over a real queue, with the desktop's services faked on
// the private session bus; the "system bus" is that bus too, so that logind can be faked.
class DesktopServicesTest : public testing::Test {
 protected:
  // Both the session and the "system" connection are the private session bus. Tray balloons are
  // recorded as "title / text", and folder openings as the folder.
  std::unique_ptr<DesktopServices> Attach() {
    auto services = std::make_unique<DesktopServices>(rig_.Queue(), rig_.Settings(), player_, Text,
                                                      nullptr, QDBusConnection::sessionBus(),
                                                      QDBusConnection::sessionBus());
    QObject::connect(&services->Notifications(), &DesktopNotifications::fallbackRequested,
                     [this](const QString& title, const QString& text) {
                       balloons_.push_back(title + " / " + text);
                     });
    QObject::connect(&services->Notifications(), &DesktopNotifications::openFolderRequested,
                     [this](const QString& folder) { opened_.push_back(folder); });
    return services;
  }

  // Starts the queue and waits up to a minute for every task to be finished or failed.
  bool RunQueue() {
    rig_.Queue().Schedule();
    return WaitUntil([this] { return AllEnded(); }, 60000);
  }
  // A task in any other state, converting or paused included, keeps the run counted as going; an
  // empty list counts as ended.
  bool AllEnded() const {
    const TDownloadList& list = rig_.Queue().DownloadList();
    for (int i = 0; i < list.Count(); ++i) {
      const EDownloadState state = list.Items(i)->State();
      if (state != KFinished && state != KFailed) return false;
    }
    return true;
  }
  // Ends are gathered for a moment before they are told.
  void Settle() {
    // The condition never holds, so this only runs the event loop for the gathering time plus half
    // a second.
    WaitUntil([] { return false; }, QueueNotifier::kGatherMs + 500);
  }

  const std::vector<NotifyCall>& Calls() const { return fake_.notifications.calls; }

  test::QueueRig rig_;
  // The player is built from the rig's network thread and dispatcher, so rig_ must be declared
  // before it.
  PreviewPlayer player_{rig_.Network(), rig_.Ui(), std::make_unique<DiscardingOutput>()};
  FakeDesktop fake_;
  std::vector<QString> balloons_;
  std::vector<QString> opened_;
};

TEST_F(DesktopServicesTest, ASavedSongIsToldWithItsFolderAndOffersToOpenIt) {
  ASSERT_TRUE(fake_.ServeNotifications());
  const auto services = Attach();
  ASSERT_TRUE(rig_.AddSong("Love Dreams", rig_.StreamAddress(test::kSongs[0])));
  ASSERT_TRUE(RunQueue());
  Settle();

  ASSERT_EQ(Calls().size(), 1u);
  const NotifyCall& call = Calls().front();
  // The music folder ends in a slash; the notification names the folder without it.
  const QString folder = QString::fromStdString(rig_.MusicFolder()).chopped(1);
  EXPECT_EQ(call.summary, "Love Dreams");
  EXPECT_EQ(call.body, "Saved in " + folder);
  EXPECT_EQ(call.appIcon, kAppId);
  EXPECT_EQ(call.hints.value("desktop-entry").toString(), kAppId);
  EXPECT_EQ(call.actions, QStringList({"open-folder", "Open folder"}));
  EXPECT_TRUE(balloons_.empty());

  // An id that is not the shown notification's must open nothing, so the check below sees exactly
  // one folder.
  fake_.ClickAction(call.id + 7, "open-folder");  // someone else's notification
  fake_.ClickAction(call.id, "open-folder");
  ASSERT_TRUE(WaitUntil([this] { return !opened_.empty(); }));
  EXPECT_EQ(opened_, std::vector<QString>{folder});
}

TEST_F(DesktopServicesTest, AFailedTaskIsToldWithItsReason) {
  ASSERT_TRUE(fake_.ServeNotifications());
  const auto services = Attach();
  // An address the site does not know fails the task, and its reason becomes the body.
  ASSERT_TRUE(rig_.AddSong("Broken Song", rig_.MissingAddress()));
  ASSERT_TRUE(RunQueue());
  Settle();

  ASSERT_EQ(Calls().size(), 1u);
  const TDownloadItem& task = *rig_.Queue().DownloadList().Items(0);
  ASSERT_EQ(task.State(), KFailed);
  EXPECT_EQ(Calls().front().summary, "Broken Song could not be saved");
  EXPECT_EQ(Calls().front().body, QString::fromStdString(task.FailReason));
  EXPECT_FALSE(Calls().front().body.isEmpty());
  // A failure offers no folder to open.
  EXPECT_TRUE(Calls().front().actions.isEmpty());
}

TEST_F(DesktopServicesTest, AWholeQueueEndsWithOneSummaryInsteadOfAFlood) {
  ASSERT_TRUE(fake_.ServeNotifications());
  const auto services = Attach();
  std::vector<QString> progress;
  QObject::connect(services.get(), &DesktopServices::progressChanged,
                   [&](const QString& text) { progress.push_back(text); });
  ASSERT_TRUE(rig_.AddSong("One", rig_.StreamAddress(test::kSongs[0])));
  ASSERT_TRUE(rig_.AddSong("Two", rig_.StreamAddress(test::kSongs[1])));
  // Two songs are saved and one fails, so the summary counts 2 and 1.
  ASSERT_TRUE(rig_.AddSong("Three", rig_.MissingAddress()));
  ASSERT_TRUE(RunQueue());
  Settle();

  ASSERT_FALSE(Calls().empty());
  EXPECT_EQ(Calls().back().summary, "Downloads ended");
  EXPECT_EQ(Calls().back().body, "2 made, 1 failed");
  const auto summaries = std::count_if(Calls().begin(), Calls().end(), [](const NotifyCall& c) {
    return c.summary == "Downloads ended";
  });
  EXPECT_EQ(summaries, 1);
  // Tasks that end together are one notification, so there are fewer than one per task.
  EXPECT_LT(Calls().size(), 3u);

  // The tray's hint followed the run from its first task on and went back to the plain name
  // at its end.
  ASSERT_GE(progress.size(), 2u);
  // The first hint counts only one song because it came when the first was added, before the
  // others joined.
  EXPECT_EQ(progress.front(), "0 of 1 songs, 0%");
  // An empty hint puts back the tray's plain name once the run is over.
  EXPECT_EQ(progress.back(), "");
}

// The hint counts over all the run's tasks, so it follows a few times a second, not at every
// report of every transfer; it never goes back.
TEST_F(DesktopServicesTest, TheTrayHintFollowsALongRunAFewTimesASecond) {
  const auto services = Attach();
  std::vector<QString> progress;
  QObject::connect(services.get(), &DesktopServices::progressChanged,
                   [&](const QString& text) { progress.push_back(text); });
  // The second song is made slow, so the run lasts long enough for many hints and transfer
  // reports.
  ASSERT_TRUE(rig_.Site().SetFault(test::kSongs[1], "slow"));
  int transferReports = 0;
  const Subscription reports = rig_.Queue().OnProgress.Subscribe(
      [&](TDownloadList&, int, uint64_t, uint64_t) { ++transferReports; });
  ASSERT_TRUE(rig_.AddSong("One", rig_.StreamAddress(test::kSongs[0])));
  ASSERT_TRUE(rig_.AddSong("Slow", rig_.StreamAddress(test::kSongs[1])));
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(RunQueue());
  Settle();

  // If the interval were 500 ms, a 6 s run would have 12 gaps and allow at most 15 hints.
  const qint64 gaps = clock.elapsed() / DesktopServices::kProgressEveryMs;
  EXPECT_LE(static_cast<qint64>(progress.size()), gaps + 3) << transferReports;
  // More transfer reports than hints shows that the hint is not sent on every report.
  EXPECT_GT(transferReports, static_cast<int>(progress.size()));
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.back(), "");
  // The rate and time left follow once a transfer has gone on for a moment.
  const QRegularExpression form(
      "^(\\d) of (\\d) songs, (\\d+)%(, [\\d.]+ [KM]B/s, about "
      "[\\d:]+ left)?$");
  int made = 0;
  int percent = 0;
  // The last hint is the empty one, so it is left out of the form check.
  for (size_t i = 0; i + 1 < progress.size(); ++i) {
    const QRegularExpressionMatch match = form.match(progress[i]);
    ASSERT_TRUE(match.hasMatch()) << progress[i].toStdString();
    // Hints from before the second song was added count one song and are skipped; among the rest,
    // neither the made count nor the percent may fall.
    if (match.captured(2) != "2") continue;
    EXPECT_GE(match.captured(1).toInt(), made) << progress[i].toStdString();
    EXPECT_GE(match.captured(3).toInt(), percent) << progress[i].toStdString();
    made = match.captured(1).toInt();
    percent = match.captured(3).toInt();
  }
  // The last numbered hint comes while the slow song is still going, with one song made and more
  // than half the bytes in.
  EXPECT_EQ(made, 1);
  EXPECT_GT(percent, 50);
}

TEST_F(DesktopServicesTest, TheSettingTurnsNotificationsOff) {
  ASSERT_TRUE(fake_.ServeNotifications());
  // Written before Attach, so the services start with notifications off.
  ASSERT_TRUE(Write(rig_.Settings(), key::DesktopNotifications, false));
  const auto services = Attach();
  ASSERT_TRUE(rig_.AddSong("Quiet", rig_.StreamAddress(test::kSongs[0])));
  ASSERT_TRUE(RunQueue());
  Settle();
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(balloons_.empty());
}

TEST_F(DesktopServicesTest, WithoutANotificationServiceTheTextGoesToTheTray) {
  const auto services = Attach();
  ASSERT_TRUE(rig_.AddSong("Love Dreams", rig_.StreamAddress(test::kSongs[0])));
  ASSERT_TRUE(RunQueue());
  ASSERT_TRUE(WaitUntil([this] { return !balloons_.empty(); }));
  EXPECT_EQ(balloons_, std::vector<QString>{"Love Dreams / Saved in " +
                                            QString::fromStdString(rig_.MusicFolder()).chopped(1)});
}

TEST_F(DesktopServicesTest, ASlowServiceNeverHoldsUpTheCaller) {
  ASSERT_TRUE(fake_.ServeNotifications());
  // The reply comes two seconds after the services' own bus time-out, so only an asynchronous call
  // returns in time.
  fake_.notifications.delayMs = kBusCallTimeoutMs + 2000;
  const auto services = Attach();
  QElapsedTimer clock;
  clock.start();
  services->Notifications().Show("Summary", "Body");
  // Returning within half a second shows that Show did not wait on the reply.
  EXPECT_LT(clock.elapsed(), 500);
  // It gives up after its time-out and uses the tray instead.
  ASSERT_TRUE(WaitUntil([this] { return !balloons_.empty(); }, kBusCallTimeoutMs + 1500));
  EXPECT_EQ(balloons_, std::vector<QString>{"Summary / Body"});
}

// A paused task waits for the user: it neither keeps the run going nor the machine awake.
TEST_F(DesktopServicesTest, APausedTaskEndsTheRunAndAResumeBeginsAnother) {
  const auto services = Attach();
  std::vector<QString> progress;
  QObject::connect(services.get(), &DesktopServices::progressChanged,
                   [&](const QString& text) { progress.push_back(text); });
  auto shown = [&](const QString& text) {
    return WaitUntil([&] { return !progress.empty() && progress.back() == text; });
  };
  // With no task allowed to run, the song stays waiting and the run consists of it alone.
  rig_.Queue().SetMaxTasks(0);
  ASSERT_TRUE(rig_.AddSong("One", rig_.StreamAddress(test::kSongs[0])));
  EXPECT_TRUE(shown("0 of 1 songs, 0%"));
  TDownloadItem& task = *rig_.Queue().DownloadList().Items(0);
  // Pausing the only task ends the run, so the hint goes back to the plain name.
  ASSERT_TRUE(task.Pause());
  EXPECT_TRUE(shown(""));
  task.Resume();
  EXPECT_TRUE(shown("0 of 1 songs, 0%"));
}

TEST_F(DesktopServicesTest, SleepIsInhibitedWhileTheQueueRunsAndAllowedAfter) {
  ASSERT_TRUE(fake_.ServeLogin1());
  const auto services = Attach();
  // The task stays converting until the test ends it, so the run lasts as long as needed.
  const Subscription converting = rig_.Queue().OnFinishedEvent.Subscribe(
      [](TDownloadList&, int, const std::string&, const std::string&, uint64_t) {});
  ASSERT_TRUE(rig_.AddSong("Long One", rig_.StreamAddress(test::kSongs[0])));
  rig_.Queue().Schedule();
  TDownloadItem& task = *rig_.Queue().DownloadList().Items(0);
  // Converting comes after the download, so the inhibitor is checked while the transfer is done
  // but the run is still going.
  ASSERT_TRUE(WaitUntil([&] { return task.State() == KConverting; }));
  // The lock must be held on both sides: the fake's pipe still has an open write end, and the
  // services report holding it.
  ASSERT_TRUE(WaitUntil([&] { return fake_.login1.LockHeld() && services->Inhibitor().Held(); }));
  // Only sleep is asked to be inhibited.
  EXPECT_EQ(fake_.login1.whats, QStringList{"sleep"});

  // Ending the conversion ends the run. The services must then close their descriptor, which the
  // fake sees as no open write end.
  task.EndConversion(Status::Ok());
  EXPECT_TRUE(WaitUntil([&] { return !fake_.login1.LockHeld(); }));
  EXPECT_FALSE(services->Inhibitor().Held());
}

TEST_F(DesktopServicesTest, WithoutLogindTheScreenSaverInhibitsAndTheSameCookieIsGivenBack) {
  // With only the screen saver served, inhibition goes there.
  ASSERT_TRUE(fake_.ServeScreenSaver());
  const auto services = Attach();
  ASSERT_TRUE(rig_.AddSong("Long One", rig_.StreamAddress(test::kSongs[0])));
  ASSERT_TRUE(RunQueue());
  ASSERT_TRUE(WaitUntil([&] { return !fake_.screenSaver.released.empty(); }));
  EXPECT_EQ(fake_.screenSaver.inhibited.size(), 1u);
  // The one cookie given out, 100, is the one released.
  EXPECT_EQ(fake_.screenSaver.released, fake_.screenSaver.inhibited);
}

TEST_F(DesktopServicesTest, TheSettingTurnsTheInhibitorOff) {
  ASSERT_TRUE(fake_.ServeLogin1());
  ASSERT_TRUE(fake_.ServeScreenSaver());
  // Written before Attach with both fakes served, so neither fake may see a request.
  ASSERT_TRUE(Write(rig_.Settings(), key::PreventSleep, false));
  const auto services = Attach();
  ASSERT_TRUE(rig_.AddSong("Long One", rig_.StreamAddress(test::kSongs[0])));
  ASSERT_TRUE(RunQueue());
  Settle();
  EXPECT_TRUE(fake_.login1.whats.isEmpty());
  EXPECT_TRUE(fake_.screenSaver.inhibited.empty());
}

}  // namespace
}  // namespace tunevale
