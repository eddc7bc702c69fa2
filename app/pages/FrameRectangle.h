#pragma once
// The outlined and filled shapes (ellipse, rectangle, rounded rectangle,
// arc, pie, chord, polyline): the pen, and the fill picked from the
// library's patterns (the first cell fills nothing).
#include "app/pages/ObjectPage.h"

class QLabel;
class TZmCellGrid;
class TZmGraphic;

class TFrameRectangle : public TFrameObject {
  Q_OBJECT
public:
  explicit TFrameRectangle(QWidget* parent = nullptr);
  int GetImageIndex() override;
  TZmGraphic* Shape() const;

  QLabel *lblPenStyle, *lblBrushStyle;
  TZmCellGrid *dgPenStyle, *dgBrushStyle;

protected:
  bool Takes(TZmComponent* c) const override;
  void BindObject() override;
};
