/*
 * Builds the screen button's page: a scene box, then the rows that ChoiceButtonRows lays out (the
 * state list and the safe row). Choosing a scene writes the button's Page as one step. BindObject
 * refills the box with the project's scenes, selecting the current Page, and binds the state list
 * and safe row.
 */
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
  // ChoiceButtonRows sets Status through its reference argument and returns the safe row.
  SafeRow = ChoiceButtonRows(this, g, "lblScene", cbxScene, Status,
                             [this]() -> TZmSafeControl* { return Button() ? Button()->SafeControl : nullptr; });
  connect(cbxScene, &QComboBox::currentIndexChanged, this, [this] {
    if (TZmButtonPage* b = Button()) Write({}, [&] { b->Page = static_cast<uint32_t>(ValueOf(cbxScene, b->Page)); });
  });
}

TZmButtonPage* TFramePageButton::Button() const { return dynamic_cast<TZmButtonPage*>(Bound); }

void TFramePageButton::BindObject()
{
  // Button() and Scene are dereferenced unchecked while binding.
  FillJumpBox(cbxScene, Scene->Project(), Button()->Page);
  Status->Bind(Button()->StatusInfs, TFrameStatus::Buttons);
  SafeRow->Bind();
}
