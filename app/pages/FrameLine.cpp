/*
 * Page for a line, plus the pen-style picker. MakePenPicker draws 16 cells; each one sets a
 * temporary TZmPen to that cell and draws a horizontal stroke in the model's foreground colour. A
 * pick writes the cell into the bound pen through SetPickerCell, inside Write. BindObject
 * highlights the cell matching the stored pen.
 */
#include "app/pages/FrameLine.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>

#include "app/pages/CellGrid.h"
#include "app/pages/PageSupport.h"
#include "graphics/DC.h"
#include "graphics/Pen.h"
#include "model/Shapes.h"

TZmCellGrid* MakePenPicker(TFrameObject* page, std::function<TZmPen*()> pen)
{
  auto* grid = new TZmCellGrid(page->gbxCaption, "dgPenStyle", 16, 1, QSize(26, 22));
  grid->DrawCell = [page](QPainter& p, const QRect& r, int n) {
    // A local pen just for drawing; picking writes to the bound pen, not this one.
    TZmPen shown;
    shown.SetPickerCell(n);
    const QImage cell = DrawnCell(page->Model(), r.size(), [&](TZmDC& dc, uint32_t fg) {
      // Style and width come from the picked cell, and the colour is the foreground colour
      // DrawnCell supplies.
      dc.SelectPen({fg, shown.StyleIndex, shown.Width, 0}, nullptr, 0);
      const int y = dc.Height() / 2;
      // A stroke across the middle of the cell, two pixels in from the left and three from the
      // right edge.
      dc.Line(2, y, dc.Width() - 3, y);
    });
    p.drawImage(r.topLeft(), cell);
  };
  grid->OnPick = [page, pen](int cell) {
    // Nothing is written when no line is bound.
    if (TZmPen* p = pen()) page->Write({}, [&] { p->SetPickerCell(cell); });
  };
  return grid;
}

TFrameLine::TFrameLine(QWidget* parent) : TFrameObject("FrameLine", 60, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  lblPenStyle = PageLabel(gbxCaption, "lblPenStyle");
  dgPenStyle = MakePenPicker(this, [this]() -> TZmPen* { return Line() ? Line()->Pen : nullptr; });
  g->addWidget(lblPenStyle, 0, 0);
  g->addWidget(dgPenStyle, 0, 1, Qt::AlignLeft);
  g->setColumnStretch(2, 1);
  g->setRowStretch(1, 1);
}

TZmLine* TFrameLine::Line() const { return dynamic_cast<TZmLine*>(Bound); }

void TFrameLine::BindObject()
{
  dgPenStyle->SetSelected(Line()->Pen->PickerCell());
  // update() repaints the grid so the new selection shows.
  dgPenStyle->update();
}
