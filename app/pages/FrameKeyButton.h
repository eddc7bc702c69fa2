#pragma once
// A key button: the key code it sends, and its looks.
#include "app/pages/ObjectPage.h"

class QComboBox;
class TFrameSafe;
class TFrameStatus;
class TZmButtonKey;

class TFrameKeyButton : public TFrameObject {
  Q_OBJECT
public:
  explicit TFrameKeyButton(QWidget* parent = nullptr);
  TZmButtonKey* Button() const;

  QComboBox* cbxNormal;
  TFrameStatus* Status;
  TFrameSafe* SafeRow;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmButtonKey"); }
  void BindObject() override;
};
