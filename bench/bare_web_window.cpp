// The browser engine's own floor, the second yardstick of the window benchmark: a bare Qt window
// with one page view showing a small local page, its engine set up as the program's is. Says
// "first shown" on standard error once it is on the screen, and "page shown" once the page has
// loaded, as the program's window does under tunevale.start.
// Usage: bare_web_window PAGE.html

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

namespace {

void Say(const char* what) {
  std::fputs(what, stderr);
  std::fflush(stderr);
}

class BareWebWindow : public QMainWindow {
 protected:
  void showEvent(QShowEvent* event) override {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    QTimer::singleShot(0, this, [] { Say("first shown\n"); });
  }

 private:
  bool shown_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    Say("usage: bare_web_window PAGE.html\n");
    return 2;
  }
  // The settings the program starts its engine with: one renderer, pages drawn in software.
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
          (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --renderer-process-limit=1").trimmed());
  if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
    qputenv("QT_XCB_GL_INTEGRATION", "none");
  }
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  BareWebWindow window;
  auto* view = new QWebEngineView(&window);
  window.setCentralWidget(view);
  QObject::connect(view, &QWebEngineView::loadFinished,
                   [](bool ok) { Say(ok ? "page shown\n" : "page failed\n"); });
  view->load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
  window.resize(800, 600);
  window.show();
  return QApplication::exec();
}
