#pragma once
// A number entry: as the number display, with the limits of the value
// entered, where it is written, and the offset and scale between the
// controller's value and the number shown (the calculator finds them from
// two ranges).
#include "app/pages/FrameNum.h"

class QLineEdit;
class QPushButton;
class TFrameSafe;
class TZmEditNum;

class TFrameEditNum : public TFrameNum {
  Q_OBJECT
public:
  explicit TFrameEditNum(QWidget* parent = nullptr);
  TZmEditNum* Input() const;
  void Calculate();

  TZmAddressField *edtMaxValue, *edtMinValue, *edtWrite;
  QLineEdit *edtValueOffset, *edtValueScale;
  TFrameSafe* SafeRow;
  QPushButton* btnCalculate;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmEditNum"); }
  void BindObject() override;
  TZmReadValue* Value() const override;
  TZmDisplayNumInf* NumberFormat() const override;
  TZmMultiText* Entry() const override;
  std::string Sample() const override;
  void ScaleEdited(const QString& text);
};

// Whether a text is a scale the panel can use: a decimal number (C locale,
// nothing after it) that single precision holds.
bool ValueScaleValid(const std::string& text);
