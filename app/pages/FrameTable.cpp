/*
 * Builds the table page: two editable number boxes for the row and column counts and a check box
 * for bit 0 of the table's Type, placed in the caption group box's grid. Each control writes
 * through Write as one undo step of the scene. BindObject fills the controls once Bind has
 * accepted a TZmTable.
 */
#include "app/pages/FrameTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "app/pages/PageSupport.h"
#include "model/Controls.h"

namespace {
// The choices listed in the row and column boxes, 1 through 16. The boxes are editable, and what
// is typed is held to the bounds given to OnNumber, 1 and TZmTable::kMaxCells.
std::vector<int64_t> Counts()
{
  std::vector<int64_t> v;
  for (int64_t n = 1; n <= 16; ++n) v.push_back(n);
  return v;
}
}  // namespace

TFrameTable::TFrameTable(QWidget* parent) : TFrameObject("FrameTable", 86, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  lblRowCnt = PageLabel(gbxCaption, "lblRowCnt");
  cbxRowCnt = PageCombo(gbxCaption, "cbxRowCnt", true);
  lblColumnCnt = PageLabel(gbxCaption, "lblColumnCnt");
  cbxColumnCnt = PageCombo(gbxCaption, "cbxColumnCnt", true);
  cbxSeparatorLine = new QCheckBox(gbxCaption);
  cbxSeparatorLine->setObjectName(QStringLiteral("cbxSeparatorLine"));
  g->addWidget(lblRowCnt, 0, 0);
  g->addWidget(cbxRowCnt, 0, 1);
  g->addWidget(lblColumnCnt, 0, 2);
  g->addWidget(cbxColumnCnt, 0, 3);
  g->addWidget(cbxSeparatorLine, 1, 0, 1, 4);
  g->setColumnStretch(4, 1);
  g->setRowStretch(2, 1);
  // More cells than the table has pixels would only draw lines over lines.
  OnNumber(cbxRowCnt, 1, TZmTable::kMaxCells, [this] { return int64_t(Table() ? Table()->YCount : 0); },
           [this](int64_t v) { Write({}, [&] { Table()->YCount = static_cast<uint32_t>(v); }); });
  OnNumber(cbxColumnCnt, 1, TZmTable::kMaxCells, [this] { return int64_t(Table() ? Table()->XCount : 0); },
           [this](int64_t v) { Write({}, [&] { Table()->XCount = static_cast<uint32_t>(v); }); });
  // Only bit 0 of Type carries the separator line; the other bits are kept. With Type 6, checking
  // gives 7 and unchecking gives 6 again.
  connect(cbxSeparatorLine, &QCheckBox::toggled, this, [this](bool on) {
    if (TZmTable* t = Table()) Write({}, [&] { t->Type = on ? t->Type | 1u : t->Type & ~1u; });
  });
}

// Null when Bound is not a table; the number getters then report 0.
TZmTable* TFrameTable::Table() const { return dynamic_cast<TZmTable*>(Bound); }

// Dereferences Table() unchecked: this runs only after Bind has accepted the object through Takes,
// so Bound is a TZmTable here.
void TFrameTable::BindObject()
{
  FillNumberBox(cbxRowCnt, Counts(), Table()->YCount);
  FillNumberBox(cbxColumnCnt, Counts(), Table()->XCount);
  cbxSeparatorLine->setChecked(Table()->Type & 1u);
}
