/*
 * Implements the cell grid's geometry, hit testing, selection and painting, plus helpers that turn
 * a drawing context's 16-bit pixels into a QImage. Cells are numbered row by row. CellAt and Pick
 * reject cells beyond Count, and paintEvent draws only existing cells, then frames Selected on
 * top.
 */
#include "app/pages/CellGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "devices/Model.h"
#include "graphics/DC.h"
#include "model/Component.h"

// Columns is at least 1, so the modulo and division in CellRect and the sizing never use zero.
TZmCellGrid::TZmCellGrid(QWidget* parent, const char* name, int columns, int rows, QSize cell)
    : QWidget(parent), Columns(std::max(1, columns)), Rows(std::max(0, rows)), Cell(cell)
{
  setObjectName(QLatin1String(name));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
}

void TZmCellGrid::SetGrid(int columns, int rows)
{
  Columns = std::max(1, columns);
  Rows = std::max(0, rows);
  updateGeometry();
  update();
}

void TZmCellGrid::SetCount(int count)
{
  Count = count;
  update();
}

void TZmCellGrid::SetSelected(int cell)
{
  if (Selected == cell) return;
  Selected = cell;
  update();
}

QSize TZmCellGrid::sizeHint() const { return {Columns * Cell.width() + 1, Rows * Cell.height() + 1}; }

QRect TZmCellGrid::CellRect(int cell) const
{
  if (cell < 0) return {};
  // One pixel larger than the cell so neighbours share border lines. For example, cell 5 of 4
  // columns with 20×20 cells lies at (20, 20), sized 21×21.
  return {(cell % Columns) * Cell.width(), (cell / Columns) * Cell.height(), Cell.width() + 1, Cell.height() + 1};
}

int TZmCellGrid::CellAt(QPoint p) const
{
  if (p.x() < 0 || p.y() < 0 || Cell.width() <= 0 || Cell.height() <= 0) return -1;
  const int column = p.x() / Cell.width(), row = p.y() / Cell.height();
  if (column >= Columns || row >= Rows) return -1;
  const int cell = row * Columns + column;
  // A negative Count means every grid cell exists.
  return Count >= 0 && cell >= Count ? -1 : cell;
}

void TZmCellGrid::Pick(int cell)
{
  // Only existing cells reach SetSelected and OnPick; −1 from CellAt is ignored.
  if (cell < 0 || cell >= Columns * Rows || (Count >= 0 && cell >= Count)) return;
  SetSelected(cell);
  if (OnPick) OnPick(cell);
}

void TZmCellGrid::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.fillRect(rect(), palette().base());
  const int cells = Count >= 0 ? std::min(Count, Columns * Rows) : Columns * Rows;
  for (int n = 0; n < cells; ++n) {
    const QRect r = CellRect(n);
    p.setPen(palette().mid().color());
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (DrawCell) {
      p.save();
      // The 2-pixel inset keeps cell content off the frame and selection lines.
      p.setClipRect(r.adjusted(2, 2, -2, -2));
      DrawCell(p, r.adjusted(2, 2, -2, -2), n);
      p.restore();
    }
  }
  if (Selected >= 0 && Selected < cells) {
    p.setPen(QPen(palette().highlight().color(), 2));
    p.drawRect(CellRect(Selected).adjusted(1, 1, -2, -2));
  }
}

void TZmCellGrid::mousePressEvent(QMouseEvent* e)
{
  if (e->button() == Qt::LeftButton) Pick(CellAt(e->position().toPoint()));
}

QImage ImageOf(const TZmDC& dc)
{
  if (!dc.Valid()) return {};
  // The stride is 2 bytes per pixel; the QImage only wraps the context's buffer, so the copy
  // detaches it from that memory.
  QImage image(reinterpret_cast<const uchar*>(dc.Pixels().data()), dc.Width(), dc.Height(), dc.Width() * 2,
               QImage::Format_RGB16);
  return image.copy();
}

QImage DrawnCell(const TZmModel* model, QSize size, const std::function<void(TZmDC&, uint32_t fg)>& draw)
{
  TZmDC dc(size.width(), size.height());
  if (!dc.Valid()) return {};
  TZmComponent::PrepareContext(dc, model);
  // Without a model the background is 0xFFFF and the foreground is 0.
  dc.Clear(model ? model->PaletteColor(static_cast<uint32_t>(model->BGColorIndex), 0) : 0xFFFF);
  draw(dc, model ? static_cast<uint32_t>(model->FGColorIndex) : 0);
  return ImageOf(dc);
}
