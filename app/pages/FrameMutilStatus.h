#pragma once
// A multi-state input: the value it reads (with its limits) and where it
// writes, and its states with the value of each.
#include "app/pages/ObjectPage.h"

class QComboBox;
class TFrameSafe;
class TFrameStatus;
class TZmMutilStatus;

class TFrameMutilStatus : public TFrameObject {
  Q_OBJECT
public:
  explicit TFrameMutilStatus(QWidget* parent = nullptr);
  TZmMutilStatus* Input() const;

  QComboBox* cbxFormat;
  TZmAddressField *edtRead, *edtMaxValue, *edtMinValue, *edtWrite;
  TFrameStatus* Status;
  TFrameSafe* SafeRow;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmMutilStatus"); }
  void BindObject() override;
};
