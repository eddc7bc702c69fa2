#pragma once
// A bar: the value it shows with its maximum and minimum, filled or a
// moving block, and the edge it grows from.
#include "app/pages/ObjectPage.h"

class QComboBox;
class TZmBar;

class TFrameBar : public TFrameObject {
  Q_OBJECT
public:
  explicit TFrameBar(QWidget* parent = nullptr);
  TZmBar* Bar() const;

  QComboBox *cbxFormat, *cbxType, *cbxDirection;
  TZmAddressField *edtRead, *edtMax, *edtMin;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmBar"); }
  void BindObject() override;
};
