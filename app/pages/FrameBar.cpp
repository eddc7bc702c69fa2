/*
 * Property page of a bar object: its data type (shown, not editable), the addresses of the read,
 * maximum and minimum values, and the bar's kind and direction. The address rows reach their
 * strings through getters into the bound bar, so they follow whichever bar is bound. The two plain
 * boxes write their choice through Write.
 */
#include "app/pages/FrameBar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "app/pages/PageSupport.h"
#include "devices/Bindings.h"
#include "model/Displays.h"

namespace {
// List ids for the format (data type), bar kind and direction boxes.
enum : int { kTypeList = 4780, kKindList = 6160, kDirectionList = 6140 };
}  // namespace

TFrameBar::TFrameBar(QWidget* parent) : TFrameObject("FrameBar", 118, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  // Disabled: the data type is only shown here.
  cbxFormat = TypeBox("cbxFormat", kTypeList, [this]() -> uint32_t* { return Bar() ? &Bar()->ReadValue->DataType : nullptr; });
  cbxFormat->setEnabled(false);
  // Each address row checks its expression against the bar's data type, or against 0 when no bar
  // is bound.
  auto type = [this] { return Bar() ? static_cast<int32_t>(Bar()->ReadValue->DataType) : 0; };
  g->addWidget(PageLabel(gbxCaption, "lblFormat"), 0, 0);
  g->addWidget(cbxFormat, 0, 1);
  // Each getter returns a pointer to the bound bar's expression, or null when none is bound; the
  // rows start at column 2 of rows 0 to 2.
  edtRead = AddressRow(g, 0, 2, "edtRead", TZmAddressKind::Value,
                       [this]() -> std::string* { return Bar() ? &Bar()->ReadValue->ReadValue->Expression : nullptr; }, type);
  edtMax = AddressRow(g, 1, 2, "edtMax", TZmAddressKind::Value,
                      [this]() -> std::string* { return Bar() ? &Bar()->ReadValue->MaxValue->Expression : nullptr; }, type);
  edtMin = AddressRow(g, 2, 2, "edtMin", TZmAddressKind::Value,
                      [this]() -> std::string* { return Bar() ? &Bar()->ReadValue->MinValue->Expression : nullptr; }, type);
  cbxType = PageCombo(gbxCaption, "cbxType");
  cbxDirection = PageCombo(gbxCaption, "cbxDirection");
  g->addWidget(PageLabel(gbxCaption, "lblType"), 1, 0);
  g->addWidget(cbxType, 1, 1);
  g->addWidget(PageLabel(gbxCaption, "lblDirection"), 2, 0);
  g->addWidget(cbxDirection, 2, 1);
  g->setColumnStretch(3, 1);
  g->setRowStretch(3, 1);
  connect(cbxType, &QComboBox::currentIndexChanged, this, [this] {
    // Nothing is written when no bar is bound.
    if (TZmBar* b = Bar()) Write({}, [&] { b->Type = static_cast<uint32_t>(ValueOf(cbxType, b->Type)); });
  });
  connect(cbxDirection, &QComboBox::currentIndexChanged, this, [this] {
    if (TZmBar* b = Bar()) Write({}, [&] { b->Direction = static_cast<int32_t>(ValueOf(cbxDirection, b->Direction)); });
  });
}

TZmBar* TFrameBar::Bar() const { return dynamic_cast<TZmBar*>(Bound); }

void TFrameBar::BindObject()
{
  // Only the two plain boxes are filled here; the format box and address rows were given getters
  // into the bar in the constructor.
  FillValueBox(cbxType, kKindList, Bar()->Type);
  FillValueBox(cbxDirection, kDirectionList, Bar()->Direction);
}
