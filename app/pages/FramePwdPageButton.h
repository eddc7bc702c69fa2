#pragma once
// A password screen button: the screen it shows once the password read
// from its value is entered, and its looks.
#include "app/pages/ObjectPage.h"

class QComboBox;
class TFrameSafe;
class TFrameStatus;
class TZmButtonPwdPage;

class TFramePwdPageButton : public TFrameObject {
  Q_OBJECT
public:
  explicit TFramePwdPageButton(QWidget* parent = nullptr);
  TZmButtonPwdPage* Button() const;

  QComboBox *cbxScene, *cbxPwdFormat;
  TZmAddressField* edtPwdRead;
  TFrameStatus* Status;
  TFrameSafe* SafeRow;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmButtonPwdPage"); }
  void BindObject() override;
};
