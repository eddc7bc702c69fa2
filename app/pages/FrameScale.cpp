/*
 * Edits a scale: major and minor tick counts, the value range, decimal places, the unit text and
 * its font, and one of four layouts picked from drawn previews. Each numeric box goes through
 * OnNumber with limits and a setter that writes the bound object's ScaleInf as one step. The unit
 * text is committed through OnCommit and written only when it changed. BindObject refills every
 * box and field from ScaleInf.
 */
#include "app/pages/FrameScale.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "app/pages/CellGrid.h"
#include "app/pages/PageSupport.h"
#include "app/pages/TextSettings.h"
#include "app/shell/LanguageUi.h"
#include "devices/Bindings.h"
#include "graphics/Text.h"
#include "model/Controls.h"

namespace {
enum : int { kUnitList = 6980 };
// Q converts using the string's byte length.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Numbers gives an inclusive range: Numbers(2, 11) is ten values, 2 to 11. A start above the end
// gives an empty list.
std::vector<int64_t> Numbers(int64_t from, int64_t to)
{
  std::vector<int64_t> v;
  for (int64_t n = from; n <= to; ++n) v.push_back(n);
  return v;
}

// The four layouts: the axis, its ticks and where the labels go.
void DrawLayout(QPainter& p, const QRect& r, int type, const QColor& ink)
{
  p.setPen(ink);
  // Types 0 and 2 are vertical, 1 and 3 horizontal. Type 0 puts the axis at the left with ticks to
  // the right, and type 2 the mirror of that. Type 1 puts it at the top with ticks downward, and
  // type 3 at the bottom with ticks upward.
  const bool vertical = type == 0 || type == 2;
  const QRect a = r.adjusted(4, 4, -4, -4);
  if (vertical) {
    const int x = type == 0 ? a.left() + 3 : a.right() - 3;
    const int dir = type == 0 ? 1 : -1;
    p.drawLine(x, a.top(), x, a.bottom());
    for (int i = 0; i <= 4; ++i) {
      // Five ticks sit at quarters of the inset height. For a 36-pixel cell the inset is 28, so
      // the offsets are i * 27 / 4: 0, 6, 13, 20, 27.
      const int y = a.top() + i * (a.height() - 1) / 4;
      // Odd ticks are 3 pixels long and even ones 6. Each even tick gets a 5-by-3 block beyond it
      // standing for its label.
      p.drawLine(x, y, x + dir * (i % 2 ? 3 : 6), y);
      // The block runs from x + 9 to x + 13 on the right, or from x - 13 to x - 9 on the left.
      if (i % 2 == 0) p.fillRect(dir > 0 ? x + 9 : x - 13, y - 1, 5, 3, ink);
    }
  } else {
    const int y = type == 1 ? a.top() + 3 : a.bottom() - 3;
    const int dir = type == 1 ? 1 : -1;
    p.drawLine(a.left(), y, a.right(), y);
    for (int i = 0; i <= 4; ++i) {
      const int x = a.left() + i * (a.width() - 1) / 4;
      p.drawLine(x, y, x, y + dir * (i % 2 ? 3 : 6));
      if (i % 2 == 0) p.fillRect(x - 2, dir > 0 ? y + 9 : y - 12, 5, 3, ink);
    }
  }
}
}  // namespace

TFrameScale::TFrameScale(QWidget* parent) : TFrameObject("FrameScale", 128, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  lblMasterCnt = PageLabel(gbxCaption, "lblMasterCnt");
  cbxMasterCnt = PageCombo(gbxCaption, "cbxMasterCnt", true);
  lblSlaveCnt = PageLabel(gbxCaption, "lblSlaveCnt");
  cbxSlaveCnt = PageCombo(gbxCaption, "cbxSlaveCnt", true);
  lblPosition = PageLabel(gbxCaption, "lblPosition");
  // The layout grid has four cells in one row, one per layout, each 36 pixels square.
  dgPosition = new TZmCellGrid(gbxCaption, "dgPosition", 4, 1, QSize(36, 36));
  lblMaxValue = PageLabel(gbxCaption, "lblMaxValue");
  edtMaxValue = PageLine(gbxCaption, "edtMaxValue");
  lblMinValue = PageLabel(gbxCaption, "lblMinValue");
  edtMinValue = PageLine(gbxCaption, "edtMinValue");
  lblDecPoint = PageLabel(gbxCaption, "lblDecPoint");
  cbxDecPoint = PageCombo(gbxCaption, "cbxDecPoint", true);
  lblSuffix = PageLabel(gbxCaption, "lblSuffix");
  cbxSuffix = PageCombo(gbxCaption, "cbxSuffix", true);
  Font = std::make_unique<TZmTextControls>(gbxCaption, TZmTextControls::FontOnly);
  for (QComboBox* box : {cbxMasterCnt, cbxSlaveCnt, cbxDecPoint}) box->setMinimumContentsLength(3);
  g->addWidget(lblMasterCnt, 0, 0);
  g->addWidget(cbxMasterCnt, 0, 1);
  g->addWidget(lblMaxValue, 0, 2);
  g->addWidget(edtMaxValue, 0, 3);
  g->addWidget(Font->lblFont, 0, 4);
  g->addWidget(Font->cbxFont, 0, 5);
  g->addWidget(lblPosition, 0, 6);
  g->addWidget(dgPosition, 0, 7, 3, 1, Qt::AlignLeft | Qt::AlignTop);
  g->addWidget(lblSlaveCnt, 1, 0);
  g->addWidget(cbxSlaveCnt, 1, 1);
  g->addWidget(lblMinValue, 1, 2);
  g->addWidget(edtMinValue, 1, 3);
  g->addWidget(Font->lblSize, 1, 4);
  g->addWidget(Font->cbxSize, 1, 5, Qt::AlignLeft);
  g->addWidget(lblDecPoint, 2, 0);
  g->addWidget(cbxDecPoint, 2, 1);
  g->addWidget(lblSuffix, 2, 2);
  g->addWidget(cbxSuffix, 2, 3);
  g->setColumnStretch(3, 1);
  g->setColumnStretch(5, 1);
  g->setColumnStretch(8, 1);
  g->setRowStretch(3, 1);

  // Cell n previews layout n in the palette's text colour.
  dgPosition->DrawCell = [this](QPainter& p, const QRect& r, int n) { DrawLayout(p, r, n, palette().text().color()); };
  dgPosition->OnPick = [this](int cell) {
    // A pick stores the cell index as the scale's Type.
    if (TZmScale* s = ScaleObject()) Write({}, [&] { s->Type = static_cast<uint32_t>(cell); });
  };
  // info finds the ScaleInf on each call and is null with nothing bound; the getters then read 0.
  auto info = [this]() -> TZmScaleInf* { return ScaleObject() ? ScaleObject()->ScaleInf : nullptr; };
  // Fewer than two major ticks draw nothing; the limits keep drawing short.
  OnNumber(cbxMasterCnt, 2, TZmScale::kMaxMajor, [info] { return int64_t(info() ? info()->MasterCount : 0); },
           [this, info](int64_t v) { Write({}, [&] { info()->MasterCount = static_cast<int32_t>(v); }); });
  OnNumber(cbxSlaveCnt, 0, TZmScale::kMaxMinor, [info] { return int64_t(info() ? info()->SlaveCount : 0); },
           [this, info](int64_t v) { Write({}, [&] { info()->SlaveCount = static_cast<int32_t>(v); }); });
  // Max and Min are limited to the int32 range, so the casts keep the value.
  OnNumber(edtMaxValue, INT32_MIN, INT32_MAX, [info] { return int64_t(info() ? info()->Max : 0); },
           [this, info](int64_t v) { Write({}, [&] { info()->Max = static_cast<int32_t>(v); }); });
  OnNumber(edtMinValue, INT32_MIN, INT32_MAX, [info] { return int64_t(info() ? info()->Min : 0); },
           [this, info](int64_t v) { Write({}, [&] { info()->Min = static_cast<int32_t>(v); }); });
  // Decimals are limited to 0 to kMaxDecimals, the same list that BindObject offers.
  OnNumber(cbxDecPoint, 0, kMaxDecimals, [info] { return int64_t(info() ? info()->FloatWidth : 0); },
           [this, info](int64_t v) { Write({}, [&] { info()->FloatWidth = static_cast<int32_t>(v); }); });
  OnCommit(cbxSuffix, [this, info](const QString& text) {
    const std::string unit = text.toUtf8().toStdString();
    // The unit is written only when it differs, so committing unchanged text adds no step.
    if (info() && info()->Text->Text() != unit) Write({}, [&] { info()->Text->SetText(unit); });
  });
  // The font controls edit the same text entry that holds the unit, so its font and size are
  // stored with the unit.
  Font->Entry = [info]() -> TZmMultiText* { return info() ? info()->Text : nullptr; };
  Font->WriteEntry = [this](const std::string& key, const std::function<void()>& change) { Write(key, change); };
}

TFrameScale::~TFrameScale() = default;

TZmScale* TFrameScale::ScaleObject() const { return dynamic_cast<TZmScale*>(Bound); }

void TFrameScale::BindObject()
{
  TZmScaleInf* info = ScaleObject()->ScaleInf;
  // The lists offered are 2 to 11 major ticks, 0 to 9 minor ticks and 0 to kMaxDecimals places.
  // Typed values are limited by the OnNumber bounds instead.
  FillNumberBox(cbxMasterCnt, Numbers(2, 11), info->MasterCount);
  FillNumberBox(cbxSlaveCnt, Numbers(0, 9), info->SlaveCount);
  FillNumberBox(cbxDecPoint, Numbers(0, kMaxDecimals), info->FloatWidth);
  edtMaxValue->setText(QString::number(info->Max));
  edtMinValue->setText(QString::number(info->Min));
  {
    // The unit box's signals are blocked while it is refilled and its text set, so refilling
    // raises no change from it.
    const QSignalBlocker block(cbxSuffix);
    FillChoiceTexts(cbxSuffix, kUnitList);
    // If the stored unit is not in the list, findText gives -1 and nothing is selected.
    // setEditText still shows the stored text, so a unit of one's own is kept.
    cbxSuffix->setCurrentIndex(cbxSuffix->findText(Q(info->Text->Text())));
    cbxSuffix->setEditText(Q(info->Text->Text()));
  }
  // The font controls load from the unit's text entry.
  Font->Load(info->Text);
  // The cell of the current layout is selected.
  dgPosition->SetSelected(static_cast<int>(ScaleObject()->Type));
}
