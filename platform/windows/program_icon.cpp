// The icon painted on a 32 by 32 grid, and scaled to every size a desktop asks for.
#include "platform/windows/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace win {
namespace {

constexpr int kGrid = 32;

void draw_page(QPainter& p) {
  QPainterPath page;
  page.moveTo(5, 2);
  page.lineTo(21, 2);
  // The slanted edge from (21, 2) to (27, 8) leaves the corner out; the grey triangle below is the
  // fold over it.
  page.lineTo(27, 8);
  page.lineTo(27, 30);
  page.lineTo(5, 30);
  page.closeSubpath();
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(Qt::white);
  p.drawPath(page);
  p.setBrush(QColor(210, 210, 210));
  p.drawPolygon(QPolygonF({QPointF(21, 2), QPointF(21, 8), QPointF(27, 8)}));
  p.setPen(QPen(QColor(90, 120, 200), 1));
  // Lines at 7, 10 and 13. The first ends at 18 because the fold reaches down to 8 from x = 21 on.
  for (int y = 7; y <= 13; y += 3) p.drawLine(8, y, y == 7 ? 18 : 24, y);
  // Lines at 22 and 25; the gap above them leaves room for the cut at 17.
  for (int y = 22; y <= 27; y += 3) p.drawLine(8, y, 24, y);
}

void draw_cut(QPainter& p) {
  QPen dashes(QColor(200, 40, 40), 1, Qt::DashLine);
  p.setPen(dashes);
  // Runs two units past the page on either side.
  p.drawLine(3, 17, 29, 17);
}

// Open scissors along the cut line: steel blades to the right, red rings to the left.
void draw_scissors(QPainter& p) {
  p.setPen(QPen(QColor(70, 70, 80), 0.8));
  p.setBrush(QColor(205, 210, 220));
  // The two blades mirror each other about the cut line: 15.6 and 18.4, like 11.5 and 22.5, lie
  // equally far from 17.
  p.drawPolygon(QPolygonF({QPointF(13.5, 15.6), QPointF(15.8, 18.4), QPointF(29.5, 11.5)}));
  p.drawPolygon(QPolygonF({QPointF(13.5, 18.4), QPointF(15.8, 15.6), QPointF(29.5, 22.5)}));
  p.setPen(QPen(QColor(70, 70, 80), 2.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(10.5, 13.8), QPointF(14.6, 17));
  p.drawLine(QPointF(10.5, 20.2), QPointF(14.6, 17));
  p.setPen(QPen(QColor(210, 40, 40), 2.2));
  // Without this the rings would be filled with the steel colour of the blades.
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(7.5, 11.5), 3.4, 2.8);
  p.drawEllipse(QPointF(7.5, 22.5), 3.4, 2.8);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 40, 40));
  // The pivot comes last, to lie over the blades and the shanks that meet here.
  p.drawEllipse(QPointF(14.6, 17), 1.1, 1.1);
}

QPixmap draw(int size) {
  QPixmap image(size, size);
  // A new pixmap has undefined contents, so it is cleared before painting.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Pen widths scale with the shapes: at size 48 the factor is 1.5, and a pen of 1 is 1.5 pixels
  // wide.
  p.scale(static_cast<qreal>(size) / kGrid, static_cast<qreal>(size) / kGrid);
  // The page is filled and would hide the cut and the scissors if it came later.
  draw_page(p);
  draw_cut(p);
  draw_scissors(p);
  return image;
}

}  // namespace

QIcon scissors_icon() {
  QIcon icon;
  // Each size is painted afresh from the shapes, which keeps edges sharper than stretching one
  // image.
  for (int size : kIconSizes) icon.addPixmap(draw(size));
  return icon;
}

}  // namespace win
