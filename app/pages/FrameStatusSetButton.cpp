/*
 * Builds the page of a press and release button: two rows of address fields for what is written on
 * press and on release, the state list in Buttons mode below them, and a safe control row at the
 * bottom. PressReleaseRows builds those four fields and is also used by the system button page.
 */
#include "app/pages/FrameStatusSetButton.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "app/pages/FrameSafe.h"
#include "app/pages/FrameStatus.h"
#include "app/pages/PageSupport.h"
#include "devices/Bindings.h"
#include "model/Buttons.h"

void PressReleaseRows(TFrameObject* page, QGridLayout* g, int row, const char* names[4],
                      std::function<TZmWriteValue*()> press, std::function<TZmWriteValue*()> release,
                      TZmAddressField* fields[4])
{
  // For k from 0 to 3, press fields come first and release fields second; even k is the target in
  // column 0 and odd k the value in column 3. Targets edit WriteValue's expression and values edit
  // ReadValue's, both checked against the pair's data type, or 0 when the getter gives null.
  for (int k = 0; k < 4; ++k) {
    std::function<TZmWriteValue*()> value = k < 2 ? press : release;
    const bool target = k % 2 == 0;
    fields[k] = page->AddressRow(
        g, row + k / 2, target ? 0 : 3, names[k], target ? TZmAddressKind::Target : TZmAddressKind::Value,
        [value, target]() -> std::string* {
          TZmWriteValue* v = value();
          return v ? (target ? &v->WriteValue->Expression : &v->ReadValue->Expression) : nullptr;
        },
        [value] { return value() ? static_cast<int32_t>(value()->DataType) : 0; });
  }
}

TFrameStatusSetButton::TFrameStatusSetButton(QWidget* parent) : TFrameObject("FrameStatusSetButton", 292, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  const char* names[4] = {"edtPressWriteAddr", "edtPressWriteValue", "edtReleaseWriteAddr", "edtReleaseWriteValue"};
  TZmAddressField* fields[4];
  PressReleaseRows(
      this, g, 0, names, [this]() -> TZmWriteValue* { return Button() ? Button()->PressValue : nullptr; },
      [this]() -> TZmWriteValue* { return Button() ? Button()->ReleaseValue : nullptr; }, fields);
  edtPressWriteAddr = fields[0];
  edtPressWriteValue = fields[1];
  edtReleaseWriteAddr = fields[2];
  edtReleaseWriteValue = fields[3];
  Status = new TFrameStatus(this, gbxCaption);
  // The address fields sit in rows 0 and 1, the state list stretches in row 2, and the safe row
  // spans row 3.
  g->addWidget(Status, 2, 0, 1, 6);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(4, 1);
  g->setRowStretch(2, 1);
  SafeRow = new TFrameSafe(
      this, [this]() -> TZmSafeControl* { return Button() ? Button()->SafeControl : nullptr; }, gbxCaption);
  g->addWidget(SafeRow, 3, 0, 1, -1);
}

TZmBtnStatusSet* TFrameStatusSetButton::Button() const { return dynamic_cast<TZmBtnStatusSet*>(Bound); }

void TFrameStatusSetButton::BindObject()
{
  // A button must already be bound here, because Button() is used without a check.
  Status->Bind(Button()->StatusInfs, TFrameStatus::Buttons);
  SafeRow->Bind();
}
