// The player strip in the real main window, against the window's own stand-in site.

#include <gtest/gtest.h>

#include <QTest>

#include "gui/widgets/page_browser.h"
#include "gui/widgets/player_strip.h"
#include "page_probe.h"
#include "window_rig.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;
using test::EvaluateInPage;
using test::PumpUntil;
using test::WaitForPage;

TEST(WindowPlayerTest, APlayLinkPlaysInTheStripOfPnPlayerAndTheArrowsStepOn) {
  test::WindowRig rig;
  rig.Form().show();
  auto& pnPlayer = rig.Find<QWidget>("pnPlayer");
  auto* strip = pnPlayer.findChild<PlayerStrip*>("Player");
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return strip->isVisible(); }, 5s));
  EXPECT_EQ(strip->pos(), QPoint(8, 0));
  EXPECT_EQ(strip->height(), 70);
  EXPECT_LE(strip->geometry().right(), pnPlayer.width());

  auto& wbMain = rig.Find<PageBrowser>("wbMain");
  ASSERT_TRUE(WaitForPage(wbMain, "document.querySelector('h1')"));
  rig.Form().Controller().StartSearch("love", 1);
  ASSERT_TRUE(WaitForPage(wbMain, "document.querySelector('a.play')"));
  EvaluateInPage(wbMain, "document.querySelector('a.play').click()");
  ASSERT_TRUE(PumpUntil([&] { return strip->Player().Position() > 1.0; }, 20s));
  EXPECT_EQ(strip->StateText().left(7), "Playing");
  EXPECT_EQ(rig.Form().Controller().PlayIndex(), 0);

  QWidget* keys = wbMain.focusProxy();
  ASSERT_NE(keys, nullptr);
  QTest::keyRelease(keys, Qt::Key_Down);
  EXPECT_EQ(rig.Form().Controller().PlayIndex(), 1);
  ASSERT_TRUE(PumpUntil([&] { return strip->Player().Position() > 0.3; }, 20s));
  EXPECT_EQ(rig.Form().Controller().CurrentUrlInfo().PId, 1);
}

}  // namespace
}  // namespace tunevale
