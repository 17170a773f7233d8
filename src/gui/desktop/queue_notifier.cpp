/*
 * Turns a queue run's task ends into desktop notifications. A made task, a failed task or the
 * run's end starts a one-second gathering timer. When the timer fires, Tell shows one notification
 * for a lone end. It shows a summary of counts when several ends came together or when a run of
 * more than one task ended.
 */
#include "gui/desktop/queue_notifier.h"

#include <QTimer>

#include <algorithm>

#include "gui/i18n/qt_text.h"
#include "i18n/service_failure.h"
#include "util/paths.h"
#include "util/text.h"

namespace tunevale {

QueueNotifier::QueueNotifier(QueueRun& run, DesktopNotifications& notifications, LangText text,
                             std::function<bool()> enabled, QObject* parent)
    : QObject(parent),
      notifications_(notifications),
      text_(std::move(text)),
      enabled_(std::move(enabled)),
      gather_(new QTimer(this)) {
  gather_->setSingleShot(true);
  gather_->setInterval(kGatherMs);
  connect(gather_, &QTimer::timeout, this, &QueueNotifier::Tell);
  made_ = run.OnMade.Subscribe([this](const std::string& title, const std::string& savePath) {
    // The detail of a made task is the folder of its save path, without the trailing slash.
    Gather({true, title, ExcludeTrailingSlash(ExtractFilePath(savePath))});
  });
  failed_ = run.OnFailed.Subscribe([this](const std::string& title, const std::string& reason) {
    Gather({false, title, SayServiceFailure(reason, text_)});
  });
  ended_ = run.OnEnded.Subscribe([this](int made, int failed) {
    runEnded_ = true;
    runMade_ = made;
    runFailed_ = failed;
    // The end joins a gather already under way instead of restarting it, so the wait never grows
    // past kGatherMs.
    if (!gather_->isActive()) gather_->start();
  });
}

void QueueNotifier::Gather(TaskEnd end) {
  pending_.push_back(std::move(end));
  if (!gather_->isActive()) gather_->start();
}

void QueueNotifier::Tell() {
  std::vector<TaskEnd> ends = std::exchange(pending_, {});
  const bool runEnded = std::exchange(runEnded_, false);
  // Pending ends are dropped even when notifications are off, so they do not come out in a burst
  // later.
  if (!enabled_()) return;
  // The run's own counts win over the gathered ends. A run of 3 made and 1 failed gives one
  // summary of 3 and 1, even if only its last end was pending. A run of one task shows that task's
  // own notification instead.
  if (runEnded && runMade_ + runFailed_ > 1) {
    TellSummary(runMade_, runFailed_);
  } else if (ends.size() == 1) {
    const TaskEnd& end = ends.front();
    if (end.made) {
      notifications_.Show(ToQString(end.title), Text("MSG_NOTIFY_SAVED", {end.detail}),
                          ToQString(end.detail));
    } else {
      notifications_.Show(Text("MSG_NOTIFY_FAILED", {end.title}), ToQString(end.detail));
    }
  } else if (ends.size() > 1) {
    const auto made =
        std::count_if(ends.begin(), ends.end(), [](const TaskEnd& end) { return end.made; });
    TellSummary(static_cast<int>(made), static_cast<int>(ends.size() - made));
  }
}

void QueueNotifier::TellSummary(int made, int failed) {
  notifications_.Show(
      Text("MSG_NOTIFY_QUEUE_ENDED"),
      Text("MSG_NOTIFY_QUEUE_COUNTS", {std::to_string(made), std::to_string(failed)}));
}

QString QueueNotifier::Text(std::string_view key, const std::vector<std::string>& args) const {
  return ToQString(FormatPlaceholders(text_(key), args));
}

}  // namespace tunevale
