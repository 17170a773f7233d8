/*
 * Runs posted tasks later, in the event loop of the context object's thread.
 */
#include "qt_dispatcher.h"

#include <QMetaObject>

namespace tunevale {

void QtDispatcher::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection);
}

}  // namespace tunevale
