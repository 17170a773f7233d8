/*
 * Keeps the result page's marks in step with the download queue and the player by running the
 * page's script functions. A task turning failed or ready sets a flag, and each list change then
 * queues at most one refresh per event-loop turn, which collects the queued song ids and sends
 * them only when they differ from those last sent. A finished page load sends the current ids
 * again, and the player leaving its preview states hides the playing mark.
 */
#include "gui/widgets/page_badges.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include "download/task_params.h"
#include "gui/widgets/page_browser.h"
#include "gui/widgets/player_strip.h"

namespace tunevale {

namespace {

// Pages of other templates may lack the functions; they are left alone.
void RunIfDefined(PageBrowser& page, const QString& function, const QString& arguments = {}) {
  // The function name goes in twice, once for the typeof test and once for the call; the arguments
  // go in as they are, so they must already be script text, as the JSON array is.
  page.ExecScript(
      QString("if (typeof %1 === 'function') %1(%2);").arg(function, arguments).toStdString());
}

}  // namespace

PageBadges::PageBadges(TMultiDownloader& queue, PlayerStrip& player, PageBrowser& page)
    : QObject(&page), queue_(queue), player_(player), page_(page) {
  stateChanged_ =
      queue_.OnStateChanged.Subscribe([this](TDownloadList&, int, EDownloadState state) {
        if (state == KFailed || state == KReady) failuresChanged_ = true;
      });
  // A saved list of thousands loads, and a run changes states, many times in one turn of the
  // event loop: the marks follow once per turn, and only when they can have changed.
  listChanged_ = queue_.OnListChanged.Subscribe([this] {
    const uint64_t membership = queue_.DownloadList().Membership();
    // A refresh already queued, or a list whose membership is unchanged with no failure or restart
    // since, needs nothing more.
    if (refreshDue_ || (membership == seenMembership_ && !failuresChanged_)) return;
    seenMembership_ = membership;
    failuresChanged_ = false;
    refreshDue_ = true;
    QTimer::singleShot(0, this, [this] {
      refreshDue_ = false;
      // Compared with the last sent list, so an unchanged set runs no script.
      if (QStringList songs = QueuedSongs(); songs != shownQueued_) ShowQueuedSongs(songs);
    });
  });
  connect(&page_, &QWebEngineView::loadFinished, this, [this](bool ok) {
    if (ok) ShowQueuedSongs(QueuedSongs());
  });
  connect(&player_, &PlayerStrip::changed, this, &PageBadges::PlayerChanged);
}

QStringList PageBadges::QueuedSongs() const {
  QStringList songs;
  const TDownloadList& list = queue_.DownloadList();
  for (int index = 0; index < list.Count(); ++index) {
    const TDownloadItem& task = *list.Items(index);
    const std::string id = Read(task.Comment, taskparam::Id);
    if (task.State() != KFailed && !id.empty()) songs << QString::fromStdString(id);
  }
  return songs;
}

void PageBadges::ShowQueuedSongs(QStringList songs) {
  shownQueued_ = std::move(songs);
  const QByteArray ids =
      QJsonDocument(QJsonArray::fromStringList(shownQueued_)).toJson(QJsonDocument::Compact);
  RunIfDefined(page_, "ShowDIcons", QString::fromUtf8(ids));
}

void PageBadges::PlayerChanged() {
  const PlayerState state = player_.Player().State();
  const bool previewing = state == PlayerState::kWaiting || state == PlayerState::kPlaying ||
                          state == PlayerState::kPaused;
  // The mark is hidden once, on the change out of previewing, not on every later player change.
  if (shownPlaying_ && !previewing) RunIfDefined(page_, "HideIcon");
  shownPlaying_ = previewing;
}

}  // namespace tunevale
