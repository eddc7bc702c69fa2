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
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class TFrameObject;
class TFrameStatus;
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

// The rows of a button page with one choice (a function, a key, a scene):
// the choice and its label first, the state list under them, the safe row
// last. Sets `status` and returns the safe row.
TFrameSafe* ChoiceButtonRows(TFrameObject* page, QGridLayout* grid, const char* label, QComboBox* choice,
                             TFrameStatus*& status, std::function<TZmSafeControl*()> safe);
