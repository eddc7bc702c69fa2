/*
 * Page for a key button. A combo picks the key code stored in Key->Normal. ChoiceButtonRows adds
 * the status list and the safe-control row around it. BindObject loads the combo, the status
 * entries and the safe row from the button.
 */
#include "app/pages/FrameKeyButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "app/pages/FrameSafe.h"
#include "app/pages/FrameStatus.h"
#include "app/pages/PageSupport.h"
#include "devices/Bindings.h"
#include "model/Buttons.h"
#include "model/StatusInf.h"

namespace {
enum : int { kKeyList = 6200 };
}  // namespace

TFrameKeyButton::TFrameKeyButton(QWidget* parent) : TFrameObject("FrameKeyButton", 266, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  cbxNormal = PageCombo(gbxCaption, "cbxNormal");
  SafeRow = ChoiceButtonRows(this, g, "lblNormal", cbxNormal, Status,
                             [this]() -> TZmSafeControl* { return Button() ? Button()->SafeControl : nullptr; });
  connect(cbxNormal, &QComboBox::currentIndexChanged, this, [this] {
    // If the selection maps to no value, ValueOf keeps the current key code.
    if (TZmButtonKey* b = Button()) Write({}, [&] { b->Key->Normal = static_cast<uint32_t>(ValueOf(cbxNormal, b->Key->Normal)); });
  });
}

TZmButtonKey* TFrameKeyButton::Button() const { return dynamic_cast<TZmButtonKey*>(Bound); }

void TFrameKeyButton::BindObject()
{
  FillValueBox(cbxNormal, kKeyList, Button()->Key->Normal);
  // The button variant of the status list is used, as for function buttons.
  Status->Bind(Button()->StatusInfs, TFrameStatus::Buttons);
  SafeRow->Bind();
}
