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
  g->addWidget(PageLabel(gbxCaption, "lblFun"), 0, 0);
  g->addWidget(cbxFun, 0, 1);
  Status = new TFrameStatus(this, gbxCaption);
  g->addWidget(Status, 1, 0, 1, 3);
  g->setColumnStretch(2, 1);
  g->setRowStretch(1, 1);
  SafeRow = new TFrameSafe(
      this, [this]() -> TZmSafeControl* { return Button() ? Button()->SafeControl : nullptr; }, gbxCaption);
  g->addWidget(SafeRow, 2, 0, 1, -1);
  connect(cbxFun, &QComboBox::currentIndexChanged, this, [this] {
    if (TZmButtonFun* b = Button()) Write({}, [&] { b->Type = static_cast<uint32_t>(ValueOf(cbxFun, b->Type)); });
  });
}

TZmButtonFun* TFrameFunButton::Button() const { return dynamic_cast<TZmButtonFun*>(Bound); }

void TFrameFunButton::BindObject()
{
  FillValueBox(cbxFun, kFunctionList, Button()->Type);
  Status->Bind(Button()->StatusInfs, TFrameStatus::Buttons);
  SafeRow->Bind();
}
