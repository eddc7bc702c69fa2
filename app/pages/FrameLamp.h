#pragma once
// A lamp: the type and address of the value it shows, and its states with
// the condition each one shows under.
#include "app/pages/ObjectPage.h"

class QComboBox;
class TFrameStatus;
class TZmLamp;

class TFrameLamp : public TFrameObject {
  Q_OBJECT
public:
  explicit TFrameLamp(QWidget* parent = nullptr);
  TZmLamp* Lamp() const;

  QComboBox* cbxFormat;
  TZmAddressField* edtRead;
  TFrameStatus* Status;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmLamp"); }
  void BindObject() override;
};
