/*
 * Builds the multi-state input's page: a data type box, four address rows (read, write, maximum,
 * minimum), the state list and the safe row, all on one grid. Every widget reaches the object
 * through lambdas that call Input() afresh, so the same widgets follow whichever object is bound;
 * with nothing bound they get null and type 0. BindObject then loads the state list and the safe
 * row from the bound object.
 */
#include "app/pages/FrameMutilStatus.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "app/pages/FrameSafe.h"
#include "app/pages/FrameStatus.h"
#include "app/pages/PageSupport.h"
#include "devices/Bindings.h"
#include "model/Inputs.h"

namespace {
enum : int { kTypeList = 4780 };
}  // namespace

TFrameMutilStatus::TFrameMutilStatus(QWidget* parent) : TFrameObject("FrameMutilStatus", 292, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  // value finds the bound object's WriteValue on each call. The lambdas below capture it by copy,
  // and it captures `this`, so they stay usable after the constructor returns.
  auto value = [this]() -> TZmWriteValue* { return Input() ? Input()->WriteValue : nullptr; };
  auto type = [value] { return value() ? static_cast<int32_t>(value()->DataType) : 0; };
  // The type box is handed DataType by pointer, or null when nothing is bound.
  cbxFormat = TypeBox("cbxFormat", kTypeList, [value]() -> uint32_t* { return value() ? &value()->DataType : nullptr; });
  g->addWidget(PageLabel(gbxCaption, "lblFormat"), 0, 0);
  g->addWidget(cbxFormat, 0, 1);
  // The read and write rows start at columns 2 and 5 of row 0; maximum and minimum take the same
  // columns in row 1.
  edtRead = AddressRow(g, 0, 2, "edtRead", TZmAddressKind::Value,
                       [value]() -> std::string* { return value() ? &value()->ReadValue->Expression : nullptr; }, type);
  edtWrite = AddressRow(g, 0, 5, "edtWrite", TZmAddressKind::Target,
                        [value]() -> std::string* { return value() ? &value()->WriteValue->Expression : nullptr; }, type);
  edtMaxValue = AddressRow(g, 1, 2, "edtMaxValue", TZmAddressKind::Value,
                           [value]() -> std::string* { return value() ? &value()->MaxValue->Expression : nullptr; }, type);
  edtMinValue = AddressRow(g, 1, 5, "edtMinValue", TZmAddressKind::Value,
                           [value]() -> std::string* { return value() ? &value()->MinValue->Expression : nullptr; }, type);
  Follow(edtRead, edtWrite);
  Status = new TFrameStatus(this, gbxCaption);
  // The state list spans eight columns of row 2. Row 2 is the stretching row, so the list takes
  // any spare height.
  g->addWidget(Status, 2, 0, 1, 8);
  g->setColumnStretch(3, 1);
  g->setColumnStretch(6, 1);
  g->setRowStretch(2, 1);
  SafeRow = new TFrameSafe(
      this, [this]() -> TZmSafeControl* { return Input() ? Input()->SafeControl : nullptr; }, gbxCaption);
  // A column span of -1 makes the safe row reach the grid's last column.
  g->addWidget(SafeRow, 3, 0, 1, -1);
}

TZmMutilStatus* TFrameMutilStatus::Input() const { return dynamic_cast<TZmMutilStatus*>(Bound); }

void TFrameMutilStatus::BindObject()
{
  // Input() is dereferenced unchecked. Binding relies on Takes having accepted only a
  // TZmMutilStatus.
  Status->Bind(Input()->StatusInfs, TFrameStatus::MultiState);
  SafeRow->Bind();
}
