// The real main window under Qt's offscreen platform, against a tunevale-site of its own.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWindow>

#include <memory>

#include "catalogue.h"
#include "config/key_access.h"
#include "gui/widgets/keyword_box.h"
#include "gui/widgets/page_browser.h"
#include "page_probe.h"
#include "qt_printers.h"
#include "window_rig.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;
using test::EvaluateInPage;
using test::PumpUntil;
using test::WaitForPage;
using test::WindowRig;

constexpr int kSiteSongs = 300;  // the site's default catalogue

class MainWindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    rig_ = new WindowRig;
    rig_->Form().show();
  }
  static void TearDownTestSuite() {
    delete rig_;
    rig_ = nullptr;
  }

  static TfrmMainForm& Form() { return rig_->Form(); }
  static PageBrowser& Browser(const char* name) { return rig_->Find<PageBrowser>(name); }
  static KeywordBox& Box() { return rig_->Find<KeywordBox>("cbKeyword"); }
  static QTabWidget& Pages() { return rig_->Find<QTabWidget>("pcMain"); }

  // Types the keyword into the box and presses Enter, as a person would; true once a new
  // result page is shown.
  static bool SearchFor(const QString& keyword) {
    PageBrowser& wbMain = Browser("wbMain");
    EvaluateInPage(wbMain, "window.previousPage = true");
    Box().setFocus();
    Box().clearEditText();
    QTest::keyClicks(&Box(), keyword);
    QTest::keyClick(&Box(), Qt::Key_Return);
    return WaitForPage(wbMain,
                       "!window.previousPage && document.readyState == 'complete' && "
                       "document.querySelector('li.entry')");
  }

  static QStringList TitlesOnPage(PageBrowser& browser, const QString& group) {
    const auto titles =
        EvaluateInPage(browser,
                       "Array.from(Array.from(document.querySelectorAll('section.group'))"
                       ".filter(function (s) { return s.querySelector('h2').textContent === '" +
                           group +
                           "'; })[0].querySelectorAll('li.entry .title'))"
                           ".map(function (t) { return t.textContent; })");
    return titles ? titles->toStringList() : QStringList();
  }

  static WindowRig* rig_;
};

WindowRig* MainWindowTest::rig_ = nullptr;

TEST_F(MainWindowTest, StartsWithTheWelcomePageAndTheDocumentedFrame) {
  EXPECT_EQ(Form().width(), 800);  // the default 888 within the tracking limits
  EXPECT_EQ(Form().minimumSize(), QSize(800, 500));
  EXPECT_EQ(Form().maximumSize(), QSize(800, 1000));
  EXPECT_EQ(rig_->Find<QLabel>("lbDownloadProgress").text(), "No task.");
  EXPECT_FALSE(Pages().tabBar()->isTabVisible(1));
  EXPECT_TRUE(WaitForPage(Browser("wbMain"), "document.querySelector('h1')"));
  const auto address = EvaluateInPage(Browser("wbMain"), "location.href");
  ASSERT_TRUE(address);
  EXPECT_TRUE(address->toString().contains("res/welcome.html#" +
                                           QString::fromStdString(rig_->Site().Base()) + "/info?"))
      << address->toString().toStdString();
  // The information address given: the hot songs page is loaded and "Result" is shown.
  EXPECT_TRUE(WaitForPage(Browser("wbHome"), "location.href.indexOf('/hot') > 0"));
  EXPECT_EQ(Pages().currentIndex(), 1);
  for (const char* name :
       {"pnlSearch", "pnTop", "pnPlayer", "pnState", "spBottom", "btnDownloadList", "btnSearchNow",
        "cbAdvanceOptions", "tlbInfo", "pnlAdv", "tsHome", "tsResult", "tsCategory", "pnBottom"}) {
    EXPECT_NE(Form().findChild<QWidget*>(name), nullptr) << name;
  }
}

TEST_F(MainWindowTest, EnterInTheBoxShowsTheRenderedResultPage) {
  ASSERT_TRUE(SearchFor("the"));
  PageBrowser& wbMain = Browser("wbMain");
  EXPECT_EQ(Pages().currentIndex(), 1);

  // The site's first page for the keyword, title for title: "&", quotes and letters beyond
  // ASCII arrive intact through scraping, rendering and the browser.
  const site::Catalogue catalogue(kSiteSongs);
  QStringList expected;
  for (const site::Song* song : catalogue.Search("the")) {
    if (expected.size() == 20) break;
    expected << QString::fromStdString(song->title);
  }
  const QStringList shown = TitlesOnPage(wbMain, "Videos");
  EXPECT_EQ(shown, expected);
  const QString all = shown.join('\n');
  EXPECT_TRUE(all.contains('&'));
  EXPECT_TRUE(all.contains('"') || all.contains('\''));
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](QChar c) { return c.unicode() > 127; }));

  // The keyword went into the history, newest first.
  ASSERT_GE(Box().count(), 1);
  EXPECT_EQ(Box().itemText(0), "the");
  EXPECT_EQ(Form().Controller().PlayIndex(), -1);
}

TEST_F(MainWindowTest, CommandLinksInThePageAreCaughtAndRun) {
  ASSERT_TRUE(SearchFor("the"));
  PageBrowser& wbMain = Browser("wbMain");
  const QStringList firstPage = TitlesOnPage(wbMain, "Videos");
  EvaluateInPage(wbMain, "window.previousPage = true");
  EvaluateInPage(wbMain, "document.querySelector('a[href^=\"xmd:ACTION=FlipPage\"]').click()");
  // Page 2 links back to page 1.
  ASSERT_TRUE(WaitForPage(wbMain,
                          "!window.previousPage && document.readyState == 'complete' && "
                          "document.querySelector('a[href$=\"ACTION=FlipPage&PAGE=1\"]')"));
  EXPECT_EQ(Form().Controller().CurrentPage(), 1);  // a flip keeps the panel's search
  EXPECT_NE(TitlesOnPage(wbMain, "Videos"), firstPage);
  // The page itself never went to an "xmd:" address.
  EXPECT_FALSE(EvaluateInPage(wbMain, "location.href")->toString().startsWith("xmd:"));

  // A Play link sets the entry being previewed; the released Down arrow steps to the next.
  EvaluateInPage(wbMain, "document.querySelector('a.play').click()");
  ASSERT_TRUE(PumpUntil([] { return Form().Controller().PlayIndex() == 0; }));
  QWidget* keys = wbMain.focusProxy();
  ASSERT_NE(keys, nullptr);
  QTest::keyPress(keys, Qt::Key_Down);
  EXPECT_EQ(Form().Controller().PlayIndex(), 0);  // pressed: the page only scrolls
  QTest::keyRelease(keys, Qt::Key_Down);
  EXPECT_EQ(Form().Controller().PlayIndex(), 1);
  QTest::keyRelease(keys, Qt::Key_Up);
  EXPECT_EQ(Form().Controller().PlayIndex(), 0);

  // F5 and Backspace neither reload nor go back.
  EvaluateInPage(wbMain, "window.stillHere = true");
  QTest::keyClick(keys, Qt::Key_F5);
  QTest::keyClick(keys, Qt::Key_Backspace);
  QTest::qWait(300);
  EXPECT_TRUE(EvaluateInPage(wbMain, "window.stillHere === true")->toBool());

  // A command with broken escapes does no harm; the window still searches afterwards.
  EvaluateInPage(wbMain, "location.href = 'xmd:ACTION=Search&KEYWORD=%zz%C3'");
  QTest::qWait(300);
  ASSERT_TRUE(SearchFor("love"));
  EXPECT_EQ(EvaluateInPage(wbMain, "document.querySelector('h1 q').textContent")->toString(),
            "love");
}

TEST_F(MainWindowTest, APageThatCannotLoadShowsTheFailureState) {
  PageBrowser& wbMain = Browser("wbMain");
  for (const std::string& address :
       {std::string("http://127.0.0.1:1/nothing-listens-here"), std::string("javascript:1")}) {
    wbMain.Navigate(address);
    EXPECT_TRUE(WaitForPage(wbMain,
                            "document.body && "
                            "document.body.classList.contains('failed-state')"))
        << address;
  }
}

TEST_F(MainWindowTest, TheFailureNoticeShowsTheReasonAsWrittenAndWrapsIt) {
  PageBrowser& wbMain = Browser("wbMain");
  EngineSearch& search = rig_->Engine().Search();
  const std::string reason =
      "Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect to server "
      "http://127.0.0.1:1/a/very/long/address/without/any/blank/that/would/run/off/the/page/" +
      std::string(200, 'x') + "?q=a+b&c=%41";
  search.ShowLoading(search.wbMain(), reason);
  ASSERT_TRUE(WaitForPage(wbMain,
                          "document.body.classList.contains('failed-state') && "
                          "document.getElementById('reason').textContent.length > 0"));
  EXPECT_EQ(EvaluateInPage(wbMain, "document.getElementById('reason').textContent")->toString(),
            QString::fromStdString(reason));
  EXPECT_TRUE(EvaluateInPage(wbMain,
                             "document.documentElement.scrollWidth <= "
                             "document.documentElement.clientWidth")
                  ->toBool());

  // An answer that is neither results nor a page is a failure, not an empty result page.
  search.HandleSearchResponse("<html>garbage</html>\nSomething=else");
  ASSERT_TRUE(WaitForPage(wbMain,
                          "document.body.classList.contains('failed-state') && "
                          "document.getElementById('reason').textContent.indexOf('no results') "
                          ">= 0"));
}

TEST_F(MainWindowTest, AGermanResultPageHoldsNoEnglishOfOurOwnTexts) {
  rig_->Engine().SetLanguage("German");
  ASSERT_TRUE(SearchFor("the"));
  PageBrowser& wbMain = Browser("wbMain");
  ASSERT_TRUE(WaitForPage(wbMain,
                          "document.querySelector('h2').textContent == 'Empfohlen' || "
                          "document.querySelector('h2').textContent == 'Videos'"));
  // The site's own words (banners, titles) are not ours to translate.
  const QString ours = EvaluateInPage(wbMain,
                                      "Array.from(document.querySelectorAll('[data-text]'))"
                                      ".map(function (e) { return e.textContent; }).join('\\n')")
                           ->toString();
  for (const char* english : {"Results for", "Suggested", "Preview", "Download", "Playing",
                              "Queued", "No songs were found", "videos"}) {
    EXPECT_FALSE(ours.contains(QString::fromLatin1(english), Qt::CaseSensitive)) << english;
  }
  EXPECT_TRUE(ours.contains("Ergebnisse für"));
  EXPECT_TRUE(ours.contains("Herunterladen"));
  EXPECT_EQ(Form().findChild<QWidget*>("Player")->accessibleName(), "Vorhörplayer");
  EXPECT_EQ(Form().findChild<QWidget*>("btnSystemMenu")->accessibleName(), "Systemmenü");
  EXPECT_EQ(rig_->Find<QLabel>("lbDownloadProgress").text(), "Kein Auftrag.");
  rig_->Engine().SetLanguage("English");
  EXPECT_EQ(Form().findChild<QWidget*>("Player")->accessibleName(), "Preview player");
  EXPECT_EQ(rig_->Find<QLabel>("lbDownloadProgress").text(), "No task.");
}

TEST_F(MainWindowTest, TheSearchBoxPlaceholderAndHistoryList) {
  KeywordBox& box = Box();
  const QString placeholder = "Artist or song title";
  box.setFocus();
  box.clearEditText();
  rig_->Find<QPushButton>("btnSearchNow").setFocus();
  EXPECT_EQ(box.currentText(), placeholder);

  // A search with the placeholder is refused with a message.
  rig_->Messages().boxes.clear();
  QTest::mouseClick(&rig_->Find<QPushButton>("btnSearchNow"), Qt::LeftButton);
  ASSERT_EQ(rig_->Messages().boxes.size(), 1u);
  EXPECT_EQ(rig_->Messages().boxes[0].text,
            "Please type an artist or a song title into the search box first.");

  box.setFocus();
  EXPECT_EQ(box.currentText(), "");

  // The clear item is added once, at the end, while the list opens; choosing it clears.
  box.showPopup();
  box.hidePopup();
  box.showPopup();
  box.hidePopup();
  const QString clear = "Clear search history";
  EXPECT_EQ(box.itemText(box.count() - 1), clear);
  EXPECT_EQ(box.findText(clear), box.count() - 1);
  emit box.activated(box.count() - 1);
  EXPECT_EQ(box.count(), 0);
  EXPECT_EQ(box.currentText(), "");
  EXPECT_EQ(Read(rig_->Settings(), key::Keywords.count), 0);
}

TEST_F(MainWindowTest, TheAdvancedPanelSlidesOverTheSearchPanel) {
  auto& pnlAdv = rig_->Find<QWidget>("pnlAdv");
  auto& open = rig_->Find<QCheckBox>("cbAdvanceOptions");
  auto& close = rig_->Find<QCheckBox>("cbAdv");
  QTest::mouseClick(&open, Qt::LeftButton);
  ASSERT_TRUE(
      PumpUntil([&] { return pnlAdv.isVisible() && pnlAdv.y() == 0 && !open.isChecked(); }, 2s));
  EXPECT_GE(pnlAdv.height(), 329);
  QTest::mouseClick(&close, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return !pnlAdv.isVisible() && close.isChecked(); }, 2s));

  // At the smallest height with the list shown the form scrolls: its button and its box stay
  // in reach.
  const QSize size = Form().size();
  Form().resize(800, 500);
  Form().ShowDownloadList(true);
  QTest::mouseClick(&open, Qt::LeftButton);
  ASSERT_TRUE(
      PumpUntil([&] { return pnlAdv.isVisible() && pnlAdv.y() == 0 && !open.isChecked(); }, 2s));
  EXPECT_LE(pnlAdv.height(), rig_->Find<QWidget>("pnlSearch").height());
  static_cast<QScrollArea&>(pnlAdv).ensureWidgetVisible(&close);
  QTest::qWait(50);
  EXPECT_FALSE(close.visibleRegion().isEmpty());
  QTest::mouseClick(&close, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return !pnlAdv.isVisible() && close.isChecked(); }, 2s));
  Form().ShowDownloadList(false);
  Form().resize(size);
}

TEST_F(MainWindowTest, ControlsHaveNamesAScreenReaderSpeaks) {
  // The box is named after its label, and labelled by it (the relation AT-SPI reports).
  EXPECT_EQ(Box().accessibleName(), "Search Keywords");
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(&Box());
  ASSERT_NE(box, nullptr);
  QStringList labels;
  for (const auto& [label, relation] : box->relations(QAccessible::Label)) {
    labels << label->text(QAccessible::Name);
  }
  EXPECT_EQ(labels, QStringList({"Search Keywords"}));
  for (const char* name : {"edtArtist", "edtTitle", "edtAlbum", "edtEdition"}) {
    EXPECT_FALSE(rig_->Find<QWidget>(name).accessibleName().isEmpty()) << name;
  }
  for (QAbstractButton* button : Form().findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(&Form())) continue;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    EXPECT_FALSE(face->text(QAccessible::Name).isEmpty()) << button->objectName().toStdString();
  }
  for (const char* name : {"wbHome", "wbMain", "wbCategory"}) {
    EXPECT_FALSE(Browser(name).accessibleName().isEmpty()) << name;
  }
  // The tab list has a name of its own; the results' hidden tab is neither shown nor focused
  // while it is the current one.
  Pages().setCurrentIndex(1);
  Pages().tabBar()->setFocus();
  QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(Pages().tabBar());
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->text(QAccessible::Name), "Pages");
  ASSERT_EQ(tabs->childCount(), 3);
  EXPECT_TRUE(tabs->child(1)->state().invisible);
  EXPECT_FALSE(tabs->child(1)->state().focused);
  EXPECT_EQ(tabs->child(0)->text(QAccessible::Name), "Hot Songs");
  EXPECT_FALSE(tabs->child(0)->state().invisible);
  // Tabs and menus by keyboard: the tab bar takes the focus, every menu has its mnemonic.
  EXPECT_NE(Pages().tabBar()->focusPolicy() & Qt::TabFocus, 0);
  for (QAction* menu : Form().menuBar()->actions()) {
    EXPECT_TRUE(menu->text().contains('&')) << menu->text().toStdString();
  }
}

// Once a search's results are shown and have settled, an idle window draws nothing: no timer
// of its own repaints a widget whose content stayed the same. The focus goes to the page tabs
// first, since a caret blinking in the search box is drawn, as it should be.
TEST_F(MainWindowTest, AnIdleWindowRepaintsNothing) {
  ASSERT_TRUE(SearchFor("love"));
  // A preview an earlier check started moves its bar and times: that is a change.
  rig_->Find<QToolButton>("btnStop").click();
  Pages().tabBar()->setFocus();
  QTest::qWait(2000);
  class PaintWatch : public QObject {
   public:
    QStringList painted;

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (event->type() == QEvent::Paint && widget && !widget->hasFocus()) {
        painted << QString::fromLatin1(widget->metaObject()->className()) + " " +
                       widget->objectName();
      }
      return false;
    }
  } watch;
  qApp->installEventFilter(&watch);
  QTest::qWait(3000);
  watch.painted.removeDuplicates();
  EXPECT_TRUE(watch.painted.isEmpty()) << watch.painted.join(", ").toStdString();

  // The watch does see a change: a new status text is drawn.
  watch.painted.clear();
  auto& status = rig_->Find<QLabel>("lbDownloadProgress");
  const QString was = status.text();
  status.setText(was + " ");
  QTest::qWait(500);
  status.setText(was);
  qApp->removeEventFilter(&watch);
  EXPECT_TRUE(watch.painted.contains("QLabel lbDownloadProgress"))
      << watch.painted.join(", ").toStdString();
}

TEST_F(MainWindowTest, StayOnTopIsTheSameInEveryMenu) {
  const MainFormActions& actions = Form().Actions();
  actions.AlwaysOnTop1->trigger();
  EXPECT_TRUE(Form().AlwaysOnTop());
  EXPECT_TRUE(actions.acAlwaysOnTop->isChecked());
  EXPECT_TRUE(Form().windowFlags() & Qt::WindowStaysOnTopHint);
  actions.acAlwaysOnTop->trigger();  // from the system menu
  EXPECT_FALSE(Form().AlwaysOnTop());
  EXPECT_FALSE(actions.AlwaysOnTop1->isChecked());
  EXPECT_FALSE(actions.acAlwaysOnTop->isChecked());
  EXPECT_TRUE(Form().isVisible());
  EXPECT_TRUE(actions.pmSystem->actions().contains(actions.acAlwaysOnTop));
}

TEST_F(MainWindowTest, TheDownloadListPanelFollowsItsSwitches) {
  auto& pnBottom = rig_->Find<QWidget>("pnBottom");
  const MainFormActions& actions = Form().Actions();
  EXPECT_TRUE(pnBottom.isHidden());
  QTest::mouseClick(&rig_->Find<QPushButton>("btnDownloadList"), Qt::LeftButton);
  EXPECT_FALSE(pnBottom.isHidden());
  EXPECT_TRUE(actions.DownloadList1->isChecked());
  EXPECT_TRUE(Read(rig_->Settings(), key::DLVisible));
  actions.DownloadList1->trigger();
  EXPECT_TRUE(pnBottom.isHidden());
  EXPECT_FALSE(Read(rig_->Settings(), key::DLVisible));
}

// Each of these makes its own window: the category request, the placement and the close
// rules depend on a window's history.
class FreshWindowTest : public testing::Test {
 protected:
  WindowRig rig_;
};

TEST_F(FreshWindowTest, TheCategoryListIsRequestedOnTheFirstTabSwitchOnly) {
  TfrmMainForm& form = rig_.Form();
  form.show();
  auto& pages = rig_.Find<QTabWidget>("pcMain");
  PageBrowser& wbCategory = rig_.Find<PageBrowser>("wbCategory");
  // Never shown nor given a page, it holds no engine page yet; once shown, its page is one of
  // the window's profile, as the others are.
  ASSERT_TRUE(PumpUntil([&] { return rig_.Find<PageBrowser>("wbHome").HasPage(); }));
  EXPECT_FALSE(wbCategory.HasPage());
  // The View menu shows the page and, as the tab's first click would, asks for the list:
  // otherwise the page would stay blank.
  form.Actions().Categories1->trigger();
  ASSERT_TRUE(wbCategory.HasPage());
  EXPECT_EQ(wbCategory.Page().profile(), rig_.Find<PageBrowser>("wbMain").Page().profile());
  EXPECT_EQ(pages.currentIndex(), 2);
  EXPECT_TRUE(form.Controller().CategoryListRequested());
  form.Actions().HotSongs1->trigger();

  QTabBar* tabs = pages.tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
  EXPECT_TRUE(form.Controller().CategoryListRequested());
  ASSERT_TRUE(
      WaitForPage(wbCategory, "document.querySelector('a[href^=\"xmd:ACTION=Categories\"]')"));
  EvaluateInPage(wbCategory, "window.firstList = true");

  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
  QTest::qWait(500);
  EXPECT_TRUE(EvaluateInPage(wbCategory, "window.firstList === true")->toBool());

  // A category's link opens its keyword list in the same browser.
  EvaluateInPage(wbCategory,
                 "document.querySelector('a[href^=\"xmd:ACTION=Categories\"]').click()");
  EXPECT_TRUE(WaitForPage(wbCategory, "document.querySelector('a[href^=\"xmd:ACTION=Search\"]')"));
}

TEST_F(FreshWindowTest, PlacementIsSavedOnlyAfterTheFirstShow) {
  TSettings& settings = rig_.Settings();
  TfrmMainForm& form = rig_.Form();
  form.move(33, 44);
  EXPECT_EQ(Read(settings, key::MainFormLeft, -1), -1);
  form.show();
  // The place kept is the inside's corner, which a window manager's frame does not shift.
  form.setGeometry(QRect(QPoint(50, 60), form.size()));
  // A drag's many moves are saved once, when the window has come to rest.
  EXPECT_EQ(Read(settings, key::MainFormLeft, -1), -1);
  EXPECT_TRUE(PumpUntil([&] { return Read(settings, key::MainFormLeft, -1) == 50; }));
  EXPECT_EQ(Read(settings, key::MainFormTop, -1), 60);
  EXPECT_FALSE(Read(settings, key::FirstTimeRun));

  // Without a window manager nothing else holds the limits against a resize from outside, and
  // maximise does nothing.
  form.windowHandle()->resize(1000, 400);
  EXPECT_TRUE(PumpUntil([&] { return form.size() == QSize(800, 500); }));
  EXPECT_TRUE(PumpUntil([&] { return Read(settings, key::MainFormHeight, -1) == 500; }));
  EXPECT_EQ(Read(settings, key::MainFormWidth, -1), 800);
  form.showMaximized();
  EXPECT_TRUE(PumpUntil([&] { return !form.isMaximized(); }));
  EXPECT_EQ(form.width(), 800);
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);

  // Stored places that no screen shows, and a zero size, at the next start.
  struct Case {
    int left, top, width, height;
  };
  for (const Case& stored : {Case{-30000, -30000, 800, 600}, Case{2000000000, 5, 800, 600},
                             Case{70, 80, 0, 0}, Case{70, 80, 100000, 100000}}) {
    EXPECT_TRUE(Write(settings, key::MainFormLeft, stored.left));
    EXPECT_TRUE(Write(settings, key::MainFormTop, stored.top));
    EXPECT_TRUE(Write(settings, key::MainFormWidth, stored.width));
    EXPECT_TRUE(Write(settings, key::MainFormHeight, stored.height));
    rig_.RemakeForm();
    rig_.Form().show();
    const QRect shown = rig_.Form().geometry();
    const QRect screen = rig_.Form().screen()->availableGeometry();
    EXPECT_TRUE(screen.intersects(shown)) << stored.left << "," << stored.top;
    EXPECT_EQ(shown.width(), 800);
    EXPECT_LE(shown.height(), 1000);
    if (stored.width == 0) {
      EXPECT_EQ(rig_.Form().geometry().topLeft(), QPoint(70, 80));
      EXPECT_EQ(shown.height(), 666);
    }
  }
}

TEST_F(FreshWindowTest, ClosingHidesToTheTrayOrMinimisesWithoutOne) {
  test::MainFormWithTray& form = rig_.Form();
  form.show();
  form.close();
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.ExitRequested());
  form.Open1Click();
  EXPECT_TRUE(form.isVisible());

  form.trayAvailable = false;
  form.close();
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.isMinimized());
  EXPECT_TRUE(rig_.Messages().boxes.empty());
  form.ActivateInstance();
  EXPECT_FALSE(form.isMinimized());
}

TEST_F(FreshWindowTest, ALanguageChangeKeepsTheRunningTaskCount) {
  QLabel& label = rig_.Find<QLabel>("lbDownloadProgress");
  ASSERT_TRUE(rig_.Engine().md().AddTask("http://127.0.0.1:1/stream",
                                         rig_.ProgramDir() + "song.flv", false, 0, ""));
  rig_.Engine().md().DownloadList().Items(0)->SetState(KDownloading);
  ASSERT_EQ(label.text(), "1 task is running.");
  rig_.Engine().SetLanguage("German");
  EXPECT_EQ(label.text(), "1 task is running.");
}

TEST_F(FreshWindowTest, ExitWithABusyQueueAsksAndCancelKeepsRunning) {
  test::MainFormWithTray& form = rig_.Form();
  form.show();
  const std::string target = rig_.ProgramDir() + "song.flv";
  ASSERT_TRUE(rig_.Engine().md().AddTask("http://127.0.0.1:1/stream", target, false, 0, ""));
  rig_.Engine().md().DownloadList().Items(0)->SetState(KBeforeConnecting);
  ASSERT_TRUE(rig_.Engine().md().IsBusy());

  auto& messages = rig_.Messages();
  messages.boxes.clear();
  messages.answer = {kResultCancel, false};
  form.Actions().acExit->trigger();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_NE(messages.boxes[0].text.find("Songs are still being downloaded."), std::string::npos);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.ExitRequested());

  // Alt+F4 after a refused exit asks again instead of hiding.
  form.close();
  EXPECT_EQ(messages.boxes.size(), 2u);
  EXPECT_TRUE(form.isVisible());

  messages.answer = {kResultOk, false};
  form.close();
  EXPECT_EQ(messages.boxes.size(), 3u);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(FreshWindowTest, AutorunStartsHiddenAndTheFirstShowWaitsForTheRestore) {
  test::MainFormWithTray& form = rig_.Form();
  form.trayAvailable = false;
  form.StartHidden();
  EXPECT_TRUE(form.isMinimized());
  EXPECT_TRUE(Read(rig_.Settings(), key::FirstTimeRun));
  form.ActivateInstance();
  EXPECT_TRUE(PumpUntil([&] { return !Read(rig_.Settings(), key::FirstTimeRun); }, 2s));
}

}  // namespace
}  // namespace tunevale
