/*
 * Builds the page for a value button. Each address field gets a lambda that finds its expression
 * through the bound button's WriteValue, or returns null when no button is bound, so the fields
 * follow whichever button is bound. TZmNumberControls owns the format, display format and float
 * width boxes, and reaches the button through the callbacks set here, writing through Write and
 * rechecking the address fields after each change. The action box writes Type, and ShowForType
 * then enables or hides controls for that Type; BindObject loads everything in that same order.
 */
#include "app/pages/FrameSetButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "app/pages/FrameSafe.h"
#include "app/pages/FrameStatus.h"
#include "app/pages/NumberSettings.h"
#include "app/pages/PageSupport.h"
#include "devices/Bindings.h"
#include "model/Buttons.h"

namespace {
enum : int { kWayList = 6020, kWriteTypes = 4790 };
}  // namespace

TFrameSetButton::TFrameSetButton(QWidget* parent) : TFrameObject("FrameSetButton", 292, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  cbxAction = PageCombo(gbxCaption, "cbxAction");
  cbxAction->setMinimumContentsLength(24);
  TZmNumberControls::Names names;
  // The names are set before the controls are constructed, since the constructor takes them.
  names.DisplayFormat = "cbxDispalyFormat";
  names.IntWidth = nullptr;
  names.FillZero = nullptr;
  Number = std::make_unique<TZmNumberControls>(gbxCaption, kWriteTypes, names);
  TZmNumberControls& n = *Number;
  // Every field lambda goes through this one, so each of them yields null while no button is
  // bound.
  auto value = [this]() -> TZmWriteValue* { return Button() ? Button()->WriteValue : nullptr; };
  // Type 0 is reported when no button is bound.
  auto type = [value] { return value() ? static_cast<int32_t>(value()->DataType) : 0; };
  g->addWidget(PageLabel(gbxCaption, "lblAction"), 0, 0);
  g->addWidget(cbxAction, 0, 1);
  edtAddress = AddressRow(g, 0, 2, "edtAddress", TZmAddressKind::Target,
                          [value]() -> std::string* { return value() ? &value()->WriteValue->Expression : nullptr; }, type);
  edtRule = AddressRow(g, 0, 5, "edtRule", TZmAddressKind::Value,
                       [value]() -> std::string* { return value() ? &value()->ReadValue->Expression : nullptr; }, type);
  g->addWidget(n.lblFormat, 1, 0);
  g->addWidget(n.cbxFormat, 1, 1);
  edtMaxValue = AddressRow(g, 1, 2, "edtMaxValue", TZmAddressKind::Value,
                           [value]() -> std::string* { return value() ? &value()->MaxValue->Expression : nullptr; }, type);
  edtMinValue = AddressRow(g, 1, 5, "edtMinValue", TZmAddressKind::Value,
                           [value]() -> std::string* { return value() ? &value()->MinValue->Expression : nullptr; }, type);
  g->addWidget(n.lblDisplayFormat, 2, 0);
  g->addWidget(n.cbxDisplayFormat, 2, 1);
  g->addWidget(n.lblFloatWidth, 2, 2);
  g->addWidget(n.cbxFloatWidth, 2, 3, Qt::AlignLeft);
  // The status frame spans all eight grid columns of row 3, whose stretch takes the spare height.
  Status = new TFrameStatus(this, gbxCaption);
  g->addWidget(Status, 3, 0, 1, 8);
  g->setColumnStretch(3, 1);
  g->setColumnStretch(6, 1);
  g->setRowStretch(3, 1);
  SafeRow = new TFrameSafe(
      this, [this]() -> TZmSafeControl* { return Button() ? Button()->SafeControl : nullptr; }, gbxCaption);
  g->addWidget(SafeRow, 4, 0, 1, -1);
  // The callbacks are set once in the constructor and read the button at call time, so they keep
  // working after the page is bound to another button.
  n.DataType = [value]() -> uint32_t* { return value() ? &value()->DataType : nullptr; };
  n.Format = [this]() -> TZmDisplayNumInf* { return Button() ? Button()->DisplayNumInf : nullptr; };
  n.WriteNumber = [this](const std::string& key, const std::function<void()>& change) { Write(key, change); };
  // The address fields are checked again after a number change, their type lambda now reading the
  // new DataType.
  n.AfterChange = [this] { RecheckAddresses(); };
  connect(cbxAction, &QComboBox::currentIndexChanged, this, [this] {
    TZmButtonSetValue* b = Button();
    // Changes while Loading is set, or with no button bound, are not written back.
    if (Loading || !b) return;
    Write({}, [&] { b->Type = static_cast<uint32_t>(ValueOf(cbxAction, b->Type)); });
    ShowForType();
  });
}

TFrameSetButton::~TFrameSetButton() = default;

TZmButtonSetValue* TFrameSetButton::Button() const { return dynamic_cast<TZmButtonSetValue*>(Bound); }

void TFrameSetButton::ShowForType()
{
  // Type 0 is the entered-value case; with no button bound it is false, so the rule field stays
  // enabled and the display format controls are hidden.
  const bool entered = Button() && Button()->Type == 0;
  edtRule->Edit->setEnabled(!entered);
  edtRule->Button->setEnabled(!entered);
  // The casts give the initializer list a single element type.
  for (QWidget* w : {static_cast<QWidget*>(Number->lblDisplayFormat), static_cast<QWidget*>(Number->cbxDisplayFormat),
                     static_cast<QWidget*>(Number->lblFloatWidth), static_cast<QWidget*>(Number->cbxFloatWidth)})
    w->setVisible(entered);
}

void TFrameSetButton::BindObject()
{
  // BindObject reads Button() without a null check. ShowForType runs after the action box and the
  // number controls are loaded so enabling and visibility match the loaded Type.
  FillValueBox(cbxAction, kWayList, Button()->Type);
  Number->Load();
  ShowForType();
  Status->Bind(Button()->StatusInfs, TFrameStatus::Buttons);
  SafeRow->Bind();
}
