/*
 * Edits a point marker's style on a 16-by-2 grid of cells, each drawn from the graphics library's
 * point style with the same index. A pick writes the cell index as the point's Type, and
 * BindObject selects the cell of the current Type, so cell n and style n always match.
 */
#include "app/pages/FramePoint.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>

#include "app/pages/CellGrid.h"
#include "app/pages/PageSupport.h"
#include "graphics/StyleLibrary.h"
#include "model/Shapes.h"

TFramePoint::TFramePoint(QWidget* parent) : TFrameObject("FramePoint", 78, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  lblPattern = PageLabel(gbxCaption, "lblPattern");
  dgPattern = new TZmCellGrid(gbxCaption, "dgPattern", 16, 2, QSize(22, 22));
  g->addWidget(lblPattern, 0, 0, Qt::AlignTop);
  g->addWidget(dgPattern, 0, 1, Qt::AlignLeft | Qt::AlignTop);
  g->setColumnStretch(2, 1);
  g->setRowStretch(1, 1);
  // Each cell shows the marker's pattern, two screen pixels per panel pixel.
  dgPattern->DrawCell = [this](QPainter& p, const QRect& r, int n) {
    const TZmPointStyle* style = TZmGraphicsDB::Global().PointStyle(n);
    // A cell with no style stays blank.
    if (!style) return;
    // The 8-by-8 marker is drawn at 2 pixels per dot, so 16 by 16, centred. In a 22-pixel cell the
    // offset is (22 - 16) / 2 = 3.
    const int x0 = r.left() + (r.width() - 16) / 2, y0 = r.top() + (r.height() - 16) / 2;
    // Bit 0x80 >> x is column x, so the highest bit of each Marker byte is the leftmost dot.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (style->Marker[y] & (0x80 >> x)) p.fillRect(x0 + 2 * x, y0 + 2 * y, 2, 2, palette().text());
  };
  dgPattern->OnPick = [this](int cell) {
    if (TZmPoint* pt = Point()) Write({}, [&] { pt->Type = static_cast<uint32_t>(cell); });
  };
}

TZmPoint* TFramePoint::Point() const { return dynamic_cast<TZmPoint*>(Bound); }

void TFramePoint::BindObject() { dgPattern->SetSelected(static_cast<int>(Point()->Type)); }
