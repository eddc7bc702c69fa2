#pragma once
// The safe control of a button, an entry or a key binding, as one row of
// its page: the condition that must hold for the object to act (an
// address field, and the type its addresses are read as), how long its key must be held (in tenths of a second),
// the scene that asks for a confirmation first, and the access level
// (Power), which is kept with the object and has no effect on these
// panels. Every edit goes through the owning page as one undo step.
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TFrameObject;
class TZmSafeControl;
struct TZmAddressField;

class TFrameSafe : public QWidget {
  Q_OBJECT
public:
  // Without an owner (the form texts' check) the row edits nothing.
  TFrameSafe(TFrameObject* owner, std::function<TZmSafeControl*()> safe, QWidget* parent = nullptr);
  // Fills the boxes from the bound object (the condition field is the
  // page's own address field and is filled with the others).
  void Bind();

  TFrameObject* OwnerPage;
  std::function<TZmSafeControl*()> Safe;
  QLabel *lblCondition, *lblPressTime, *lblDialog, *lblPower;
  TZmAddressField* edtCondition = nullptr;  // none without an owning page
  QLineEdit* Edit;
  QToolButton* Pick;
  QComboBox *cbxConditionType, *cbxPressTime, *cbxDialog, *cbxPower;
};
