// The player strip in the real main window, against the window's own stand-in site.

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

#include "gui/forms/prepare_download_form.h"
#include "gui/widgets/download_list_panel.h"
#include "gui/widgets/page_browser.h"
#include "gui/widgets/player_strip.h"
#include "modal_dialogs.h"
#include "page_probe.h"
#include "window_rig.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;
using test::EvaluateInPage;
using test::PumpUntil;
using test::WaitForPage;

// Shows the window and checks the strip's place, then starts a search and clicks the first play
// link. The Down arrow sent to the browser then moves playback to entry 1.
TEST(WindowPlayerTest, APlayLinkPlaysInTheStripOfPnPlayerAndTheArrowsStepOn) {
  test::WindowRig rig;
  rig.Form().show();
  auto& pnPlayer = rig.Find<QWidget>("pnPlayer");
  auto* strip = pnPlayer.findChild<PlayerStrip*>("Player");
  ASSERT_NE(strip, nullptr);
  // The strip becomes visible only after the window's layout runs, so events are pumped for up to
  // 5 seconds.
  ASSERT_TRUE(PumpUntil([&] { return strip->isVisible(); }, 5s));
  EXPECT_EQ(strip->pos(), QPoint(8, 0));
  EXPECT_EQ(strip->height(), 70);
  // Besides the 8-pixel left inset and the 70-pixel height, the strip's right edge must stay
  // inside pnPlayer.
  EXPECT_LE(strip->geometry().right(), pnPlayer.width());

  auto& wbMain = rig.Find<PageBrowser>("wbMain");
  ASSERT_TRUE(WaitForPage(wbMain, "document.querySelector('h1')"));
  rig.Form().Controller().StartSearch("love", 1);
  ASSERT_TRUE(WaitForPage(wbMain, "document.querySelector('a.play')"));
  EvaluateInPage(wbMain, "document.querySelector('a.play').click()");
  // A position past 1 second shows the audio is really advancing, not only started.
  ASSERT_TRUE(PumpUntil([&] { return strip->Player().Position() > 1.0; }, 20s));
  EXPECT_EQ(strip->StateText().left(7), "Playing");
  EXPECT_EQ(rig.Form().Controller().PlayIndex(), 0);

  QWidget* keys = wbMain.focusProxy();
  ASSERT_NE(keys, nullptr);
  QTest::keyRelease(keys, Qt::Key_Down);
  // The index is checked right after the key release without pumping, so the release changes it at
  // once.
  EXPECT_EQ(rig.Form().Controller().PlayIndex(), 1);
  ASSERT_TRUE(PumpUntil([&] { return strip->Player().Position() > 0.3; }, 20s));
  // A position past 0.3 means the new entry is actually playing before its id is checked.
  EXPECT_EQ(rig.Form().Controller().CurrentUrlInfo().PId, 1);
}

TEST(WindowPlayerTest, TheQueuedAndPlayingMarksFollowTheDownloadListAndThePlayer) {
  test::WindowRig rig;
  rig.Form().show();
  auto& wbMain = rig.Find<PageBrowser>("wbMain");
  ASSERT_TRUE(WaitForPage(wbMain, "document.querySelector('h1')"));
  MainFormController& controller = rig.Form().Controller();
  controller.StartSearch("love", 1);
  ASSERT_TRUE(WaitForPage(wbMain, "document.querySelectorAll('li.entry').length >= 3"));
  // The rows are addressed by their data-song attribute, so the same selectors still find them
  // after the page is loaded again.
  const QStringList songs =
      EvaluateInPage(wbMain,
                     "Array.from(document.querySelectorAll('li.entry')).slice(0, 3)"
                     ".map(function (row) { return row.getAttribute('data-song'); })")
          ->toStringList();
  ASSERT_EQ(songs.size(), 3);
  const auto row = [](const QString& song) {
    return "document.querySelector('li.entry[data-song=\"" + song + "\"]')";
  };
  const auto marked = [&](const QString& song, const QString& mark) {
    return EvaluateInPage(wbMain, row(song) + ".classList.contains('" + mark + "')")->toBool();
  };
  // WhenModal sets up how the prepare-download dialog is answered before the navigation opens it:
  // the folder is put under the program folder, then Download is clicked. The ASSERT inside
  // returns only from this lambda.
  const auto download = [&](const QString& song) {
    const std::string link =
        EvaluateInPage(wbMain, row(song) + ".querySelector('a.download').getAttribute('href')")
            ->toString()
            .toStdString();
    test::WhenModal<TfrmPrepareDownload>([&](TfrmPrepareDownload& dialog) {
      dialog.cbSaveto->setEditText(QString::fromStdString(rig.ProgramDir() + "music"));
      dialog.btnDownload->click();
    });
    ASSERT_TRUE(controller.wbMainBeforeNavigate2(link));
  };
  const TDownloadList& list = rig.Engine().md().DownloadList();

  // A task that fails takes its mark with it.
  ASSERT_TRUE(rig.Site().SetFault("redirect", "empty"));
  download(songs[0]);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_TRUE(marked(songs[0], "queued"));
  ASSERT_TRUE(PumpUntil([&] { return list.Items(0)->State() == KFailed; }));
  EXPECT_TRUE(WaitForPage(wbMain, "!" + row(songs[0]) + ".classList.contains('queued')"));

  // A song still in the list is marked on a page shown later too, until its task is removed.
  ASSERT_TRUE(rig.Site().SetFault("redirect", "none"));
  // The slow stream keeps the second task downloading through the page reload and up to its
  // removal.
  ASSERT_TRUE(rig.Site().SetFault(songs[1].toStdString(), "slow"));
  download(songs[1]);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_TRUE(marked(songs[1], "queued"));
  // The flag exists only on the old page, so its absence shows that the wait below looks at the
  // new page.
  EvaluateInPage(wbMain, "window.previousPage = true");
  controller.StartSearch("love", 1);
  ASSERT_TRUE(WaitForPage(wbMain, "!window.previousPage && document.readyState == 'complete' && " +
                                      row(songs[1]) + ".classList.contains('queued')"));
  EXPECT_FALSE(marked(songs[0], "queued"));
  rig.Messages().answer = {kResultYes, false};  // a task still downloading asks first
  // Index 1 is the second task, because the failed first task still holds index 0; the count drops
  // from 2 to 1.
  rig.Form().findChild<DownloadListPanel*>()->TaskActions().actRemoveTask({1});
  ASSERT_EQ(list.Count(), 1);
  EXPECT_TRUE(WaitForPage(wbMain, "!" + row(songs[1]) + ".classList.contains('queued')"));

  // The previewed entry is marked until the player stops.
  ASSERT_TRUE(rig.Site().SetFault(songs[1].toStdString(), "none"));
  EvaluateInPage(wbMain, row(songs[2]) + ".querySelector('a.play').click()");
  auto* strip = rig.Form().findChild<PlayerStrip*>("Player");
  ASSERT_TRUE(PumpUntil([&] { return strip->Player().State() == PlayerState::kPlaying; }));
  EXPECT_TRUE(marked(songs[2], "playing"));
  strip->findChild<QToolButton*>("btnStop")->click();
  EXPECT_EQ(strip->Player().State(), PlayerState::kStopped);
  // The page drops the playing mark only after the player has stopped, so the test waits for it.
  EXPECT_TRUE(WaitForPage(wbMain, "!document.querySelector('li.entry.playing')"));
}

}  // namespace
}  // namespace tunevale
