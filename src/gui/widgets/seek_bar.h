#pragma once

#include <QSlider>

namespace tunevale {

// The player's position bar: a click beside the handle moves it to the place clicked, as a
// person expects of a song's position, not one page step towards it.
class SeekBar : public QSlider {
  Q_OBJECT

 public:
  explicit SeekBar(QWidget* parent = nullptr);

 signals:
  void clickedTo(int value);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace tunevale
