// A bare Qt window, the yardstick of the window benchmark: says "first shown" on standard
// error once it is on the screen, as the program's window does under tunevale.start.
// Usage: bare_window

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

namespace {

class BareWindow : public QMainWindow {
 protected:
  void showEvent(QShowEvent* event) override {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // After the show has been handled, as the program's window reports it.
    QTimer::singleShot(0, this, [] {
      std::fputs("first shown\n", stderr);
      std::fflush(stderr);
    });
  }

 private:
  bool shown_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window;
  window.resize(800, 600);
  window.show();
  return QApplication::exec();
}
