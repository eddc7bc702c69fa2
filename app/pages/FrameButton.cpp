/*
 * Property page of a bit button, plus the scene box helper the jump pages use. The button page
 * ties its action box, read and write address rows, status looks and safe-control row to the bound
 * button through getters. BindObject fills the action box and binds the status and safe parts.
 */
#include "app/pages/FrameButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "app/pages/FrameSafe.h"
#include "app/pages/FrameStatus.h"
#include "app/pages/PageSupport.h"
#include "devices/Bindings.h"
#include "model/Buttons.h"

namespace {
enum : int { kActionList = 6700 };
}  // namespace

// A stored ID of 7 with no scene 7 adds an item "7" carrying 7 and selects it. An ID of 0 with no
// match leaves the box with no selection.
void FillJumpBox(QComboBox* box, TZmHMI* project, uint32_t id)
{
  FillSceneBox(box, project, false, true, static_cast<int32_t>(id));
  // A target that no longer exists shows as its number, and stays.
  if (box->currentIndex() < 0 && id != 0) {
    // Signals are blocked so that selecting the added item fires no change signal and writes
    // nothing.
    const QSignalBlocker block(box);
    box->addItem(QString::number(id), id);
    box->setCurrentIndex(box->count() - 1);
  }
}

TFrameButton::TFrameButton(QWidget* parent) : TFrameObject("FrameButton", 266, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  cbxAction = PageCombo(gbxCaption, "cbxAction");
  cbxAction->setMinimumContentsLength(10);
  g->addWidget(PageLabel(gbxCaption, "lblAction"), 0, 0);
  g->addWidget(cbxAction, 0, 1);
  // Both address rows work on the button's write value, or on null when none is bound; the data
  // type is 0 when no button is bound.
  auto value = [this]() -> TZmWriteValue* { return Button() ? Button()->WriteValue : nullptr; };
  auto type = [value] { return value() ? static_cast<int32_t>(value()->DataType) : 0; };
  edtReadAddr = AddressRow(g, 0, 2, "edtReadAddr", TZmAddressKind::Value,
                           [value]() -> std::string* { return value() ? &value()->ReadValue->Expression : nullptr; }, type);
  // The read row takes a value address, the write row a target address.
  edtWriteAddr = AddressRow(g, 0, 5, "edtWriteAddr", TZmAddressKind::Target,
                            [value]() -> std::string* { return value() ? &value()->WriteValue->Expression : nullptr; }, type);
  Follow(edtReadAddr, edtWriteAddr);
  Status = new TFrameStatus(this, gbxCaption);
  g->addWidget(Status, 1, 0, 1, 8);
  g->setColumnStretch(3, 1);
  g->setColumnStretch(6, 1);
  g->setRowStretch(1, 1);
  // The safe row spans every column of row 2 through the -1 column span.
  SafeRow = new TFrameSafe(
      this, [this]() -> TZmSafeControl* { return Button() ? Button()->SafeControl : nullptr; }, gbxCaption);
  g->addWidget(SafeRow, 2, 0, 1, -1);
  connect(cbxAction, &QComboBox::currentIndexChanged, this, [this] {
    if (TZmButton* b = Button()) Write({}, [&] { b->Type = static_cast<uint32_t>(ValueOf(cbxAction, b->Type)); });
  });
}

TZmButton* TFrameButton::Button() const { return dynamic_cast<TZmButton*>(Bound); }

void TFrameButton::BindObject()
{
  FillValueBox(cbxAction, kActionList, Button()->Type);
  // The status frame is bound to the button's status list in its Buttons mode.
  Status->Bind(Button()->StatusInfs, TFrameStatus::Buttons);
  SafeRow->Bind();
}
