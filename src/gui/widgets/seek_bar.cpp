/*
 * Makes a left click on the slider's groove jump straight to the clicked value and report it
 * through clickedTo; presses on the handle, other buttons or an empty range keep QSlider's own
 * handling.
 */
#include "gui/widgets/seek_bar.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace tunevale {

SeekBar::SeekBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void SeekBar::mousePressEvent(QMouseEvent* event) {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect handle =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  const QPoint at = event->position().toPoint();
  if (event->button() != Qt::LeftButton || handle.contains(at) || maximum() <= minimum()) {
    QSlider::mousePressEvent(event);
    return;
  }
  const QRect groove =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  // A 210-pixel groove and 10-pixel handle give span 200; a click 105 pixels into the groove
  // becomes position 100, which is 50 over a 0 to 100 range. The floor of 1 keeps span non-zero.
  const int span = std::max(1, groove.width() - handle.width());
  const int value = QStyle::sliderValueFromPosition(minimum(), maximum(),
                                                    at.x() - groove.x() - handle.width() / 2, span);
  setValue(value);
  event->accept();
  emit clickedTo(value);
}

}  // namespace tunevale
