/*
 * A row widget that edits a TZmSafeControl reached through the Safe callback. The callback is
 * called afresh each time, so the row follows the owning page's bound object. With an owner, the
 * condition field and its type box are made by that page and placed in this row; without one there
 * is a plain combo and no address field. Press time, power and dialog edits are written through
 * OwnerPage->Write. ChoiceButtonRows lays the row beneath a choice and a state list.
 */
#include "app/pages/FrameSafe.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "app/pages/FrameButton.h"
#include "app/pages/FrameStatus.h"
#include "app/pages/ObjectPage.h"
#include "app/pages/PageSupport.h"
#include "app/shell/LanguageUi.h"
#include "devices/Bindings.h"
#include "model/Scenes.h"

namespace {
enum : int { kReadTypes = 4780 };
}  // namespace

TFrameSafe::TFrameSafe(TFrameObject* owner, std::function<TZmSafeControl*()> safe, QWidget* parent)
    : QWidget(parent), OwnerPage(owner), Safe(std::move(safe))
{
  setObjectName(QStringLiteral("FrameSafe"));
  // Translated by its own name wherever it is embedded.
  MarkFormOwner(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  lblCondition = PageLabel(this, "lblCondition");
  // The condition is read like any value; its data type is the binding's.
  auto condition = [this]() -> TZmWriteValue* { return Safe && Safe() ? Safe()->Condition : nullptr; };
  QLineEdit* edit = PageLine(this, "edtCondition");
  auto* pick = new QToolButton(this);
  pick->setObjectName(QStringLiteral("btnCondition"));
  pick->setText(QStringLiteral("..."));
  // The edit and the pick button exist either way; only with an owner do they become an address
  // field.
  if (owner)
    edtCondition = owner->AdoptAddressField(
        edit, pick, TZmAddressKind::Value,
        [condition]() -> std::string* { return condition() ? &condition()->ReadValue->Expression : nullptr; },
        [condition] { return condition() ? static_cast<int32_t>(condition()->DataType) : 0; });
  Edit = edit;
  Pick = pick;
  // The type its addresses are read as (a bit unless chosen otherwise).
  if (owner) {
    cbxConditionType = owner->TypeBox("cbxConditionType", kReadTypes, [condition]() -> uint32_t* {
      return condition() ? &condition()->DataType : nullptr;
    });
    // The box the owner made is moved into this row.
    cbxConditionType->setParent(this);
  } else {
    cbxConditionType = PageCombo(this, "cbxConditionType");
  }
  cbxConditionType->setMinimumContentsLength(10);
  lblPressTime = PageLabel(this, "lblPressTime");
  cbxPressTime = PageCombo(this, "cbxPressTime", true);
  cbxPressTime->setMinimumContentsLength(4);
  lblDialog = PageLabel(this, "lblDialog");
  cbxDialog = PageCombo(this, "cbxDialog");
  cbxDialog->setMinimumContentsLength(12);
  lblPower = PageLabel(this, "lblPower");
  cbxPower = PageCombo(this, "cbxPower", true);
  cbxPower->setMinimumContentsLength(3);
  row->addWidget(lblCondition);
  row->addWidget(edit, 2);
  row->addWidget(pick);
  row->addWidget(cbxConditionType, 1);
  row->addWidget(lblPressTime);
  row->addWidget(cbxPressTime);
  row->addWidget(lblDialog);
  row->addWidget(cbxDialog, 1);
  row->addWidget(lblPower);
  row->addWidget(cbxPower);

  // Press time is held to 0 to 65535 and power to 0 to UINT32_MAX, so the uint16_t and uint32_t
  // casts keep the value. Both read 0 when there is no safe control.
  OnNumber(
      cbxPressTime, 0, 65535, [this] { return int64_t(Safe && Safe() ? Safe()->PressTime : 0); },
      [this](int64_t v) {
        if (TZmSafeControl* s = Safe ? Safe() : nullptr) OwnerPage->Write({}, [&] { s->PressTime = static_cast<uint16_t>(v); });
      });
  OnNumber(
      cbxPower, 0, UINT32_MAX, [this] { return int64_t(Safe && Safe() ? Safe()->Power : 0); },
      [this](int64_t v) {
        if (TZmSafeControl* s = Safe ? Safe() : nullptr) OwnerPage->Write({}, [&] { s->Power = static_cast<uint32_t>(v); });
      });
  connect(cbxDialog, &QComboBox::currentIndexChanged, this, [this] {
    TZmSafeControl* s = Safe ? Safe() : nullptr;
    // The handler ignores changes while the owner is loading, or when there is no safe control or
    // owner.
    if (!s || !OwnerPage || OwnerPage->Loading) return;
    const auto id = static_cast<uint32_t>(ValueOf(cbxDialog, s->DialogID));
    // The handler writes only when the id differs, so reselecting the current scene adds no step.
    if (id != s->DialogID) OwnerPage->Write({}, [&] { s->DialogID = id; });
  });
}

void TFrameSafe::Bind()
{
  if (!OwnerPage) return;
  TZmSafeControl* s = Safe ? Safe() : nullptr;
  TZmScene* scene = OwnerPage->ObjectScene();
  OwnerPage->Load([&] {
    // The boxes are filled inside the owner's Load. With no safe control, press time shows 0,
    // power 9 and the dialog 0.
    FillNumberBox(cbxPressTime, {0, 5, 10, 20, 30, 50}, s ? s->PressTime : 0);
    FillNumberBox(cbxPower, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, s ? s->Power : 9);
    FillJumpBox(cbxDialog, scene ? scene->Project() : nullptr, s ? s->DialogID : 0);
  });
  // The row is disabled when the bound object has no safe control.
  setEnabled(s != nullptr);
}

TFrameSafe* ChoiceButtonRows(TFrameObject* page, QGridLayout* grid, const char* label, QComboBox* choice,
                             TFrameStatus*& status, std::function<TZmSafeControl*()> safe)
{
  // The label, the state list and the safe row are made in the grid's own widget.
  QWidget* box = grid->parentWidget();
  grid->addWidget(PageLabel(box, label), 0, 0);
  grid->addWidget(choice, 0, 1);
  status = new TFrameStatus(page, box);
  // The state list spans three columns of row 1, the stretching row. The safe row below spans the
  // full width.
  grid->addWidget(status, 1, 0, 1, 3);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(1, 1);
  auto* row = new TFrameSafe(page, std::move(safe), box);
  grid->addWidget(row, 2, 0, 1, -1);
  return row;
}
