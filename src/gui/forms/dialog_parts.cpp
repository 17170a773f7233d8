#include "gui/forms/dialog_parts.h"

#include <algorithm>

namespace tunevale {

namespace {

constexpr int kMargin = 8;
constexpr int kGap = 6;

template <typename Part>
Part* Make(QWidget* parent, const char* name, const char* text, QPoint at) {
  auto* part = new Part(QString::fromUtf8(text), parent);
  part->setObjectName(QString::fromUtf8(name));
  part->setGeometry(at.x(), at.y(), parent->width() - at.x() - kMargin, part->sizeHint().height());
  return part;
}

}  // namespace

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, QPoint at) {
  return Make<QLabel>(parent, name, text, at);
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* text, QPoint at) {
  return Make<QCheckBox>(parent, name, text, at);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, QRect place) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setGeometry(place);
  return button;
}

void PlaceAfterLabel(QLabel& label, QWidget& field, int designedX) {
  label.resize(label.sizeHint().width(), label.height());
  field.move(std::max(designedX, label.x() + label.width() + kGap), field.y());
}

}  // namespace tunevale
