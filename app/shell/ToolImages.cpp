#include "app/shell/ToolImages.h"

#include <QPainter>
#include <QPixmap>

// Tool-bar pictures the platform style has none of, drawn here so that no
// two commands look alike: scissors, two pages, a page over a board, the
// layer commands as a stack whose marked sheet goes all the way or one
// step, and an arrow into a panel for the download.
QIcon ToolImage(int index)
{
  QPixmap pm(20, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor ink(40, 60, 110), sheet(200, 220, 250), mark(230, 140, 30);
  p.setPen(QPen(ink, 1.2));
  auto page = [&](QRectF r) {
    p.setBrush(Qt::white);
    p.drawRect(r);
    for (qreal y = r.top() + 3; y < r.bottom() - 1; y += 2.5) p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
  };
  auto stack = [&](int marked) {
    // Three sheets, 0 on top; `marked` is the one being moved.
    for (int i = 2; i >= 0; --i) {
      p.setBrush(i == marked ? mark : sheet);
      p.drawRect(QRectF(2.5, 3.5 + i * 4.5, 10, 4));
    }
  };
  auto arrow = [&](bool up, bool all) {
    p.setPen(QPen(ink, 1.6));
    const qreal x = 16.5, top = all ? 2.5 : 6.5, bottom = all ? 17.5 : 13.5;
    p.drawLine(QPointF(x, top), QPointF(x, bottom));
    const qreal tip = up ? top : bottom, back = up ? tip + 3.5 : tip - 3.5;
    p.drawLine(QPointF(x, tip), QPointF(x - 3, back));
    p.drawLine(QPointF(x, tip), QPointF(x + 3, back));
    if (all) p.drawLine(QPointF(x - 3.5, up ? top - 1 : bottom + 1), QPointF(x + 3.5, up ? top - 1 : bottom + 1));
  };
  switch (index) {
    case 5:  // cut
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(3, 12.5, 5, 5));
      p.drawEllipse(QRectF(12, 12.5, 5, 5));
      p.drawLine(QPointF(7, 13), QPointF(14, 2));
      p.drawLine(QPointF(13, 13), QPointF(6, 2));
      break;
    case 6:  // copy
      page(QRectF(2.5, 2.5, 10, 12));
      page(QRectF(7.5, 6.5, 10, 12));
      break;
    case 7:  // paste
      p.setBrush(QColor(200, 160, 100));
      p.drawRect(QRectF(2.5, 3.5, 12, 15));
      p.setBrush(QColor(150, 150, 150));
      p.drawRect(QRectF(5.5, 1.5, 6, 3));
      page(QRectF(8.5, 8.5, 9, 10));
      break;
    case 9:  // to the top
      stack(0), arrow(true, true);
      break;
    case 10:  // to the bottom
      stack(2), arrow(false, true);
      break;
    case 11:  // one step up
      stack(1), arrow(true, false);
      break;
    case 12:  // one step down
      stack(1), arrow(false, false);
      break;
    case 15:  // download: an arrow into a panel
      p.setBrush(QColor(70, 75, 85));
      p.drawRoundedRect(QRectF(2.5, 9.5, 15, 9), 1.5, 1.5);
      p.setBrush(sheet);
      p.drawRect(QRectF(4.5, 11.5, 7, 5));
      p.setPen(QPen(QColor(40, 140, 60), 2));
      p.drawLine(QPointF(14.5, 1.5), QPointF(14.5, 8));
      p.drawLine(QPointF(14.5, 9), QPointF(11.5, 5.5));
      p.drawLine(QPointF(14.5, 9), QPointF(17.5, 5.5));
      break;
    default:
      break;
  }
  p.end();
  return QIcon(pm);
}
