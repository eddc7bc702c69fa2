/*
 * Builds labelled combo boxes and a leading-zero check box for a number format, each only when
 * Names gives it a name. The owning page supplies DataType, Format and WriteNumber; every handler
 * does nothing while Loading is set or any of these is missing. Each change is written through
 * WriteNumber; Changed then reloads every control, since one choice can change another, and calls
 * AfterChange. Load sets Loading while it refills, so refilling writes nothing.
 */
#include "app/pages/NumberSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "app/pages/PageSupport.h"
#include "devices/Bindings.h"

namespace {
enum : int { kDisplayList = 6400, kDigitList = 6060 };
// The low byte of Option holds the display format; this bit just above it holds leading zeros.
constexpr uint32_t kLeadingZeros = 0x100;

// Drops the first three characters: "cbxIntWidth" gives "lblIntWidth". The name must be at least
// three characters long.
std::string LabelName(const char* control) { return std::string("lbl") + (control + 3); }
}  // namespace

TZmNumberControls::TZmNumberControls(QWidget* parent, int formatList, const Names& names) : FormatList(formatList)
{
  // A null name makes no control and leaves the label null.
  auto labelled = [&](const char* name, QLabel*& label, bool editable) -> QComboBox* {
    if (!name) return nullptr;
    label = PageLabel(parent, LabelName(name).c_str());
    QComboBox* box = PageCombo(parent, name, editable);
    return box;
  };
  cbxFormat = labelled(names.Format, lblFormat, false);
  cbxDisplayFormat = labelled(names.DisplayFormat, lblDisplayFormat, false);
  cbxIntWidth = labelled(names.IntWidth, lblIntWidth, true);
  cbxFloatWidth = labelled(names.FloatWidth, lblFloatWidth, true);
  if (cbxFormat) cbxFormat->setMinimumContentsLength(20);
  if (cbxDisplayFormat) cbxDisplayFormat->setMinimumContentsLength(12);
  if (cbxIntWidth) cbxIntWidth->setMinimumContentsLength(3);
  if (cbxFloatWidth) cbxFloatWidth->setMinimumContentsLength(3);
  if (names.FillZero) {
    cbxFillZero = new QCheckBox(parent);
    cbxFillZero->setObjectName(QLatin1String(names.FillZero));
  }

  if (cbxFormat)
    QObject::connect(cbxFormat, &QComboBox::currentIndexChanged, cbxFormat, [this] {
      if (Loading || !DataType || !Format || !WriteNumber) return;
      uint32_t* type = DataType();
      TZmDisplayNumInf* f = Format();
      if (!type || !f) return;
      // ValueOf falls back to the current type when no entry is chosen.
      const auto chosen = static_cast<uint32_t>(ValueOf(cbxFormat, *type));
      WriteNumber({}, [&] {
        *type = chosen;
        // Floating point needs the 32-bit type: another type leaves it.
        if (chosen != kFloatType && (f->Option & 0xFF) == kFloatDisplay) f->Option &= ~0xFFu;
      });
      Changed();
    });
  if (cbxDisplayFormat)
    QObject::connect(cbxDisplayFormat, &QComboBox::currentIndexChanged, cbxDisplayFormat, [this] {
      if (Loading || !DataType || !Format || !WriteNumber) return;
      uint32_t* type = DataType();
      TZmDisplayNumInf* f = Format();
      if (!type || !f) return;
      // Clamped to the low byte, the part of Option the display format owns. The leading-zero bit
      // comes from the check box if there is one, otherwise it stays as stored.
      const auto chosen = static_cast<uint32_t>(ValueOf(cbxDisplayFormat, f->Option & 0xFF)) & 0xFF;
      const bool zeros = cbxFillZero ? cbxFillZero->isChecked() : (f->Option & kLeadingZeros) != 0;
      WriteNumber({}, [&] {
        // Clears bits 0 to 8 and sets both parts again: Option 0x1203 with display 2 and zeros
        // gives 0x1200, then 0x1302.
        f->Option = (f->Option & ~0x1FFu) | chosen | (zeros ? kLeadingZeros : 0);
        if (chosen == kFloatDisplay) *type = kFloatType;
      });
      Changed();
    });
  if (cbxFillZero)
    QObject::connect(cbxFillZero, &QCheckBox::toggled, cbxFillZero, [this](bool on) {
      if (Loading || !Format || !WriteNumber) return;
      TZmDisplayNumInf* f = Format();
      if (!f) return;
      // Sets or clears only the leading-zero bit.
      WriteNumber({}, [&] { f->Option = on ? f->Option | kLeadingZeros : f->Option & ~kLeadingZeros; });
      Changed();
    });
  // Builds the getter a width box reads; it gives 0 while no format is bound.
  auto width = [this](bool whole) {
    return [this, whole]() -> int64_t {
      TZmDisplayNumInf* f = Format ? Format() : nullptr;
      return f ? (whole ? f->IntWidth : f->FloatWidth) : 0;
    };
  };
  if (cbxIntWidth) OnNumber(cbxIntWidth, 0, kMaxDigits, width(true), [this](int64_t v) { WriteWidth(true, v); });
  if (cbxFloatWidth) OnNumber(cbxFloatWidth, 0, kMaxDigits, width(false), [this](int64_t v) { WriteWidth(false, v); });
}

// AfterWidth runs inside the same WriteNumber change, so the width and what follows from it make
// one step.
void TZmNumberControls::WriteWidth(bool whole, int64_t digits)
{
  if (Loading || !Format || !WriteNumber) return;
  TZmDisplayNumInf* f = Format();
  if (!f) return;
  WriteNumber({}, [&] {
    (whole ? f->IntWidth : f->FloatWidth) = static_cast<int32_t>(digits);
    if (AfterWidth) AfterWidth();
  });
  Changed();
}

void TZmNumberControls::Changed()
{
  Load();
  if (AfterChange) AfterChange();
}

// With no format, the boxes show 4 whole digits, 0 decimals, no leading zeros and type 0.
void TZmNumberControls::Load()
{
  Loading = true;
  uint32_t* type = DataType ? DataType() : nullptr;
  TZmDisplayNumInf* f = Format ? Format() : nullptr;
  if (cbxFormat) FillValueBox(cbxFormat, FormatList, type ? *type : 0);
  if (cbxDisplayFormat) FillValueBox(cbxDisplayFormat, kDisplayList, f ? (f->Option & 0xFF) : 0);
  if (cbxIntWidth) FillNumberBox(cbxIntWidth, kDigitList, f ? f->IntWidth : 4);
  if (cbxFloatWidth) FillNumberBox(cbxFloatWidth, kDigitList, f ? f->FloatWidth : 0);
  if (cbxFillZero) {
    // Besides Loading, the blocker keeps setChecked from emitting toggled.
    const QSignalBlocker block(cbxFillZero);
    cbxFillZero->setChecked(f && (f->Option & kLeadingZeros));
  }
  Loading = false;
}
