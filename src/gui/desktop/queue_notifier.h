#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/desktop/desktop_notifications.h"
#include "gui/desktop/queue_run.h"

class QTimer;

namespace tunevale {

// Tells the desktop when a song's file is made or a task fails, and once when a run of
// several tasks has ended. Ends that come close together are told as one summary rather than
// a flood.
class QueueNotifier final : public QObject {
  Q_OBJECT

 public:
  using LangText = std::function<std::string(std::string_view key)>;
  // How long ends are gathered before they are told.
  static constexpr int kGatherMs = 1000;

  QueueNotifier(QueueRun& run, DesktopNotifications& notifications, LangText text,
                std::function<bool()> enabled, QObject* parent);

 private:
  struct TaskEnd {
    bool made;
    std::string title;
    std::string detail;  // the folder of a made file, the reason of a failure
  };

  void Gather(TaskEnd end);
  void Tell();
  void TellSummary(int made, int failed);
  QString Text(std::string_view key, const std::vector<std::string>& args = {}) const;

  DesktopNotifications& notifications_;
  LangText text_;
  std::function<bool()> enabled_;
  QTimer* gather_;
  std::vector<TaskEnd> pending_;
  bool runEnded_ = false;
  int runMade_ = 0;
  int runFailed_ = 0;
  Subscription made_;
  Subscription failed_;
  Subscription ended_;
};

}  // namespace tunevale
