#include "app/pages/FramePageButton.h"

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

TFramePageButton::TFramePageButton(QWidget* parent) : TFrameObject("FramePageButton", 266, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  cbxScene = PageCombo(gbxCaption, "cbxScene");
  cbxScene->setMinimumContentsLength(16);
  g->addWidget(PageLabel(gbxCaption, "lblScene"), 0, 0);
  g->addWidget(cbxScene, 0, 1);
  Status = new TFrameStatus(this, gbxCaption);
  g->addWidget(Status, 1, 0, 1, 3);
  g->setColumnStretch(2, 1);
  g->setRowStretch(1, 1);
  SafeRow = new TFrameSafe(
      this, [this]() -> TZmSafeControl* { return Button() ? Button()->SafeControl : nullptr; }, gbxCaption);
  g->addWidget(SafeRow, 2, 0, 1, -1);
  connect(cbxScene, &QComboBox::currentIndexChanged, this, [this] {
    if (TZmButtonPage* b = Button()) Write({}, [&] { b->Page = static_cast<uint32_t>(ValueOf(cbxScene, b->Page)); });
  });
}

TZmButtonPage* TFramePageButton::Button() const { return dynamic_cast<TZmButtonPage*>(Bound); }

void TFramePageButton::BindObject()
{
  FillJumpBox(cbxScene, Scene->Project(), Button()->Page);
  Status->Bind(Button()->StatusInfs, TFrameStatus::Buttons);
  SafeRow->Bind();
}
