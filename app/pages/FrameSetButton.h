#pragma once
// A value button: how it writes (a value entered on the keypad, a
// constant, a step), where, the constant or step, the limits, the type of
// the value and, for entered values, how the keypad shows it; its looks.
#include <memory>

#include "app/pages/ObjectPage.h"

class QComboBox;
class TFrameSafe;
class TFrameStatus;
class TZmButtonSetValue;
class TZmNumberControls;

class TFrameSetButton : public TFrameObject {
  Q_OBJECT
public:
  explicit TFrameSetButton(QWidget* parent = nullptr);
  ~TFrameSetButton() override;
  TZmButtonSetValue* Button() const;

  QComboBox* cbxAction;
  TZmAddressField *edtAddress, *edtRule, *edtMaxValue, *edtMinValue;
  std::unique_ptr<TZmNumberControls> Number;
  TFrameStatus* Status;
  TFrameSafe* SafeRow;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmButtonSetValue"); }
  void BindObject() override;
  // The constant or step is for Types 1 and 2; the display format for 0.
  void ShowForType();
};
