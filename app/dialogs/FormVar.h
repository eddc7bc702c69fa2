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
  // Fills the tree, runs the picker, and on OK writes the address into the
  // edit box (whose change event stores it). True when it wrote one.
  bool Pick(QLineEdit* edit, const TZmDevices* devices);
  void FillTree(const TZmDevices* devices);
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

private:
  void SelectionChanged();
  void UpdateKeys();
  void UpdateResult();
};
