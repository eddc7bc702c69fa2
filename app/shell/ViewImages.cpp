/*
 * Draws each view-command picture into a transparent, antialiased 20 by 20 pixmap and returns it
 * as an icon. The magnifier lambda draws a lens and handle, then a sign picked by a short string.
 * The bar lambda draws a filled box and line draws a mark-coloured stroke. Each lambda sets its
 * own pen and leaves it set, so a case's later shapes use whatever pen was set last.
 */
#include "app/shell/ViewImages.h"

#include <QPainter>
#include <QPixmap>

// A magnifier with its sign for the zoom; the grid as dots; snapping to
// objects as two boxes on a guide; the arrangements as bars against the
// line they meet or the spaces they share.
QIcon ViewImage(TZmViewImage image)
{
  QPixmap pm(20, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor ink(40, 60, 110), fill(200, 220, 250), mark(230, 140, 30);
  // This ink pen, 1.2 wide, is only the starting pen. The Grid case replaces it with no pen, and
  // the SnapObjects case sets a dashed pen after its bars.
  p.setPen(QPen(ink, 1.2));
  auto magnifier = [&](const QString& sign) {
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    // The handle is drawn thicker than the sign, and the pen is left at 1.4 once the magnifier is
    // drawn.
    p.setPen(QPen(ink, 2.4));
    p.drawLine(QPointF(12, 12), QPointF(17.5, 17.5));
    p.setPen(QPen(ink, 1.4));
    // Plus and minus share the horizontal stroke through the lens centre at (8, 8), which is 2.5 +
    // 11/2; plus adds the vertical stroke.
    if (sign == QLatin1String("+") || sign == QLatin1String("-")) p.drawLine(QPointF(5, 8), QPointF(11, 8));
    if (sign == QLatin1String("+")) p.drawLine(QPointF(8, 5), QPointF(8, 11));
    if (sign == QLatin1String("1")) {
      QFont f = p.font();
      // An 8-pixel bold font lets the 1:1 text fit inside the 11-pixel lens.
      f.setPixelSize(8);
      f.setBold(true);
      p.setFont(f);
      p.drawText(QRectF(2.5, 2.5, 11, 11), Qt::AlignCenter, QStringLiteral("1:1"));
    }
    // The fit sign is a square from 5.5 to 10.5, centred in the lens.
    if (sign == QLatin1String("[]")) p.drawRect(QRectF(5.5, 5.5, 5, 5));
  };
  auto bar = [&](QRectF r) {
    p.setPen(QPen(ink, 1));
    p.setBrush(fill);
    p.drawRect(r);
  };
  auto line = [&](QPointF a, QPointF b) {
    p.setPen(QPen(mark, 1.6));
    p.drawLine(a, b);
  };
  switch (image) {
    case TZmViewImage::ZoomIn: magnifier(QStringLiteral("+")); break;
    case TZmViewImage::ZoomOut: magnifier(QStringLiteral("-")); break;
    case TZmViewImage::Zoom100: magnifier(QStringLiteral("1")); break;
    case TZmViewImage::ZoomFit: magnifier(QStringLiteral("[]")); break;
    case TZmViewImage::Grid:
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      // A 4 by 4 grid of dots at a pitch of 4.3: the centres fall at 3.5, 7.8, 12.1 and 16.4, all
      // inside 20 pixels.
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) p.drawEllipse(QPointF(3.5 + x * 4.3, 3.5 + y * 4.3), 1.1, 1.1);
      p.setBrush(mark);
      // The marked square spans 7.8 to 12.2, between the second and third dots on each axis.
      p.drawRect(QRectF(7.8, 7.8, 4.4, 4.4));
      break;
    case TZmViewImage::SnapObjects:
      bar(QRectF(2.5, 3.5, 6, 6));
      bar(QRectF(11.5, 10.5, 6, 6));
      p.setPen(QPen(mark, 1.2, Qt::DashLine));
      // The dashed guide at x = 11.5 runs along the left edge of the second box.
      p.drawLine(QPointF(11.5, 1.5), QPointF(11.5, 18.5));
      break;
    case TZmViewImage::AlignLeft:
      bar(QRectF(3.5, 4.5, 12, 4)), bar(QRectF(3.5, 11.5, 8, 4));
      // In each alignment, both bars share the edge or centre that the mark line shows. For left
      // alignment, both bars start at 3.5, just right of the line at 2.5.
      line(QPointF(2.5, 1.5), QPointF(2.5, 18.5));
      break;
    case TZmViewImage::AlignCenter:
      bar(QRectF(3.5, 4.5, 13, 4)), bar(QRectF(6.5, 11.5, 7, 4));
      // The bars span 3.5 to 16.5 and 6.5 to 13.5, so both are centred on x = 10, where the line
      // is drawn.
      line(QPointF(10, 1.5), QPointF(10, 18.5));
      break;
    case TZmViewImage::AlignRight:
      bar(QRectF(4.5, 4.5, 12, 4)), bar(QRectF(8.5, 11.5, 8, 4));
      line(QPointF(17.5, 1.5), QPointF(17.5, 18.5));
      break;
    case TZmViewImage::AlignTop:
      bar(QRectF(4.5, 3.5, 4, 12)), bar(QRectF(11.5, 3.5, 4, 8));
      line(QPointF(1.5, 2.5), QPointF(18.5, 2.5));
      break;
    case TZmViewImage::AlignMiddle:
      bar(QRectF(4.5, 3.5, 4, 13)), bar(QRectF(11.5, 6.5, 4, 7));
      line(QPointF(1.5, 10), QPointF(18.5, 10));
      break;
    case TZmViewImage::AlignBottom:
      bar(QRectF(4.5, 4.5, 4, 12)), bar(QRectF(11.5, 8.5, 4, 8));
      line(QPointF(1.5, 17.5), QPointF(18.5, 17.5));
      break;
    case TZmViewImage::DistributeH:
      // Three equal bars leave equal gaps of 4 (4.5 to 8.5 and 11.5 to 15.5). The mark lines sit
      // under those gaps to show the shared spacing.
      bar(QRectF(1.5, 5.5, 3, 9)), bar(QRectF(8.5, 5.5, 3, 9)), bar(QRectF(15.5, 5.5, 3, 9));
      line(QPointF(5, 17.5), QPointF(8, 17.5)), line(QPointF(12, 17.5), QPointF(15, 17.5));
      break;
    case TZmViewImage::DistributeV:
      bar(QRectF(5.5, 1.5, 9, 3)), bar(QRectF(5.5, 8.5, 9, 3)), bar(QRectF(5.5, 15.5, 9, 3));
      line(QPointF(17.5, 5), QPointF(17.5, 8)), line(QPointF(17.5, 12), QPointF(17.5, 15));
      break;
    case TZmViewImage::SameWidth:
      bar(QRectF(3.5, 2.5, 13, 5)), bar(QRectF(3.5, 11.5, 13, 5));
      line(QPointF(3.5, 9.5), QPointF(16.5, 9.5));
      break;
    case TZmViewImage::SameHeight:
      bar(QRectF(2.5, 3.5, 5, 13)), bar(QRectF(11.5, 3.5, 5, 13));
      line(QPointF(9.5, 3.5), QPointF(9.5, 16.5));
      break;
    case TZmViewImage::SameSize:
      bar(QRectF(2.5, 2.5, 7, 7)), bar(QRectF(10.5, 10.5, 7, 7));
      line(QPointF(10.5, 2.5), QPointF(17.5, 2.5)), line(QPointF(2.5, 10.5), QPointF(2.5, 17.5));
      break;
  }
  // The painter is ended before the pixmap goes into the icon, so nothing is still painting on it.
  p.end();
  return QIcon(pm);
}
