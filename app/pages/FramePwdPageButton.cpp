/*
 * Builds the password screen button's page: the target scene, the password's data type and the
 * address the password is read from, then the state list and safe row. Lambdas reach the button's
 * Password through Button() on each call, giving null or type 0 when nothing is bound. Choosing a
 * scene writes Page as one step. BindObject refills the scene box and binds the state list and
 * safe row.
 */
#include "app/pages/FramePwdPageButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "app/pages/FrameButton.h"
#include "app/pages/FrameSafe.h"
#include "app/pages/FrameStatus.h"
#include "app/pages/PageSupport.h"
#include "devices/Bindings.h"
#include "model/Buttons.h"
#include "model/Scenes.h"

namespace {
enum : int { kTypeList = 4780 };
}  // namespace

TFramePwdPageButton::TFramePwdPageButton(QWidget* parent) : TFrameObject("FramePwdPageButton", 292, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  cbxScene = PageCombo(gbxCaption, "cbxScene");
  cbxScene->setMinimumContentsLength(16);
  cbxPwdFormat = TypeBox("cbxPwdFormat", kTypeList, [this]() -> uint32_t* { return Button() ? &Button()->Password->DataType : nullptr; });
  // The type box is disabled, so the password's DataType is not edited from this page.
  cbxPwdFormat->setEnabled(false);
  g->addWidget(PageLabel(gbxCaption, "lblScene"), 0, 0);
  // The scene box spans four columns of row 0. Row 1 holds the type box and the address row from
  // column 2.
  g->addWidget(cbxScene, 0, 1, 1, 4);
  g->addWidget(PageLabel(gbxCaption, "lblPwdFormat"), 1, 0);
  g->addWidget(cbxPwdFormat, 1, 1);
  edtPwdRead = AddressRow(g, 1, 2, "edtPwdRead", TZmAddressKind::Value,
                          [this]() -> std::string* { return Button() ? &Button()->Password->ReadValue->Expression : nullptr; },
                          [this] { return Button() ? static_cast<int32_t>(Button()->Password->DataType) : 0; });
  Status = new TFrameStatus(this, gbxCaption);
  // The state list spans six columns of row 2, the stretching row.
  g->addWidget(Status, 2, 0, 1, 6);
  g->setColumnStretch(3, 1);
  g->setColumnStretch(5, 1);
  g->setRowStretch(2, 1);
  SafeRow = new TFrameSafe(
      this, [this]() -> TZmSafeControl* { return Button() ? Button()->SafeControl : nullptr; }, gbxCaption);
  // A span of -1 carries the safe row to the last column.
  g->addWidget(SafeRow, 3, 0, 1, -1);
  connect(cbxScene, &QComboBox::currentIndexChanged, this, [this] {
    if (TZmButtonPwdPage* b = Button()) Write({}, [&] { b->Page = static_cast<uint32_t>(ValueOf(cbxScene, b->Page)); });
  });
}

TZmButtonPwdPage* TFramePwdPageButton::Button() const { return dynamic_cast<TZmButtonPwdPage*>(Bound); }

void TFramePwdPageButton::BindObject()
{
  // Button() and Scene are dereferenced unchecked while binding.
  FillJumpBox(cbxScene, Scene->Project(), Button()->Page);
  Status->Bind(Button()->StatusInfs, TFrameStatus::Buttons);
  SafeRow->Bind();
}
