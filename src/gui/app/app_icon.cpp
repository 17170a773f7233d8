/*
 * Draws the program's icon at run time with QPainter, in several sizes that are packed into one
 * QIcon so each place that shows it can pick a close match. Each pixmap is a blue-to-violet
 * rounded square with a pair of white beamed notes. The notes are laid out on a 16-unit grid, so
 * they keep their proportions at every size.
 */
#include "gui/app/app_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tunevale {

namespace {

QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Inset by half a pixel on each side. For size 16 the square runs from 0.5 to 15.5, and the
  // corner radius is 3.52.
  const QRectF box(0.5, 0.5, size - 1.0, size - 1.0);
  QLinearGradient fill(box.topLeft(), box.bottomRight());
  fill.setColorAt(0, QColor(47, 111, 222));
  fill.setColorAt(1, QColor(123, 92, 214));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(box, size * 0.22, size * 0.22);
  // Two eighth notes joined by a beam.
  const qreal s = size / 16.0;
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(3.2 * s, 10.0 * s, 3.6 * s, 2.8 * s));
  painter.drawEllipse(QRectF(9.2 * s, 9.0 * s, 3.6 * s, 2.8 * s));
  QPainterPath stems;
  stems.addRect(QRectF(5.9 * s, 3.6 * s, 1.0 * s, 7.8 * s));
  stems.addRect(QRectF(11.9 * s, 2.6 * s, 1.0 * s, 7.8 * s));
  QPainterPath beam;
  beam.moveTo(5.9 * s, 3.6 * s);
  beam.lineTo(12.9 * s, 2.6 * s);
  beam.lineTo(12.9 * s, 4.6 * s);
  beam.lineTo(5.9 * s, 5.6 * s);
  beam.closeSubpath();
  // The stems and the beam overlap, so they are united and filled as one shape.
  painter.drawPath(stems.united(beam));
  return pixmap;
}

}  // namespace

QIcon AppIcon() {
  QIcon icon;
  // Drawn at each size rather than scaled from one pixmap, so small sizes stay sharp.
  for (int size : {16, 22, 24, 32, 48, 64, 128}) icon.addPixmap(DrawIcon(size));
  return icon;
}

}  // namespace tunevale
