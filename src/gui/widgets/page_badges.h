#pragma once

#include <QObject>
#include <QStringList>

#include <cstdint>

#include "download/multi_downloader.h"
#include "util/event.h"

namespace tunevale {

class PageBrowser;
class PlayerStrip;

// Keeps the result page's "Queued" and "Playing" marks true: a song is marked queued while the
// download list holds a task for it that has not failed (also on a page shown later), and the
// previewed entry loses its mark once the player stopped, came to the end or failed.
class PageBadges final : public QObject {
 public:
  PageBadges(TMultiDownloader& queue, PlayerStrip& player, PageBrowser& page);

 private:
  QStringList QueuedSongs() const;
  void ShowQueuedSongs(QStringList songs);
  void PlayerChanged();

  TMultiDownloader& queue_;
  PlayerStrip& player_;
  PageBrowser& page_;
  Subscription listChanged_;
  Subscription stateChanged_;
  QStringList shownQueued_;
  bool refreshDue_ = false;
  // What can change the marks: tasks that come or go, and tasks that fail or start again.
  uint64_t seenMembership_ = 0;
  bool failuresChanged_ = false;
  bool shownPlaying_ = false;
};

}  // namespace tunevale
