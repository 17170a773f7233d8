// Walks the real window through its main views under a real X display (Xvfb) and saves a
// screenshot of each: scripts/screenshots runs it. Not a test: a person looks at the pictures.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

#include "config/key_access.h"
#include "gui/app/web_engine_setup.h"
#include "gui/skins/skin_data.h"
#include "gui/widgets/keyword_box.h"
#include "gui/widgets/page_browser.h"
#include "page_probe.h"
#include "window_rig.h"

using namespace tunevale;
using test::WaitForPage;

namespace {

class Tour {
 public:
  Tour(test::WindowRig& rig, QString folder) : rig_(rig), folder_(std::move(folder)) {}

  void Shoot(const QString& name, const QRect& extra = {}) {
    QTest::qWait(400);  // the last paint reaches the screen
    const QRect area = rig_.Form().frameGeometry().united(extra);
    const QPixmap shot =
        rig_.Form().screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const QString path = QDir(folder_).filePath(name + ".png");
    if (!shot.save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::printf("%s\n", qPrintable(path));
  }

  void Search(const QString& keyword) {
    test::EvaluateInPage(rig_.Find<PageBrowser>("wbMain"), "window.previousPage = true");
    auto& box = rig_.Find<KeywordBox>("cbKeyword");
    box.setFocus();
    box.clearEditText();
    QTest::keyClicks(&box, keyword);
    QTest::keyClick(&box, Qt::Key_Return);
    Wait("wbMain",
         "!window.previousPage && document.readyState == 'complete' && "
         "document.querySelector('li.entry')");
  }

  void Wait(const char* browser, const QString& expression) {
    if (!WaitForPage(rig_.Find<PageBrowser>(browser), expression)) {
      std::fprintf(stderr, "%s never showed %s\n", browser, qPrintable(expression));
    }
  }

  void ClickTab(int index) {
    QTabBar* tabs = rig_.Find<QTabWidget>("pcMain").tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
  }

 private:
  test::WindowRig& rig_;
  QString folder_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screenshot_tour FOLDER\n");
    return 2;
  }
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  PrepareWebEngine();
  QApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);

  test::WindowRig rig;
  Tour tour(rig, folder);
  TfrmMainForm& form = rig.Form();
  form.move(40, 40);
  form.show();
  tour.Wait("wbMain", "document.querySelector('h1')");
  tour.Shoot("01-start");

  tour.Search("the");
  tour.Shoot("02-result");
  // The pager at the page's end, first on page 1, then on the last page.
  auto& results = rig.Find<PageBrowser>("wbMain");
  test::EvaluateInPage(results, "window.scrollTo(0, document.body.scrollHeight)");
  tour.Shoot("02-result-pager");
  test::EvaluateInPage(
      results,
      "window.previousPage = true;"
      "[...document.querySelectorAll('nav.pager a')].filter(a => /^\\d+$/.test(a.textContent))"
      ".pop().click()");
  tour.Wait("wbMain", "!window.previousPage && document.querySelector('li.entry')");
  test::EvaluateInPage(results, "window.scrollTo(0, document.body.scrollHeight)");
  tour.Shoot("02-result-last-page");

  tour.ClickTab(2);
  tour.Wait("wbCategory", "document.querySelector('a[href^=\"xmd:ACTION=Categories\"]')");
  tour.Shoot("03-categories");

  tour.ClickTab(0);
  tour.Wait("wbHome", "document.body && document.body.innerText.length > 0");
  tour.Shoot("04-hot-songs");

  tour.Search("love");
  QTest::mouseClick(&rig.Find<QWidget>("cbAdvanceOptions"), Qt::LeftButton);
  QTest::qWait(600);
  tour.Shoot("05-advanced-search");
  QTest::mouseClick(&rig.Find<QWidget>("cbAdv"), Qt::LeftButton);
  QTest::qWait(600);

  QMenu* view = form.Actions().miView;
  view->popup(
      form.menuBar()->mapToGlobal(form.menuBar()->actionGeometry(view->menuAction()).bottomLeft()));
  QTest::qWait(300);
  form.Actions().miChangeSkin->popup(
      view->mapToGlobal(view->actionGeometry(form.Actions().acSkin).topRight()));
  tour.Shoot("06-skin-menu", form.Actions().miChangeSkin->geometry());
  form.Actions().miChangeSkin->hide();
  view->hide();

  const std::vector<std::string> skins = form.spSkinData().GetSkinList();
  std::vector<std::string> all = {"Default"};
  all.insert(all.end(), skins.begin(), skins.end());
  int number = 7;
  for (const std::string& skin : all) {
    form.spSkinData().ApplySkin(skin);
    form.ShowDownloadList(true);
    tour.Shoot(
        QString("%1-skin-%2").arg(number++, 2, 10, QChar('0')).arg(QString::fromStdString(skin)));
    form.ShowDownloadList(false);
  }
  form.spSkinData().ApplySkin("Default");

  rig.Engine().SetLanguage("German");
  tour.Search("night");
  tour.Shoot(QString("%1-result-german").arg(number++, 2, 10, QChar('0')));
  // German in every skin, at the smallest and the largest window the limits allow, the list
  // shown; at the smallest also with the advanced search open.
  const int heights[] = {form.minimumHeight(), std::min(form.maximumHeight(), 960)};
  for (const std::string& skin : all) {
    form.spSkinData().ApplySkin(skin);
    // The smaller height last: the advanced search is shown there, where it is tightest.
    for (const int height : {heights[1], heights[0]}) {
      form.resize(form.width(), height);
      form.ShowDownloadList(true);
      tour.Shoot(QString("%1-german-%2-%3")
                     .arg(number++, 2, 10, QChar('0'))
                     .arg(QString::fromStdString(skin))
                     .arg(height));
    }
    QTest::mouseClick(&rig.Find<QWidget>("cbAdvanceOptions"), Qt::LeftButton);
    QTest::qWait(600);
    tour.Shoot(QString("%1-german-%2-advanced")
                   .arg(number++, 2, 10, QChar('0'))
                   .arg(QString::fromStdString(skin)));
    QTest::mouseClick(&rig.Find<QWidget>("cbAdv"), Qt::LeftButton);
    QTest::qWait(600);
    form.ShowDownloadList(false);
  }
  form.spSkinData().ApplySkin("Graphite");
  tour.ClickTab(2);
  tour.Wait("wbCategory", "document.querySelector('a[href^=\"xmd:ACTION=Categories\"]')");
  tour.Shoot(QString("%1-german-Graphite-categories").arg(number++, 2, 10, QChar('0')));

  // A restart in the middle: the next window comes back at the same place. At the smaller
  // height, which a window manager's panel leaves room for: it moves a new window that does not
  // fit above the panel.
  form.resize(form.width(), heights[0]);
  form.move(form.x() + 30, form.y() + 20);
  QTest::qWait(400);
  const QRect before = form.frameGeometry();
  std::printf("inside before the restart %d,%d, stored %d,%d\n", form.geometry().x(),
              form.geometry().y(), Read(rig.Settings(), key::MainFormLeft, -1),
              Read(rig.Settings(), key::MainFormTop, -1));
  rig.RemakeForm();
  rig.Form().show();
  QTest::qWait(1000);
  const QRect after = rig.Form().frameGeometry();
  std::printf("placement before the restart %d,%d %dx%d, after %d,%d %dx%d\n", before.x(),
              before.y(), before.width(), before.height(), after.x(), after.y(), after.width(),
              after.height());
  tour.Shoot(QString("%1-after-restart").arg(number++, 2, 10, QChar('0')));
  return 0;
}
