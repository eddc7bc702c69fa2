/*
 * Builds the text display page: a type box for the read text's Format, a length box, the read
 * address row and the shared text controls, all in one grid. Each change goes through Write as an
 * undo step of the scene. The length and the format decide how many registers the read address
 * covers, so changing either rechecks the address fields. The text controls reach the first
 * multi-text entry, write and refit through callbacks set at the end of the constructor.
 */
#include "app/pages/FrameText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "app/pages/PageSupport.h"
#include "app/pages/TextSettings.h"
#include "devices/Bindings.h"
#include "graphics/Text.h"
#include "model/Displays.h"

namespace {
// Numbered lists the format and length boxes are filled from.
enum : int { kFormatList = 4760, kLengthList = 6600 };
}  // namespace

TFrameText::TFrameText(QWidget* parent) : TFrameObject("FrameText", 124, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  // TypeBox registers the box, so Bind fills it and a change rechecks the addresses.
  cbxFormat = TypeBox("cbxFormat", kFormatList, [this]() -> uint32_t* { return TextObject() ? &TextObject()->ReadText->Format : nullptr; });
  cbxStrLen = PageCombo(gbxCaption, "cbxStrLen");
  Texts = std::make_unique<TZmTextControls>(gbxCaption, TZmTextControls::Scrolling);
  TZmTextControls& t = *Texts;
  g->addWidget(PageLabel(gbxCaption, "lblFormat"), 0, 0);
  g->addWidget(cbxFormat, 0, 1, 1, 3);
  g->addWidget(PageLabel(gbxCaption, "lblStrLen"), 0, 4);
  g->addWidget(cbxStrLen, 0, 5);
  edtRead = AddressRow(g, 1, 0, "edtRead", TZmAddressKind::Text,
                       [this]() -> std::string* { return TextObject() ? &TextObject()->ReadText->ReadAddr : nullptr; },
                       [] { return 4; });
  // The registers the text covers depend on its layout and length.
  edtRead->Count = [this] {
    // Count returns int32_t, so the register count is clamped to INT32_MAX; with no object, one
    // register is checked.
    return TextObject() ? static_cast<int32_t>(std::min<int64_t>(TextObject()->ReadText->RegisterCount(), INT32_MAX)) : 1;
  };
  g->addWidget(t.lblFont, 2, 0);
  g->addWidget(t.cbxFont, 2, 1);
  g->addWidget(t.lblSize, 2, 2);
  g->addWidget(t.cbxSize, 2, 3, Qt::AlignLeft);
  g->addWidget(t.lblAlign, 2, 4);
  g->addWidget(t.cbxAlign, 2, 5);
  g->addWidget(t.ckbInverse, 3, 0);
  g->addWidget(t.ckbWordWrap, 3, 1);
  g->addWidget(t.lblTextScript, 3, 2);
  g->addWidget(t.cbxTextScript, 3, 3);
  g->addWidget(t.lblSpeed, 3, 4);
  g->addWidget(t.cbxSpeed, 3, 5);
  g->setColumnStretch(1, 2);
  g->setColumnStretch(5, 1);
  g->setRowStretch(4, 1);
  connect(cbxStrLen, &QComboBox::currentIndexChanged, this, [this] {
    TZmText* x = TextObject();
    if (Loading || !x) return;
    // ValueOf falls back to the current length, so an unreadable entry leaves the length as it is
    // and returns below.
    const auto length = static_cast<uint32_t>(ValueOf(cbxStrLen, x->ReadText->Lenght));
    if (length == x->ReadText->Lenght) return;
    Write({}, [&] {
      x->ReadText->Lenght = length;
      // The refit runs inside the same change, so the length and the grown bounds make one undo
      // step.
      Fit();
    });
    // The read address now covers a different number of registers, so a held-back address may
    // compile now, or a stored one may no longer.
    RecheckAddresses();
  });
  // Each callback checks for a bound object, so the text controls stay inert while no text is
  // bound.
  t.Entry = [this]() -> TZmMultiText* { return TextObject() ? TextObject()->MultiTexts->First() : nullptr; };
  t.WriteEntry = [this](const std::string& key, const std::function<void()>& change) { Write(key, change); };
  t.Fit = [this](bool) { Fit(); };
}

TFrameText::~TFrameText() = default;

TZmText* TFrameText::TextObject() const { return dynamic_cast<TZmText*>(Bound); }

// Grows the object with no margin around the measured placeholder, and only when a first entry
// exists.
void TFrameText::Fit()
{
  // The editor shows one "*" per character: that is what must fit.
  if (TZmText* x = TextObject(); x && x->MultiTexts->First()) FitToText(x->MultiTexts->First(), 0, x->Placeholder());
}

void TFrameText::BindObject()
{
  FillValueBox(cbxStrLen, kLengthList, TextObject()->ReadText->Lenght);
  Texts->Load(TextObject()->MultiTexts->First());
}
