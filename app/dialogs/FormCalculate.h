#pragma once
// The scaling calculator of the number-entry page: from a raw range and the
// range it stands for, the offset and scale the panel applies.
#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

class TFormCalculate : public QDialog {
  Q_OBJECT
public:
  explicit TFormCalculate(QWidget* parent = nullptr);
  // Reads the four ranges (a text that is no whole number becomes its
  // default at once), then fills offset and scale; both stay empty when a
  // range has no width.
  void Recalculate();
  // Shows the calculator modally; true with both results when confirmed.
  bool Run(QString& offset, QString& scale);

  QGroupBox *gbxOrgVar, *gbxTranVar, *gbxValue;
  QLineEdit *edtOrgMax, *edtOrgMin, *edtTranMax, *edtTranMin, *edtOffset, *edtScale;
  QPushButton *btnOK, *btnCancel;

protected:
  void showEvent(QShowEvent* e) override;
};
