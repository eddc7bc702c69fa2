#pragma once
// The address picker of the address fields: the project's stations with
// their controllers' register rules (and the panel's own memory) in a tree,
// a keypad for the register number, the rule's limits, and the address it
// makes. OK is enabled only for an address within the rule's limits.
#include <QDialog>
#include <QString>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TZmDevices;
class TZmRegRule;

class TFormVar : public QDialog {
  Q_OBJECT
public:
  explicit TFormVar(QWidget* parent = nullptr);
  // Fills the tree, opens on the edit box's address (its station, rule and
  // number selected and typed), runs the picker, and on OK writes the
  // address into the edit box (whose change event stores it). True when it
  // wrote one.
  bool Pick(QLineEdit* edit, const TZmDevices* devices);
  void FillTree(const TZmDevices* devices);
  // Selects the station and rule of an address and takes its number as
  // typed; false (the selection as it was) when no rule of the tree makes it.
  bool SelectAddress(const QString& address);
  // The width that shows the tree's longest row whole, within the screen.
  void FitWidth();
  // A key of the keypad: its character joins the typed number.
  void PressKey(QPushButton* key);
  void Clear();
  void Back();
  // The address the picker makes now, and whether OK takes it.
  QString Result() const { return Head + Digits + Tail; }
  bool ResultValid() const;

  TZmRegRule* Rule = nullptr;
  QString Head, Tail, Digits;
  QGroupBox *gbxVar, *gbxInput;
  QTreeWidget* tvVar;
  QLabel* plVar;
  QWidget* plMaxMin;
  QLabel *lblMax, *lblMaxValue, *lblMin, *lblMinValue;
  std::vector<QPushButton*> Keys;  // btn0 .. btn9, btnA .. btnF
  QPushButton *btnClear, *btnBack, *btnCancel, *btnOk;

protected:
  // Digits, letters and the point from the keyboard go to the keypad;
  // Backspace takes one back, Delete clears, Enter accepts a valid address.
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  bool TypeKey(QKeyEvent* e);
  void SelectionChanged();
  void UpdateKeys();
  void UpdateResult();
};
