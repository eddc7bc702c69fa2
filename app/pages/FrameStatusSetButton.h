#pragma once
// A press and release button: where and what it writes when pressed, where
// and what when released, and its looks.
#include "app/pages/ObjectPage.h"

class TFrameSafe;
class TFrameStatus;
class TZmBtnStatusSet;

class TFrameStatusSetButton : public TFrameObject {
  Q_OBJECT
public:
  explicit TFrameStatusSetButton(QWidget* parent = nullptr);
  TZmBtnStatusSet* Button() const;

  TZmAddressField *edtPressWriteAddr, *edtPressWriteValue, *edtReleaseWriteAddr, *edtReleaseWriteValue;
  TFrameStatus* Status;
  TFrameSafe* SafeRow;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmBtnStatusSet"); }
  void BindObject() override;
};

class QGridLayout;
class TZmWriteValue;
// The four fields of a press and release pair in two rows of `g` from `row`.
void PressReleaseRows(TFrameObject* page, QGridLayout* g, int row, const char* names[4],
                      std::function<TZmWriteValue*()> press, std::function<TZmWriteValue*()> release,
                      TZmAddressField* fields[4]);
