#pragma once

#include <QHash>
#include <QWidget>

#include <memory>
#include <string>

#include "gui/widgets/seek_bar.h"
#include "player/preview_player.h"
#include "views/player_view.h"

class QLabel;
class QSlider;
class QTimer;
class QToolButton;

namespace tunevale {

// The preview player strip in `pnPlayer`: title, state, play/pause, stop, previous, next,
// download, elapsed and total time, a position bar and the volume. It takes the
// "callbackvar" commands and raises the player's FSCommand events; the player itself runs in
// the core. A right click opens no menu.
class PlayerStrip final : public QWidget, public PlayerView {
  Q_OBJECT

 public:
  // noDevice: the output discards the samples; the strip says so once, quietly.
  PlayerStrip(NetworkThread& network, Dispatcher& ui, std::unique_ptr<AudioOutput> output,
              bool noDevice, QWidget* parent = nullptr);
  ~PlayerStrip() override;

  void SetCallbackVar(const std::string& command) override;

  PreviewPlayer& Player() { return player_; }
  // The state as the strip shows it.
  QString StateText() const;
  // The strip's words and accessible names: the texts "PLAYER_..." of the language (by name);
  // a name the language lacks keeps its English words.
  void SetTexts(QHash<QString, QString> texts);

 signals:
  // The player's state, title or failure changed.
  void changed();
  // The player's FSCommand events, for the main window's PlayerFSCommand.
  void commandRequested(const std::string& command, const std::string& args);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void Refresh();
  // The buttons' symbols in the palette's colours, painted again only when they change.
  void PaintSymbols();
  void ShowNoDeviceNotice();
  QString Text(const char* name, const char* english) const;
  void ApplyTexts();

  PreviewPlayer player_;
  bool noDevice_;
  bool noticeShown_ = false;
  bool noticeVisible_ = false;
  bool seeking_ = false;
  QToolButton* btnPrev_;
  QToolButton* btnPlay_;
  QToolButton* btnStop_;
  QToolButton* btnNext_;
  QToolButton* btnDownload_;
  QLabel* lbTitle_;
  QLabel* lbState_;
  QLabel* lbElapsed_;
  QLabel* lbTotal_;
  SeekBar* sbPosition_;
  QSlider* sbVolume_;
  QTimer* tmRefresh_;
  QLabel* volumeIcon_;
  QHash<QToolButton*, int> paintedSymbols_;
  QHash<QString, QString> texts_;
};

}  // namespace tunevale
