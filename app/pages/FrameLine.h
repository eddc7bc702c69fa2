#pragma once
// A line: its pen, picked from widths and dash styles.
#include <functional>

#include "app/pages/ObjectPage.h"

class QLabel;
class TZmCellGrid;
class TZmLine;
class TZmPen;

class TFrameLine : public TFrameObject {
  Q_OBJECT
public:
  explicit TFrameLine(QWidget* parent = nullptr);
  TZmLine* Line() const;

  QLabel* lblPenStyle;
  TZmCellGrid* dgPenStyle;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmLine"); }
  void BindObject() override;
};

// The pen picker of the shape pages: 16 cells, widths 0 to 9 of the solid
// pen, then the dash styles; a pick writes the pen of `pen` through the page.
TZmCellGrid* MakePenPicker(TFrameObject* page, std::function<TZmPen*()> pen);
