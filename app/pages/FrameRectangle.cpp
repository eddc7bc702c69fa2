/*
 * Edits the pen and fill of the outlined shapes. The pen picker comes from MakePenPicker and
 * writes Shape()->Pen. The brush grid has 24-by-2 cells, each drawn as its pattern by the panel's
 * own drawing through DrawnCell. A pick writes the brush's StyleIndex as one step. BindObject
 * selects both current cells and repaints the grids.
 */
#include "app/pages/FrameRectangle.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>

#include "app/pages/CellGrid.h"
#include "app/pages/FrameLine.h"
#include "app/pages/PageSupport.h"
#include "graphics/DC.h"
#include "graphics/Pen.h"
#include "model/Shapes.h"

TFrameRectangle::TFrameRectangle(QWidget* parent) : TFrameObject("FrameRectangle", 104, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  lblPenStyle = PageLabel(gbxCaption, "lblPenStyle");
  dgPenStyle = MakePenPicker(this, [this]() -> TZmPen* { return Shape() ? Shape()->Pen : nullptr; });
  lblBrushStyle = PageLabel(gbxCaption, "lblBrushStyle");
  dgBrushStyle = new TZmCellGrid(gbxCaption, "dgBrushStyle", 24, 2, QSize(20, 20));
  g->addWidget(lblPenStyle, 0, 0);
  g->addWidget(dgPenStyle, 0, 1, Qt::AlignLeft);
  g->addWidget(lblBrushStyle, 1, 0, Qt::AlignTop);
  g->addWidget(dgBrushStyle, 1, 1, Qt::AlignLeft);
  g->setColumnStretch(2, 1);
  g->setRowStretch(2, 1);
  // Each cell is its pattern in the panel's colours; cell 0 fills nothing.
  dgBrushStyle->DrawCell = [this](QPainter& p, const QRect& r, int n) {
    // Each cell is rendered at its own size with foreground fg and brush style n. The rectangle
    // runs to Width() - 1 and Height() - 1, the last pixel, so the outline fits inside the cell.
    const QImage cell = DrawnCell(Model(), r.size(), [&](TZmDC& dc, uint32_t fg) {
      dc.SelectPen({fg, 1, 1, 0}, nullptr, 0);
      dc.SelectBrush({fg, n, 0, 0}, nullptr, 0);
      dc.Rectangle(0, 0, dc.Width() - 1, dc.Height() - 1);
    });
    p.drawImage(r.topLeft(), cell);
  };
  dgBrushStyle->OnPick = [this](int cell) {
    if (TZmGraphic* s = Shape()) Write({}, [&] { s->Brush->StyleIndex = cell; });
  };
}

bool TFrameRectangle::Takes(TZmComponent* c) const
{
  // Every outlined shape with a fill: the type codes from ellipse to polyline.
  return dynamic_cast<TZmGraphic*>(c) && c->TypeCode >= 2 && c->TypeCode <= 8;
}

TZmGraphic* TFrameRectangle::Shape() const { return dynamic_cast<TZmGraphic*>(Bound); }

// The result is -1 when no shape is bound.
int TFrameRectangle::GetImageIndex() { return Shape() ? Shape()->GetImageIndex() : -1; }

void TFrameRectangle::BindObject()
{
  dgPenStyle->SetSelected(Shape()->Pen->PickerCell());
  dgBrushStyle->SetSelected(Shape()->Brush->StyleIndex);
  // Both grids are repainted after selecting, so their cells are redrawn for the newly bound
  // shape.
  dgPenStyle->update();
  dgBrushStyle->update();
}
