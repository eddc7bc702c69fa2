#pragma once
// A point marker: its style, picked from the library's markers.
#include "app/pages/ObjectPage.h"

class QLabel;
class TZmCellGrid;
class TZmPoint;

class TFramePoint : public TFrameObject {
  Q_OBJECT
public:
  explicit TFramePoint(QWidget* parent = nullptr);
  TZmPoint* Point() const;

  QLabel* lblPattern;
  TZmCellGrid* dgPattern;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmPoint"); }
  void BindObject() override;
};
