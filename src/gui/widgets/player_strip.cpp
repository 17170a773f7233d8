/*
 * Builds the preview player strip and keeps it in step with the PreviewPlayer it owns. Buttons,
 * the position bar and the volume slider call into the player; the player's OnChange callback and
 * a 100 ms timer both call Refresh, which rebuilds the labels, the play/pause symbol and the
 * position from the player's current state. Words come from a name-to-text table with English
 * fallbacks, applied at construction and on each SetTexts. The seeking_ flag, set while the
 * position bar is dragged, stops Refresh from moving the bar under the user's hand.
 */
#include "gui/widgets/player_strip.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace tunevale {

namespace {

constexpr int kRefreshMs = 100;
constexpr int kNoticeMs = 8000;

QString Clock(double seconds) {
  // Negative times show as 0:00 and fractions are cut off: 125.7 s gives "2:05". Minutes do not
  // wrap into hours, so 3725 s gives "62:05".
  const int whole = static_cast<int>(std::max(0.0, seconds));
  return QString("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QChar('0'));
}

// The style's media symbol in the text colour of the palette, so that it stays visible on a
// dark skin as on a light one.
QIcon Symbol(const QWidget& widget, QStyle::StandardPixmap symbol) {
  QPixmap pixmap = widget.style()->standardIcon(symbol).pixmap(QSize(32, 32));
  QPainter painter(&pixmap);
  // SourceIn keeps the symbol's shape and alpha but replaces its colours with the fill.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(pixmap.rect(), widget.palette().color(QPalette::ButtonText));
  painter.end();
  return QIcon(pixmap);
}

// Named "btn" + name; its words come with the strip's texts.
QToolButton* MediaButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString("btn") + name);
  // The symbol is kept as a property so PaintSymbols can paint it and notice when it changes, as
  // the play button's does.
  button->setProperty("symbol", static_cast<int>(icon));
  button->setIconSize(QSize(20, 20));
  button->setAutoRaise(true);
  // Reached with Tab but not focused by a click.
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

}  // namespace

PlayerStrip::PlayerStrip(NetworkThread& network, Dispatcher& ui,
                         std::unique_ptr<AudioOutput> output, bool noDevice, QWidget* parent)
    : QWidget(parent), player_(network, ui, std::move(output)), noDevice_(noDevice) {
  setObjectName("Player");
  // 800 × 70 where there is room; narrower in a window that leaves less.
  setFixedHeight(70);
  setMinimumWidth(560);
  setMaximumWidth(800);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  resize(800, 70);
  // A right click here is no business of any menu, ours or a parent's.
  setContextMenuPolicy(Qt::PreventContextMenu);

  btnPrev_ = MediaButton(this, "Previous", QStyle::SP_MediaSkipBackward);
  btnPlay_ = MediaButton(this, "Play", QStyle::SP_MediaPlay);
  btnStop_ = MediaButton(this, "Stop", QStyle::SP_MediaStop);
  btnNext_ = MediaButton(this, "Next", QStyle::SP_MediaSkipForward);
  btnPlay_->setIconSize(QSize(26, 26));
  btnDownload_ = MediaButton(this, "Download", QStyle::SP_ArrowDown);
  // The download button keeps the style's own icon; PaintSymbols recolours only the four media
  // buttons.
  btnDownload_->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  btnDownload_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnDownload_->setAutoRaise(false);

  lbTitle_ = new QLabel(this);
  lbTitle_->setObjectName("lbTitle");
  QFont titleFont = lbTitle_->font();
  titleFont.setBold(true);
  lbTitle_->setFont(titleFont);
  lbTitle_->setTextFormat(Qt::PlainText);
  lbTitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  lbState_ = new QLabel(this);
  lbState_->setObjectName("lbState");
  lbState_->setTextFormat(Qt::PlainText);
  lbState_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lbState_->setForegroundRole(QPalette::PlaceholderText);
  lbElapsed_ = new QLabel("0:00", this);
  lbElapsed_->setObjectName("lbElapsed");
  lbTotal_ = new QLabel("0:00", this);
  lbTotal_->setObjectName("lbTotal");
  for (QLabel* time : {lbElapsed_, lbTotal_}) {
    // Wide enough for "00:00" plus a margin, so the layout does not shift as the digits change.
    time->setMinimumWidth(fontMetrics().horizontalAdvance("00:00") + 4);
    time->setAlignment(Qt::AlignCenter);
  }

  sbPosition_ = new SeekBar(this);
  sbPosition_->setObjectName("sbPosition");
  // An empty range until Refresh learns a duration.
  sbPosition_->setRange(0, 0);
  sbVolume_ = new QSlider(Qt::Horizontal, this);
  sbVolume_->setObjectName("sbVolume");
  sbVolume_->setRange(0, 100);
  sbVolume_->setValue(100);
  sbVolume_->setFixedWidth(80);
  auto* volumeIcon = new QLabel(this);
  volumeIcon->setObjectName("lbVolume");
  volumeIcon_ = volumeIcon;

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 4, 8, 4);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(2);
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(0);
  for (QToolButton* button : {btnPrev_, btnPlay_, btnStop_, btnNext_}) buttons->addWidget(button);
  // Column 0 holds the media buttons over both rows; row 0 has title and state over columns 1 to 3
  // and download at the right; row 1 has elapsed time, position bar, total time and volume. Only
  // the position bar's column stretches.
  grid->addLayout(buttons, 0, 0, 2, 1);
  auto* top = new QHBoxLayout();
  top->setSpacing(12);
  top->addWidget(lbTitle_, 1);
  top->addWidget(lbState_);
  grid->addLayout(top, 0, 1, 1, 3);
  grid->addWidget(lbElapsed_, 1, 1);
  grid->addWidget(sbPosition_, 1, 2);
  grid->addWidget(lbTotal_, 1, 3);
  auto* volume = new QHBoxLayout();
  volume->setSpacing(4);
  volume->addWidget(volumeIcon);
  volume->addWidget(sbVolume_);
  grid->addLayout(volume, 1, 4);
  grid->addWidget(btnDownload_, 0, 4, Qt::AlignRight);
  grid->setColumnStretch(2, 1);

  // Both callbacks capture this; the destructor clears them.
  player_.OnFSCommand = [this](const std::string& command, const std::string& args) {
    emit commandRequested(command, args);
  };
  player_.OnChange = [this] {
    Refresh();
    emit changed();
  };
  connect(btnPlay_, &QToolButton::clicked, this, [this] {
    player_.PlayPause();
    // Refreshed at once, so the play symbol flips without waiting for the next timer tick.
    Refresh();
  });
  connect(btnStop_, &QToolButton::clicked, this, [this] { player_.Stop(); });
  connect(btnPrev_, &QToolButton::clicked, this, [this] { player_.Previous(); });
  connect(btnNext_, &QToolButton::clicked, this, [this] { player_.Next(); });
  connect(btnDownload_, &QToolButton::clicked, this, [this] { player_.Download(); });
  connect(sbPosition_, &QSlider::sliderPressed, this, [this] { seeking_ = true; });
  connect(sbPosition_, &QSlider::sliderReleased, this, [this] {
    seeking_ = false;
    // The bar counts milliseconds and Seek takes seconds: 83500 seeks to 83.5 s.
    player_.Seek(sbPosition_->value() / 1000.0);
  });
  connect(sbPosition_, &SeekBar::clickedTo, this,
          [this](int value) { player_.Seek(value / 1000.0); });
  // Keys on the bar move it without a drag.
  connect(sbPosition_, &QSlider::actionTriggered, this, [this](int action) {
    // SliderMove is a drag, already sought on release. For key and page steps the value is set
    // only after this signal, so it is read one event-loop turn later; if a drag began meanwhile,
    // its release seeks instead.
    if (action == QAbstractSlider::SliderMove) return;
    QTimer::singleShot(0, this, [this] {
      if (!seeking_) player_.Seek(sbPosition_->value() / 1000.0);
    });
  });
  connect(sbVolume_, &QSlider::valueChanged, this,
          [this](int value) { player_.SetVolume(value / 100.0); });

  ApplyTexts();

  tmRefresh_ = new QTimer(this);
  tmRefresh_->setInterval(kRefreshMs);
  connect(tmRefresh_, &QTimer::timeout, this, [this] { Refresh(); });
  tmRefresh_->start();
  // Shows the player's state before the first timer tick.
  Refresh();
}

PlayerStrip::~PlayerStrip() {
  // Cleared first, so a late call from the player cannot reach a widget being torn down.
  player_.OnChange = nullptr;
  player_.OnFSCommand = nullptr;
}

void PlayerStrip::SetCallbackVar(const std::string& command) {
  player_.SetCallbackVar(command);
  // A prefix test: only commands starting "Play," can bring up the notice.
  if (command.rfind("Play,", 0) == 0) ShowNoDeviceNotice();
}

void PlayerStrip::ShowNoDeviceNotice() {
  // At most once per strip, and only when the output has no device.
  if (!noDevice_ || noticeShown_) return;
  noticeShown_ = true;
  noticeVisible_ = true;
  // The notice disappears after eight seconds; Refresh redraws the state without it.
  QTimer::singleShot(kNoticeMs, this, [this] {
    noticeVisible_ = false;
    Refresh();
  });
}

void PlayerStrip::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    // A new palette or style makes every painted symbol stale, so the cache is emptied and all are
    // painted again.
    paintedSymbols_.clear();
    PaintSymbols();
  }
}

void PlayerStrip::PaintSymbols() {
  // The volume symbol never changes, so it is painted only on the first call or after the cache
  // was emptied.
  if (paintedSymbols_.isEmpty()) {
    volumeIcon_->setPixmap(Symbol(*volumeIcon_, QStyle::SP_MediaVolume).pixmap(16, 16));
  }
  for (QToolButton* button : {btnPrev_, btnPlay_, btnStop_, btnNext_}) {
    const int symbol = button->property("symbol").toInt();
    // -1 marks a button never painted; a button whose symbol is unchanged is skipped.
    if (paintedSymbols_.value(button, -1) == symbol) continue;
    paintedSymbols_[button] = symbol;
    button->setIcon(Symbol(*button, static_cast<QStyle::StandardPixmap>(symbol)));
  }
}

QString PlayerStrip::Text(const char* name, const char* english) const {
  // A name the language lacks keeps its English words.
  return texts_.value(QString::fromLatin1(name), QString::fromUtf8(english));
}

void PlayerStrip::SetTexts(QHash<QString, QString> texts) {
  texts_ = std::move(texts);
  ApplyTexts();
}

void PlayerStrip::ApplyTexts() {
  setAccessibleName(Text("PLAYER_Name", "Preview player"));
  const std::pair<QToolButton*, QString> buttons[] = {
      {btnPrev_, Text("PLAYER_Previous", "Previous")},
      {btnStop_, Text("PLAYER_Stop", "Stop")},
      {btnNext_, Text("PLAYER_Next", "Next")},
      {btnDownload_, Text("PLAYER_Download", "Download")},
  };
  for (const auto& [button, name] : buttons) {
    button->setAccessibleName(name);
    button->setToolTip(name);
  }
  // The download button also shows its word beside the icon.
  btnDownload_->setText(Text("PLAYER_Download", "Download"));
  sbPosition_->setAccessibleName(Text("PLAYER_Position", "Position"));
  sbVolume_->setAccessibleName(Text("PLAYER_Volume", "Volume"));
  Refresh();
}

QString PlayerStrip::StateText() const {
  switch (player_.State()) {
    case PlayerState::kEmpty: return Text("PLAYER_Empty", "Choose a song to listen to");
    case PlayerState::kWaiting: return Text("PLAYER_Waiting", "Waiting…");
    case PlayerState::kPlaying: return Text("PLAYER_Playing", "Playing");
    case PlayerState::kPaused: return Text("PLAYER_Paused", "Paused");
    case PlayerState::kStopped: return Text("PLAYER_Stopped", "Stopped");
    case PlayerState::kFailed: return Text("PLAYER_Failed", "Failed");
  }
  return {};
}

void PlayerStrip::Refresh() {
  const PlayerState state = player_.State();
  // Waiting counts as sounding: the stop button works and the notice can show.
  const bool sounding = state == PlayerState::kPlaying || state == PlayerState::kWaiting;
  const QString playName =
      state == PlayerState::kPlaying ? Text("PLAYER_Pause", "Pause") : Text("PLAYER_Play", "Play");
  btnPlay_->setAccessibleName(playName);
  btnPlay_->setToolTip(playName);
  btnPlay_->setProperty("symbol",
                        static_cast<int>(state == PlayerState::kPlaying ? QStyle::SP_MediaPause
                                                                        : QStyle::SP_MediaPlay));
  PaintSymbols();
  // Stop is enabled while playing, waiting or paused, and disabled when empty, stopped or failed.
  btnStop_->setEnabled(sounding || state == PlayerState::kPaused);

  // Long titles end in an ellipsis; the whole title is the label's tool tip.
  const QString title = QString::fromStdString(player_.Title());
  // Cut to the label's current width: a title wider than the label ends in "…".
  lbTitle_->setText(lbTitle_->fontMetrics().elidedText(title, Qt::ElideRight, lbTitle_->width()));
  lbTitle_->setToolTip(title);
  // The no-device notice is added only while sound is meant to play.
  lbState_->setText(noticeVisible_ && sounding
                        ? StateText() + " · " + Text("PLAYER_NoSoundDevice", "no sound device")
                        : StateText());
  // Why it failed, for whoever wants to know.
  lbState_->setToolTip(state == PlayerState::kFailed ? QString::fromStdString(player_.Failure())
                                                     : QString());

  const double duration = player_.Duration().value_or(0);
  if (!seeking_) {
    // Milliseconds: a 200.5 s track gives the range 0 to 200500; an unknown duration gives 0 to 0.
    sbPosition_->setRange(0, static_cast<int>(std::lround(duration * 1000)));
    sbPosition_->setValue(static_cast<int>(std::lround(player_.Position() * 1000)));
  }
  // Seeking is off while the duration is unknown or zero.
  sbPosition_->setEnabled(duration > 0);
  // While dragging, the elapsed time follows the drag target, not the player.
  lbElapsed_->setText(Clock(seeking_ ? sbPosition_->value() / 1000.0 : player_.Position()));
  lbTotal_->setText(duration > 0 ? Clock(duration) : QString("0:00"));
}

}  // namespace tunevale
