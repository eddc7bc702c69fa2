#pragma once
// A bit button: what it does to the bit (set, reset, toggle, momentary),
// the bit it reads and the bit it writes, and its two looks.
#include "app/pages/ObjectPage.h"

class QComboBox;
class TFrameSafe;
class TFrameStatus;
class TZmButton;

class TFrameButton : public TFrameObject {
  Q_OBJECT
public:
  explicit TFrameButton(QWidget* parent = nullptr);
  TZmButton* Button() const;

  QComboBox* cbxAction;
  TZmAddressField *edtReadAddr, *edtWriteAddr;
  TFrameStatus* Status;
  TFrameSafe* SafeRow;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmButton"); }
  void BindObject() override;
};

// A scene box of the jump pages: the project's scenes headed by the entry
// for none; the page writes the chosen scene's ID (0 for none).
class QComboBox;
class TZmHMI;
void FillJumpBox(QComboBox* box, TZmHMI* project, uint32_t id);
