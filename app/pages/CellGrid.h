#pragma once
// A grid of picture cells the pages pick from: point markers, pen widths
// and dashes, fill patterns, bevels, scale layouts and library pictures.
// Cell n lies at column n mod columns, row n / columns; a click picks the
// cell under the pointer, and the chosen cell is framed.
#include <QImage>
#include <QWidget>
#include <functional>

class QPainter;
class TZmDC;
class TZmModel;

class TZmCellGrid : public QWidget {
  Q_OBJECT
public:
  TZmCellGrid(QWidget* parent, const char* name, int columns, int rows, QSize cell);
  void SetGrid(int columns, int rows);
  // Cells that exist (the last row may be short); all by default.
  void SetCount(int count);
  void SetSelected(int cell);
  int CellAt(QPoint p) const;
  QRect CellRect(int cell) const;
  // As a click on the cell.
  void Pick(int cell);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  int Columns, Rows, Count = -1, Selected = -1;
  QSize Cell;
  // Draws one cell's content into its rectangle (inside the frame).
  std::function<void(QPainter&, const QRect&, int)> DrawCell;
  std::function<void(int)> OnPick;

protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
};

// A copy of what a drawing context holds.
QImage ImageOf(const TZmDC& dc);
// A cell drawn by our own rasteriser, as the panel shows it: the model's
// background, then `draw` with the model's foreground colour value.
QImage DrawnCell(const TZmModel* model, QSize size, const std::function<void(TZmDC&, uint32_t fg)>& draw);
