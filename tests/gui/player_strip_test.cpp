#include "gui/widgets/player_strip.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QToolButton>

#include "app/engine_wnd.h"
#include "app/site_constants.h"
#include "forms/main_form_controller.h"
#include "gui/app/qt_dispatcher.h"
#include "player/discarding_output.h"
#include "support/recording_main_form_views.h"
#include "support/recording_message_box_view.h"
#include "support/site_process.h"
#include "support/temp_dir.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;

// The first entry of the search for "love".
constexpr const char* kFirstSong = "_ySU5J-QNcl";

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// The strip, driven by the real controller after a real search for "love" on a stand-in site
// whose songs last 20 seconds. On that site's first result page, result entry 2 (entry number
// 5) repeats suggestion 1, so the page leaves it out.
class PlayerStripTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { site_ = new test::SiteProcess({"--stream-seconds", "20"}); }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }

  PlayerStripTest() {
    EXPECT_TRUE(LoadSiteConstants(settings_, site_->Base()));
    engine_.SetMainWindow([] { return std::string("Tunevale"); });
    QObject::connect(&strip_, &PlayerStrip::commandRequested,
                     [this](const std::string& command, const std::string& args) {
                       controller_.PlayerFSCommand(command, args);
                     });
    // The download dialog is cancelled: it is enough that it opens for the right song.
    views_.prepareDownload.cancel = true;
    strip_.show();
    EXPECT_TRUE(site_->SetFault(kFirstSong, "none"));
    views_.form.keyword = "love";
    controller_.btnSearchNowClick();
    EXPECT_TRUE(WaitFor([this] { return !views_.wbMain.html.empty(); }));
  }

  std::string Entry(const char* name) { return engine_.Search().ResultList().Value(name); }
  QToolButton* Button(const char* name) {
    return strip_.findChild<QToolButton*>(QString("btn") + name);
  }
  void Click(const char* name) {
    QToolButton* button = Button(name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
  }
  bool Playing(int entry) {
    return controller_.PlayIndex() == entry &&
           WaitFor([this] { return strip_.Player().State() == PlayerState::kPlaying; });
  }

  static test::SiteProcess* site_;
  test::TempDir dir_;
  TSettings settings_{{TUNEVALE_DATA_DIR, dir_.Path("user"), dir_.Path("common")}};
  test::RecordingMessageBoxView boxes_;
  QtDispatcher dispatcher_{qApp};
  TfrmEngineWnd engine_{settings_, boxes_, dispatcher_};
  test::RecordingMainFormViews views_;
  PlayerStrip strip_{engine_.Network(), dispatcher_, std::make_unique<DiscardingOutput>(), true};
  MainFormController controller_{engine_,
                                 {views_.form, views_.wbMain, views_.wbCategory, strip_,
                                  views_.downloadList, views_.prepareDownload, views_.folderPicker},
                                 dispatcher_};
};

test::SiteProcess* PlayerStripTest::site_ = nullptr;

TEST_F(PlayerStripTest, APlayLinkPlaysTheEntryAndTheListPlaysThrough) {
  EXPECT_EQ(strip_.size(), QSize(800, 70));
  EXPECT_EQ(Button("Play")->accessibleName(), "Play");
  ASSERT_EQ(Entry("SCOUNT"), "3");
  const std::string id = Entry("LIST0");
  ASSERT_TRUE(controller_.wbMainBeforeNavigate2("xmd:ACTION=Play&ID=" + id +
                                                "&TITLE=Song+%2526+More&LONG=20&PID=3"));
  EXPECT_EQ(strip_.findChild<QLabel*>("lbTitle")->toolTip(), "Song & More");
  ASSERT_TRUE(Playing(3));
  ASSERT_TRUE(WaitFor([this] { return strip_.Player().Position() > 1.0; }));
  EXPECT_EQ(strip_.StateText(), "Playing");
  EXPECT_EQ(Button("Play")->accessibleName(), "Pause");
  EXPECT_TRUE(WaitFor([this] {
    return strip_.findChild<QLabel*>("lbTotal")->text() == "0:20" &&
           strip_.findChild<QLabel*>("lbElapsed")->text() != "0:00";
  }));
  EXPECT_NE(strip_.findChild<QLabel*>("lbState")->text().indexOf("no sound device"), -1);

  // Near the end of the song by the position bar; the end plays the next entry.
  auto* bar = strip_.findChild<QSlider*>("sbPosition");
  ASSERT_TRUE(WaitFor([&] { return strip_.Player().SeekableSeconds() > 19.5; }));
  // A click in the bar's middle seeks there, not one step towards it.
  const QPointF middle(bar->width() / 2.0, bar->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, middle, bar->mapToGlobal(middle), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &press);
  EXPECT_NEAR(bar->value(), 10000, 2000);
  EXPECT_TRUE(WaitFor([this] { return strip_.Player().Position() > 7.0; }));
  bar->setValue(19500);
  Q_EMIT bar->sliderReleased();
  ASSERT_TRUE(WaitFor([this] { return controller_.PlayIndex() == 4; }, 10s));
  EXPECT_EQ(controller_.CurrentUrlInfo().Id, Entry("LIST1"));
  ASSERT_TRUE(Playing(4));
}

TEST_F(PlayerStripTest, PlayNextAndPreviousStepThroughTheListSkippingRepeatedSuggestions) {
  Click("Previous");  // nothing was played: nothing happens
  EXPECT_EQ(controller_.PlayIndex(), -1);
  Click("Play");  // PLAYNOW: the first entry
  ASSERT_TRUE(Playing(0));
  Click("Previous");
  EXPECT_EQ(controller_.PlayIndex(), 0);
  for (int expected : {1, 2, 3, 4, 6}) {  // 5 repeats a suggestion
    Click("Next");
    EXPECT_EQ(controller_.PlayIndex(), expected);
  }
  Click("Previous");
  EXPECT_EQ(controller_.PlayIndex(), 4);
  ASSERT_TRUE(Playing(4));

  // Play pauses and goes on; Stop, then Play plays the song again.
  Click("Play");
  EXPECT_EQ(strip_.StateText(), "Paused");
  EXPECT_EQ(Button("Play")->accessibleName(), "Play");
  Click("Play");
  Click("Stop");
  EXPECT_EQ(strip_.StateText(), "Stopped");
  Click("Play");
  ASSERT_TRUE(Playing(4));
}

TEST_F(PlayerStripTest, ReleasedArrowsInTheResultBrowserStepAndRefreshKeysAreSwallowed) {
  // Before anything played the arrows do nothing, but are still kept from the page.
  EXPECT_TRUE(controller_.ResultBrowserWindowProc(BrowserKey::kDown, KeyTransition::kReleased));
  EXPECT_EQ(controller_.PlayIndex(), -1);
  controller_.PlayByIndex(0, false);
  // Pressed arrows scroll the page.
  EXPECT_FALSE(controller_.ResultBrowserWindowProc(BrowserKey::kDown, KeyTransition::kPressed));
  EXPECT_EQ(controller_.PlayIndex(), 0);
  EXPECT_TRUE(controller_.ResultBrowserWindowProc(BrowserKey::kUp, KeyTransition::kReleased));
  EXPECT_EQ(controller_.PlayIndex(), 0);
  for (int expected : {1, 2, 3, 4, 6}) {
    controller_.ResultBrowserWindowProc(BrowserKey::kDown, KeyTransition::kReleased);
    EXPECT_EQ(controller_.PlayIndex(), expected);
  }
  EXPECT_TRUE(controller_.ResultBrowserWindowProc(BrowserKey::kUp, KeyTransition::kReleased));
  EXPECT_EQ(controller_.PlayIndex(), 4);
  ASSERT_TRUE(Playing(4));

  const size_t navigations = views_.wbMain.navigations.size();
  for (BrowserKey key : {BrowserKey::kF5, BrowserKey::kBackspace, BrowserKey::kShift}) {
    for (KeyTransition transition : {KeyTransition::kPressed, KeyTransition::kReleased}) {
      EXPECT_TRUE(controller_.ResultBrowserWindowProc(key, transition));
    }
  }
  EXPECT_FALSE(controller_.ResultBrowserWindowProc(BrowserKey::kOther, KeyTransition::kPressed));
  EXPECT_EQ(views_.wbMain.navigations.size(), navigations);
  EXPECT_EQ(controller_.PlayIndex(), 4);
}

TEST_F(PlayerStripTest, DownloadOpensThePrepareDialogForThePlayingSongAndNothingBeforeOne) {
  Click("Download");
  EXPECT_TRUE(views_.prepareDownload.songs.empty());
  controller_.PlayByIndex(4, false);
  ASSERT_TRUE(Playing(4));
  Click("Download");
  ASSERT_EQ(views_.prepareDownload.songs.size(), 1u);
  EXPECT_EQ(views_.prepareDownload.songs[0].Id, Entry("LIST1"));
  EXPECT_EQ(views_.prepareDownload.songs[0].PId, 4);
  EXPECT_EQ(strip_.StateText(), "Playing");
}

TEST_F(PlayerStripTest, ANewPlayEndsTheFirstTransferAndAFailingStreamShowsTheFailedState) {
  // A song no other test plays, so that the site's log names it only for this one; slow, so
  // that its 20 seconds would take the site many seconds to send.
  const std::string id = Entry("LIST5");
  ASSERT_TRUE(site_->SetFault(id, "slow"));
  controller_.PlayByIndex(8, false);
  ASSERT_TRUE(Playing(8));
  const auto next = std::chrono::steady_clock::now();
  Click("Next");
  // The site logs a request once it has ended.
  ASSERT_TRUE(site_->WaitForLog("video_id=" + id));
  EXPECT_LT(std::chrono::steady_clock::now() - next, 5s);
  ASSERT_TRUE(Playing(9));
  ASSERT_TRUE(site_->SetFault(id, "none"));

  // Without its token the stream is refused.
  ASSERT_TRUE(site_->SetFault(kFirstSong, "notoken"));
  controller_.PlayByIndex(0, false);
  ASSERT_TRUE(WaitFor([this] { return strip_.Player().State() == PlayerState::kFailed; }));
  EXPECT_EQ(strip_.StateText(), "Failed");
  EXPECT_FALSE(strip_.findChild<QLabel*>("lbState")->toolTip().isEmpty());
  Click("Next");
  ASSERT_TRUE(Playing(1));
}

TEST_F(PlayerStripTest, ARightClickOpensNoMenuAndTheButtonsHaveTheirNames) {
  for (const char* name : {"Play", "Stop", "Previous", "Next", "Download"}) {
    ASSERT_NE(Button(name), nullptr) << name;
    EXPECT_EQ(Button(name)->accessibleName(), name);
  }
  for (QWidget* target : {static_cast<QWidget*>(&strip_), static_cast<QWidget*>(Button("Play")),
                          static_cast<QWidget*>(strip_.findChild<QSlider*>("sbPosition"))}) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &event);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
  EXPECT_EQ(strip_.contextMenuPolicy(), Qt::PreventContextMenu);
}

}  // namespace
}  // namespace tunevale
