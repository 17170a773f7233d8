// A bare Qt window, the yardstick of the window benchmark: says "first shown" on standard
// error once it is on the screen, as the program's window does under tunevale.start.
// Usage: bare_window

#include <QApplication>

#include "first_shown_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FirstShownWindow window;
  window.resize(800, 600);
  window.show();
  return QApplication::exec();
}
