#pragma once
// The scaling calculator of the number-entry page: from a raw range and the
// range it stands for, the offset and scale the panel applies. The raw range
// keeps to the entry's data type (an INT16S entry never reads 65535), and
// the scale is written with the digits that matter for the single-precision
// number the panel computes with (40.95, not 40.9500007629395).
#include <QDialog>
#include <cstdint>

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
  // Shows the calculator modally for an entry of the data type (0 to 7 as
  // the bindings number them); true with both results when confirmed. A
  // new data type starts the raw range at the type's limits.
  bool Run(QString& offset, QString& scale, int32_t dataType);
  // The raw range's limits for a data type; INT16U's for an unknown one.
  static void RawLimits(int32_t dataType, int64_t& lo, int64_t& hi);
  void SetDataType(int32_t dataType);
  // The shortest text that reads back as the same single-precision number.
  static QString ScaleText(float scale);

  QGroupBox *gbxOrgVar, *gbxTranVar, *gbxValue;
  QLineEdit *edtOrgMax, *edtOrgMin, *edtTranMax, *edtTranMin, *edtOffset, *edtScale;
  QPushButton *btnOK, *btnCancel;

protected:
  void showEvent(QShowEvent* e) override;

private:
  int32_t DataType = 4;  // INT16U until an entry says otherwise
  int64_t RawLo = 0, RawHi = 65535;
};
