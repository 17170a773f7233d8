/*
 * Draws the button itself as underlined text centred in its rectangle, in the palette's button
 * text colour, adding the style's focus frame while focused; construction makes it flat with a
 * hand cursor.
 */
#include "gui/widgets/link_button.h"

#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace tunevale {

LinkButton::LinkButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
}

void LinkButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QFont underlined = font();
  underlined.setUnderline(true);
  painter.setFont(underlined);
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

}  // namespace tunevale
