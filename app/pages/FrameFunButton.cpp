/*
 * Page for a function button. A combo picks the panel function stored in the button's Type.
 * ChoiceButtonRows lays out that combo with the status list and the safe-control row. BindObject
 * loads the combo, the status entries and the safe row.
 */
#include "app/pages/FrameFunButton.h"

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
enum : int { kFunctionList = 2020 };
}  // namespace

TFrameFunButton::TFrameFunButton(QWidget* parent) : TFrameObject("FrameFunButton", 266, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  cbxFun = PageCombo(gbxCaption, "cbxFun");
  SafeRow = ChoiceButtonRows(this, g, "lblFun", cbxFun, Status,
                             [this]() -> TZmSafeControl* { return Button() ? Button()->SafeControl : nullptr; });
  connect(cbxFun, &QComboBox::currentIndexChanged, this, [this] {
    // When the selection maps to no value, ValueOf falls back to the current Type, so the stored
    // function stays.
    if (TZmButtonFun* b = Button()) Write({}, [&] { b->Type = static_cast<uint32_t>(ValueOf(cbxFun, b->Type)); });
  });
}

TZmButtonFun* TFrameFunButton::Button() const { return dynamic_cast<TZmButtonFun*>(Bound); }

void TFrameFunButton::BindObject()
{
  FillValueBox(cbxFun, kFunctionList, Button()->Type);
  // TFrameStatus::Buttons selects the button variant of the status list for this button's states.
  Status->Bind(Button()->StatusInfs, TFrameStatus::Buttons);
  SafeRow->Bind();
}
