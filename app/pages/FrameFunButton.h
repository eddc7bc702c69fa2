#pragma once
// A function button: the panel function it runs, and its looks.
#include "app/pages/ObjectPage.h"

class QComboBox;
class TFrameSafe;
class TFrameStatus;
class TZmButtonFun;

class TFrameFunButton : public TFrameObject {
  Q_OBJECT
public:
  explicit TFrameFunButton(QWidget* parent = nullptr);
  TZmButtonFun* Button() const;

  QComboBox* cbxFun;
  TFrameStatus* Status;
  TFrameSafe* SafeRow;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmButtonFun"); }
  void BindObject() override;
};
