#pragma once

#include <QMainWindow>
#include <QTimer>

#include <cstdio>

// The yardsticks' window: says "first shown" on standard error once it is on the screen, after
// the show has been handled, as the program's window reports it under tunevale.start.
class FirstShownWindow : public QMainWindow {
 protected:
  void showEvent(QShowEvent* event) override {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    QTimer::singleShot(0, this, [] {
      std::fputs("first shown\n", stderr);
      std::fflush(stderr);
    });
  }

 private:
  bool shown_ = false;
};
