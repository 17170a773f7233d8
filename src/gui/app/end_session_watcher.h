#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace tunevale {

// Turns SIGTERM (how a desktop session ends its programs) into a signal on the UI thread.
class EndSessionWatcher : public QObject {
  Q_OBJECT

 public:
  explicit EndSessionWatcher(QObject* parent = nullptr);
  ~EndSessionWatcher() override;

 signals:
  void sessionEnding();

 private:
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tunevale
