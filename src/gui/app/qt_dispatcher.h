#pragma once

#include <QObject>

#include "util/dispatcher.h"

namespace tunevale {

// Posts closures through the Qt event loop of the context object's thread.
class QtDispatcher : public Dispatcher {
 public:
  explicit QtDispatcher(QObject* context) : context_(context) {}
  void Post(std::function<void()> task) override;
  void PostAfter(std::chrono::milliseconds delay, std::function<void()> task) override;

 private:
  QObject* context_;
};

}  // namespace tunevale
