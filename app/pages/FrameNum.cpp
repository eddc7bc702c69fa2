/*
 * Builds the number display's page from two shared control sets, the number controls and the text
 * controls, laid out on one grid with the read address row. The sets hold no object of their own.
 * The constructor wires their hooks to this page's virtual accessors (Value, NumberFormat, Entry,
 * Sample). A derived page can pass its own name, height and type list, override those accessors,
 * and reuse the whole layout. Edits go through Write, width changes refit the object, and
 * BindObject loads both sets.
 */
#include "app/pages/FrameNum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "app/pages/NumberSettings.h"
#include "app/pages/PageSupport.h"
#include "app/pages/TextSettings.h"
#include "devices/Bindings.h"
#include "graphics/Text.h"
#include "model/Displays.h"

namespace {
enum : int { kDisplayTypes = 4780 };
}  // namespace

// The public constructor uses this page's own name, height and type list.
TFrameNum::TFrameNum(QWidget* parent) : TFrameNum("FrameNum", 124, kDisplayTypes, parent) {}

TFrameNum::TFrameNum(const char* name, int designHeight, int formatList, QWidget* parent)
    : TFrameObject(name, designHeight, parent)
{
  Grid = PageGrid(gbxCaption);
  QGridLayout* g = Grid;
  // The page owns both control sets through unique_ptr; their widgets are placed in gbxCaption.
  Number = std::make_unique<TZmNumberControls>(gbxCaption, formatList, TZmNumberControls::Names{});
  Texts = std::make_unique<TZmTextControls>(gbxCaption, TZmTextControls::Scrolling);
  TZmNumberControls& n = *Number;
  TZmTextControls& t = *Texts;
  g->addWidget(n.lblFormat, 0, 0);
  g->addWidget(n.cbxFormat, 0, 1);
  // The read row's type lambda gives 0 with nothing bound, so the row is never without a type.
  edtRead = AddressRow(g, 0, 2, "edtRead", TZmAddressKind::Value,
                       [this]() -> std::string* { return Value() ? &Value()->ReadValue->Expression : nullptr; },
                       [this] { return Value() ? static_cast<int32_t>(Value()->DataType) : 0; });
  UpperCaseField(edtRead->Edit);
  g->addWidget(n.lblDisplayFormat, 1, 0);
  g->addWidget(n.cbxDisplayFormat, 1, 1);
  g->addWidget(n.lblIntWidth, 1, 2);
  g->addWidget(n.cbxIntWidth, 1, 3, Qt::AlignLeft);
  g->addWidget(n.lblFloatWidth, 1, 5);
  g->addWidget(n.cbxFloatWidth, 1, 6, Qt::AlignLeft);
  g->addWidget(n.cbxFillZero, 1, 7);
  g->addWidget(t.lblFont, 2, 0);
  g->addWidget(t.cbxFont, 2, 1);
  g->addWidget(t.lblSize, 2, 2);
  g->addWidget(t.cbxSize, 2, 3, Qt::AlignLeft);
  g->addWidget(t.lblAlign, 2, 5);
  g->addWidget(t.cbxAlign, 2, 6, 1, 2);
  g->addWidget(t.ckbInverse, 3, 0);
  g->addWidget(t.ckbWordWrap, 3, 1);
  g->addWidget(t.lblTextScript, 3, 2);
  g->addWidget(t.cbxTextScript, 3, 3, 1, 2);
  g->addWidget(t.lblSpeed, 3, 5);
  g->addWidget(t.cbxSpeed, 3, 6, 1, 2);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);
  g->setColumnStretch(6, 1);
  g->setRowStretch(4, 1);

  // Each hook looks the object up through the accessors on every call, so the shared controls
  // follow a rebinding.
  n.DataType = [this]() -> uint32_t* { return Value() ? &Value()->DataType : nullptr; };
  n.Format = [this] { return NumberFormat(); };
  n.WriteNumber = [this](const std::string& key, const std::function<void()>& change) { Write(key, change); };
  n.AfterWidth = [this] { Fit(); };
  // Addresses are rechecked after a number change because the address row takes its type from
  // Value()->DataType, which the number controls edit.
  n.AfterChange = [this] { RecheckAddresses(); };
  t.Entry = [this] { return Entry(); };
  t.WriteEntry = [this](const std::string& key, const std::function<void()>& change) { Write(key, change); };
  // The text controls' fit hook ignores its flag and always refits to the number sample.
  t.Fit = [this](bool) { Fit(); };
}

TFrameNum::~TFrameNum() = default;

TZmNum* TFrameNum::Num() const { return dynamic_cast<TZmNum*>(Bound); }
// Value, NumberFormat and Entry each return null when no TZmNum is bound. Entry uses the first of
// the number's texts.
TZmReadValue* TFrameNum::Value() const { return Num() ? Num()->ReadValue : nullptr; }
TZmDisplayNumInf* TFrameNum::NumberFormat() const { return Num() ? Num()->DisplayNumInf : nullptr; }
TZmMultiText* TFrameNum::Entry() const { return Num() ? Num()->MultiTexts->First() : nullptr; }
std::string TFrameNum::Sample() const { return Num() ? Num()->Placeholder() : std::string(); }

void TFrameNum::Fit()
{
  // The editor shows the "#" sample in the text's place: that is what must fit.
  if (TZmMultiText* e = Entry()) FitToText(e, 0, Sample());
}

void TFrameNum::BindObject()
{
  // The number controls load first, then the text controls from the current Entry().
  Number->Load();
  Texts->Load(Entry());
}
