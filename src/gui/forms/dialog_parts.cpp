/*
 * Builds the named labels, check boxes and buttons of the fixed-layout dialogs, and moves a column
 * of fields right when a translated label outgrows the designed edge. Labels and check boxes take
 * their height from their size hint and stretch to the parent's right edge less kMargin.
 */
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
  // The width comes from the parent's current width, so the parent must be sized first, as the
  // dialogs do with setFixedSize. Example: at x 17 in a 295-pixel parent, the part is 295 - 17 - 8
  // = 270 wide.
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

void PlaceAfterLabels(const std::vector<std::pair<QLabel*, QWidget*>>& rows, int designedX,
                      bool keepWidth) {
  int column = designedX;
  for (const auto& [label, field] : rows) {
    // Example: a label at x 22 whose text needs 130 pixels moves the column from 140 to 22 + 130 +
    // 6 = 158. A 60-wide field ending at 199 then becomes 199 - 158 + 1 = 42 wide, or keeps 60
    // with keepWidth.
    column = std::max(column, label->x() + label->sizeHint().width() + kGap);
  }
  for (const auto& [label, field] : rows) {
    label->resize(column - label->x() - kGap, label->height());
    const int width = keepWidth ? field->width() : field->geometry().right() - column + 1;
    field->setGeometry(column, field->y(), width, field->height());
  }
}

}  // namespace tunevale
