// The browser engine's own floor, the second yardstick of the window benchmark: a bare Qt window
// with one page view showing a small local page, its engine set up by the program's own set-up.
// Says "first shown" on standard error once it is on the screen, and "page shown" once the page
// has loaded.
// Usage: bare_web_window PAGE.html

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

#include "first_shown_window.h"
#include "gui/app/web_engine_setup.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bare_web_window PAGE.html\n", stderr);
    return 2;
  }
  tunevale::PrepareWebEngine();
  QApplication app(argc, argv);
  FirstShownWindow window;
  auto* view = new QWebEngineView(&window);
  window.setCentralWidget(view);
  QObject::connect(view, &QWebEngineView::loadFinished, [](bool ok) {
    std::fputs(ok ? "page shown\n" : "page failed\n", stderr);
    std::fflush(stderr);
  });
  view->load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
  window.resize(800, 600);
  window.show();
  return QApplication::exec();
}
