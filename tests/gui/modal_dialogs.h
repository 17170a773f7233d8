#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tunevale::test {

// Handles the next modal dialog of the given class once it shows (within ten seconds), so that
// a test can drive dialogs that block in exec(). The handler closes it.
template <typename Dialog>
void WhenModal(std::function<void(Dialog&)> handle) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, handle, tries = 0]() mutable {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog && ++tries < 1000) return;
    timer->stop();
    timer->deleteLater();
    if (dialog) handle(*dialog);
  });
  timer->start();
}

}  // namespace tunevale::test
