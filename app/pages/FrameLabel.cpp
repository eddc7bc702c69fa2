/*
 * Page for a label, plus the bevel picker shared with other framed objects. The label's text
 * settings live in TZmTextControls, which is wired through lambdas: Entry reads the label's first
 * text, WriteEntry routes writes through Write, Fit resizes the object, and AfterChange toggles
 * the scrolling controls. MakeBevelPicker draws each frame of the library into one cell and writes
 * the picked cell into the bevel's ID.
 */
#include "app/pages/FrameLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>

#include "app/pages/CellGrid.h"
#include "app/pages/PageSupport.h"
#include "app/pages/TextSettings.h"
#include "devices/Model.h"
#include "graphics/Bevel.h"
#include "graphics/DC.h"
#include "graphics/Pen.h"
#include "graphics/Text.h"
#include "model/Controls.h"

TZmCellGrid* MakeBevelPicker(TFrameObject* page, std::function<TZmBevelInf*()> bevel)
{
  // One row of kBevelCount cells, each 30 by 24 pixels.
  auto* grid = new TZmCellGrid(page->gbxCaption, "dgBevel", kBevelCount, 1, QSize(30, 24));
  grid->DrawCell = [page](QPainter& p, const QRect& r, int n) {
    const TZmModel* model = page->Model();
    // A throwaway bevel is built for each cell drawn; unique_ptr frees it once the cell is
    // painted.
    std::unique_ptr<TZmBevelInf> shown(NewObject<TZmBevelInf>());
    // kBevelGroupID + n makes cell n draw the n-th frame.
    shown->ID = kBevelGroupID + n;
    // Without a model the inner, outer and brush colours keep the new object's values.
    if (model) {
      shown->InColor = static_cast<uint32_t>(model->BlackIndex);
      shown->OutColor = static_cast<uint32_t>(model->WhiteIndex);
      shown->Brush->Color = static_cast<uint32_t>(model->GrayIndex);
    }
    shown->Brush->StyleIndex = 1;
    // DrawnCell renders into an image the size of the cell, which is then blitted at the cell's
    // corner.
    const QImage cell = DrawnCell(model, r.size(), [&](TZmDC& dc, uint32_t) {
      // The frame is inset one pixel on every side of the cell.
      shown->DrawBevel(dc, nullptr, 0, 1, 1, dc.Width() - 2, dc.Height() - 2);
    });
    p.drawImage(r.topLeft(), cell);
  };
  grid->OnPick = [page, bevel](int cell) {
    // The high 16 bits of the ID are kept and only the low part takes the cell. For example, ID
    // 0x00020005 with cell 3 picked becomes 0x00020003.
    if (TZmBevelInf* b = bevel()) page->Write({}, [&] { b->ID = static_cast<int32_t>((uint32_t(b->ID) & 0xFFFF0000u) | uint32_t(cell)); });
  };
  return grid;
}

TFrameLabel::TFrameLabel(QWidget* parent) : TFrameObject("FrameLabel", 178, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  Texts = std::make_unique<TZmTextControls>(gbxCaption, TZmTextControls::MultiLine | TZmTextControls::Flash |
                                                            TZmTextControls::Trigger | TZmTextControls::Scrolling);
  TZmTextControls& t = *Texts;
  lblBevel = PageLabel(gbxCaption, "lblBevel");
  dgBevel = MakeBevelPicker(this, [this]() -> TZmBevelInf* { return Label() ? Label()->Bevel : nullptr; });
  g->addWidget(t.lblText, 0, 0, Qt::AlignTop);
  g->addWidget(t.moText, 0, 1, 2, 3);
  g->addWidget(t.ckbInverse, 0, 4, 1, 2);
  g->addWidget(t.ckbWordWrap, 1, 4, 1, 2);
  g->addWidget(t.lblFont, 2, 0);
  g->addWidget(t.cbxFont, 2, 1);
  g->addWidget(t.lblSize, 2, 2);
  g->addWidget(t.cbxSize, 2, 3);
  g->addWidget(t.lblAlign, 2, 4);
  g->addWidget(t.cbxAlign, 2, 5);
  g->addWidget(t.lblFlash, 3, 0);
  g->addWidget(t.cbxFlash, 3, 1);
  g->addWidget(t.lblTextScript, 3, 2);
  g->addWidget(t.cbxTextScript, 3, 3);
  g->addWidget(t.lblSpeed, 3, 4);
  g->addWidget(t.cbxSpeed, 3, 5);
  g->addWidget(t.ckbTriggerScreen, 3, 6);
  g->addWidget(lblBevel, 4, 0);
  g->addWidget(dgBevel, 4, 1, 1, 6, Qt::AlignLeft);
  g->setColumnStretch(1, 2);
  g->setColumnStretch(7, 1);
  g->setRowStretch(5, 1);
  // Each lambda looks the label up anew, so the controls keep working after the page is bound to
  // another label.
  t.Entry = [this]() -> TZmMultiText* { return Label() ? Label()->MultiTexts->First() : nullptr; };
  t.WriteEntry = [this](const std::string& key, const std::function<void()>& change) { Write(key, change); };
  // A typed text grows the label only while it wraps; a font or size always.
  t.Fit = [this](bool textChange) {
    TZmMultiText* e = Label() ? Label()->MultiTexts->First() : nullptr;
    // Without a text entry nothing is fitted.
    if (!e || (textChange && (e->Option & 1))) return;
    FitToText(e, 0);
  };
  // The scrolling controls are shown only when the first text has a nonzero TextScriptAction.
  t.AfterChange = [this] { Texts->ShowScrolling(Label() && Label()->MultiTexts->First() && Label()->MultiTexts->First()->TextScriptAction != 0); };
}

TFrameLabel::~TFrameLabel() = default;

TZmLabel* TFrameLabel::Label() const { return dynamic_cast<TZmLabel*>(Bound); }

void TFrameLabel::BindObject()
{
  Texts->Load(Label()->MultiTexts->First());
  // The selection comes from the stored bevel, so a cell picked earlier shows highlighted on
  // rebinding.
  dgBevel->SetSelected(Label()->Bevel->PickerCell());
  dgBevel->update();
}
