#pragma once
// A table: its rows, its columns and the diagonal in the first cell.
#include "app/pages/ObjectPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class TZmTable;

class TFrameTable : public TFrameObject {
  Q_OBJECT
public:
  explicit TFrameTable(QWidget* parent = nullptr);
  TZmTable* Table() const;

  QLabel *lblRowCnt, *lblColumnCnt;
  QComboBox *cbxRowCnt, *cbxColumnCnt;
  QCheckBox* cbxSeparatorLine;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmTable"); }
  void BindObject() override;
};
