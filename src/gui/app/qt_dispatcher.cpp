#include "gui/app/qt_dispatcher.h"

#include <QMetaObject>
#include <QTimer>

namespace tunevale {

void QtDispatcher::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection);
}

void QtDispatcher::PostAfter(std::chrono::milliseconds delay, std::function<void()> task) {
  // A timer belongs to a thread; the zero-delay hop puts it on the context's thread.
  Post([context = context_, delay, task = std::move(task)]() mutable {
    QTimer::singleShot(delay, context, std::move(task));
  });
}

}  // namespace tunevale
