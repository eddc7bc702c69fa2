/*
 * Page for a lamp. A type combo and an address row are both bound to the lamp's ReadValue; the
 * address row takes its data type from the current DataType. A TFrameStatus below lists the lamp's
 * states. Binding only loads that list, as the type box and address row read through their own
 * lambdas.
 */
#include "app/pages/FrameLamp.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "app/pages/FrameStatus.h"
#include "app/pages/PageSupport.h"
#include "devices/Bindings.h"
#include "model/Displays.h"

namespace {
enum : int { kTypeList = 4780 };
}  // namespace

TFrameLamp::TFrameLamp(QWidget* parent) : TFrameObject("FrameLamp", 220, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  // TypeBox gets a pointer to the stored DataType, or null when no lamp is bound.
  cbxFormat = TypeBox("cbxFormat", kTypeList, [this]() -> uint32_t* { return Lamp() ? &Lamp()->ReadValue->DataType : nullptr; });
  g->addWidget(PageLabel(gbxCaption, "lblFormat"), 0, 0);
  g->addWidget(cbxFormat, 0, 1);
  edtRead = AddressRow(g, 0, 2, "edtRead", TZmAddressKind::Value,
                       [this]() -> std::string* { return Lamp() ? &Lamp()->ReadValue->ReadValue->Expression : nullptr; },
                       [this] { return Lamp() ? static_cast<int32_t>(Lamp()->ReadValue->DataType) : 0; });
  Status = new TFrameStatus(this, gbxCaption);
  g->addWidget(Status, 1, 0, 1, 6);
  g->setColumnStretch(3, 1);
  g->setColumnStretch(5, 1);
  // Row 1 takes the spare height, so the status list grows with the page.
  g->setRowStretch(1, 1);
}

TZmLamp* TFrameLamp::Lamp() const { return dynamic_cast<TZmLamp*>(Bound); }

void TFrameLamp::BindObject() { Status->Bind(Lamp()->StatusInfs, TFrameStatus::Lamps); }
