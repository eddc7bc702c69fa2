#pragma once
// A screen button: the screen it shows, and its looks.
#include "app/pages/ObjectPage.h"

class QComboBox;
class TFrameSafe;
class TFrameStatus;
class TZmButtonPage;

class TFramePageButton : public TFrameObject {
  Q_OBJECT
public:
  explicit TFramePageButton(QWidget* parent = nullptr);
  TZmButtonPage* Button() const;

  QComboBox* cbxScene;
  TFrameStatus* Status;
  TFrameSafe* SafeRow;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmButtonPage"); }
  void BindObject() override;
};
