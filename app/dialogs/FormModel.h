#pragma once
// The model chooser of New: an icon view of the installed panel models and
// a panel below it that slides open with the chosen model's description.
// OK is enabled only while a model is chosen.
#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TZmDynamicPanel;
class TZmModel;

class TFormModel : public QDialog {
  Q_OBJECT
public:
  explicit TFormModel(QWidget* parent = nullptr);
  // Lists every valid model of the model database, none chosen.
  void FillModels();
  // A click on the list: the selected model becomes the choice, with its
  // description; no selection clears it.
  void ChooseSelected();
  // The height the description panel slides to for `lines` lines.
  int DescriptionHeight(int lines) const;

  const TZmModel* ChosenModel = nullptr;
  QLabel* lblModels;
  QListWidget* lvModel;
  TZmDynamicPanel* dplDescription;
  QPlainTextEdit* moDescription;
  QWidget* pnlBtn;
  QPushButton *btnOK, *btnCancel;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Reset();
};
