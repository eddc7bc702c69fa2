#pragma once
// A scale: its major and minor ticks, where its labels go, the range they
// count, their decimals, a unit after each, and their font.
#include <memory>

#include "app/pages/ObjectPage.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TZmCellGrid;
class TZmScale;
class TZmTextControls;

class TFrameScale : public TFrameObject {
  Q_OBJECT
public:
  explicit TFrameScale(QWidget* parent = nullptr);
  ~TFrameScale() override;
  TZmScale* ScaleObject() const;

  // Decimals the labels take.
  static constexpr int64_t kMaxDecimals = 4;

  QLabel *lblMasterCnt, *lblSlaveCnt, *lblPosition, *lblMaxValue, *lblMinValue, *lblDecPoint, *lblSuffix;
  QComboBox *cbxMasterCnt, *cbxSlaveCnt, *cbxDecPoint, *cbxSuffix;
  QLineEdit *edtMaxValue, *edtMinValue;
  TZmCellGrid* dgPosition;
  std::unique_ptr<TZmTextControls> Font;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmScale"); }
  void BindObject() override;
};
