/*
 * Implements the display controls that show a read value, namely lamp, number, bar and register
 * text, together with helpers they share. TZmReadInfBase holds the read value and a display
 * condition. Its subclasses build their records in a fixed order: WriteReadInf writes the base
 * record and two references at +32 and +36, then each subclass writes its own fields, and
 * RegisterReadInf comes last. TZmTextBase and TZmText follow the same pattern with a text list, a
 * condition and a ReadText. Each Paint draws the frame and then, in mode 0, a preview such as a
 * state, a placeholder string or a bar shape in place of the live value.
 */
#include "model/Displays.h"

#include <algorithm>
#include <cstdint>

#include "base/Texts.h"
#include "image/Context.h"
#include "devices/Bindings.h"
#include "devices/RegRule.h"
#include "graphics/Bevel.h"
#include "graphics/DC.h"
#include "graphics/Pen.h"
#include "graphics/Text.h"
#include "model/Project.h"
#include "model/Scenes.h"
#include "model/StatusInf.h"

namespace {

// Caps placeholder strings, whose widths and lengths come from files.
constexpr size_t kMaxPlaceholder = 256;

}  // namespace

// A condition with an empty expression is written as a zero word in place of a reference.
void WriteOptionalValue(TZmCompiler& compiler, TZmReadValue* value)
{
  if (value->ReadValue->Expression.empty()) {
    compiler.Output().SeekEnd();
    compiler.Output().WriteU32(0);
  } else {
    compiler.WriteReference(resReadValue, value);
  }
}

char ProjectDecimalSeparator(const TZmComponent* c)
{
  // The separator is looked up through the component's scene and that scene's project. A component
  // with no scene or project gets '.'.
  TZmScene* scene = c ? c->OwnerScene() : nullptr;
  TZmHMI* project = scene ? scene->Project() : nullptr;
  if (project && project->Configuration) {
    uint16_t v = project->Configuration->Sdecimal;
    // Only printable ASCII codes 32..126 are used; any other stored value falls back to '.'.
    if (v >= 32 && v < 127) return static_cast<char>(v);
  }
  return '.';
}

int32_t InfoLabelMode(int32_t mode)
{
  // Only bits 0x02 and 0x10 are examined. Exactly one of them selects a text base, while both or
  // neither give 0. For example, 0x03 gives 8000 and 0x12 gives 0.
  switch (mode & 0x12) {
    case 0x02: return 8000;
    case 0x10: return 8100;
    default: return 0;
  }
}

// ---- read-info base: a value and a display condition

void TZmReadInfBase::Initialize()
{
  TZmControl::Initialize();
  ReadValue = NewObject<TZmReadValue>();
  ReadValue->DataType = 3;
  DisplayFlag = NewObject<TZmReadValue>();
  DisplayFlag->DataType = 0;
}

TZmReadInfBase::~TZmReadInfBase()
{
  delete ReadValue;
  delete DisplayFlag;
}

void TZmReadInfBase::Serialize(TZmSerialization& s)
{
  TZmControl::Serialize(s);
  s.SerializeObject("ReadValue", ReadValue);
  s.SerializeObject("DisplayFlag", DisplayFlag);
}

void TZmReadInfBase::WriteReadInf(TZmCompiler& compiler)
{
  // TZmControl::WriteROM is called directly because subclasses override WriteROM and call this
  // method, so a virtual call would loop back into them.
  TZmControl::WriteROM(compiler);
  compiler.WriteReference(resReadValue, ReadValue);  // +32
  WriteOptionalValue(compiler, DisplayFlag);         // +36
}

// This is kept apart from WriteReadInf so a subclass can write its own fields in between, and
// registration then happens after the whole record is written.
void TZmReadInfBase::RegisterReadInf(TZmCompiler& compiler)
{
  // A display without a read address shows nothing that changes: its
  // empty address is reported like an empty write address.
  if (ReadValue->ReadValue->Expression.empty())
    compiler.Report(this, 0, true, 1, std::string(), kindAll, static_cast<int32_t>(ReadValue->DataType), true);
  // The value and the condition are registered in this order, after any report about an empty
  // address.
  ReadValue->Register(compiler, this, 0, true);
  DisplayFlag->Register(compiler, this, 0, true);
}

void TZmReadInfBase::WriteROM(TZmCompiler& compiler)
{
  WriteReadInf(compiler);
  RegisterReadInf(compiler);
}

std::string TZmReadInfBase::GetInfoLine(int32_t index, int32_t mode)
{
  int32_t base = InfoLabelMode(mode);
  if (index == 1 && base != 0) return GetText(base) + ReadValue->ReadValue->Expression;
  return TZmControl::GetInfoLine(index, mode);
}

// ---- lamp

void TZmLamp::Initialize()
{
  TZmReadInfBase::Initialize();
  StatusInfs = NewObject<TZmStatusInfs>();
  StatusInfs->Owner = this;
}

TZmLamp::~TZmLamp() { delete StatusInfs; }

void TZmLamp::Serialize(TZmSerialization& s)
{
  TZmReadInfBase::Serialize(s);
  s.SerializeObject("StatusInfs", StatusInfs);
}

void TZmLamp::WriteROM(TZmCompiler& compiler)
{
  WriteReadInf(compiler);
  // The state list reference follows the read-info pair at +40. The states are registered after
  // the read info.
  compiler.WriteReference(resStatusList, StatusInfs);  // +40
  RegisterReadInf(compiler);
  StatusInfs->Register(compiler, this);
}

// Converts the frame and the states like every other display object, so a
// pasted lamp keeps its looks under another colour format.
void TZmLamp::ChangeColorFormat(int32_t from, int32_t to)
{
  TZmReadInfBase::ChangeColorFormat(from, to);
  StatusInfs->ChangeColorFormat(from, to);
}

void TZmLamp::Scale(double fx, double fy)
{
  TZmReadInfBase::Scale(fx, fy);
  StatusInfs->ScaleFont(fx, fy);
}

void TZmLamp::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t mode, bool registerIt)
{
  const TZmIdentitySource* ids = nullptr;
  TZmClientRect r = PaintFrame(dc, collector, registerIt, ids);
  if (mode != 0) return;
  // Only the current state is drawn. If there is none, only the frame is shown.
  TZmStatusInf* state = StatusInfs->Current();
  if (!state) return;
  state->Paint(dc, ids, ColorOption(), r.Left, r.Top, r.Right, r.Bottom, 0);
}

// ---- number

void TZmNum::Initialize()
{
  TZmReadInfBase::Initialize();
  MultiTexts = NewObject<TZmMultiTexts>();
  DisplayNumInf = NewObject<TZmDisplayNumInf>();
}

TZmNum::~TZmNum()
{
  delete MultiTexts;
  delete DisplayNumInf;
}

void TZmNum::Serialize(TZmSerialization& s)
{
  TZmReadInfBase::Serialize(s);
  s.SerializeObject("MultiTexts", MultiTexts);
  s.SerializeObject("DisplayNumInf", DisplayNumInf);
}

void TZmNum::WriteROM(TZmCompiler& compiler)
{
  WriteReadInf(compiler);
  compiler.WriteReference(resTextList, MultiTexts);         // +40
  compiler.WriteReference(resNumberFormat, DisplayNumInf);  // +44
  RegisterReadInf(compiler);
}

void TZmNum::ChangeColorFormat(int32_t from, int32_t to)
{
  TZmReadInfBase::ChangeColorFormat(from, to);
  MultiTexts->ChangeColorFormat(from, to);
}

void TZmNum::Scale(double fx, double fy)
{
  TZmReadInfBase::Scale(fx, fy);
  MultiTexts->ScaleFont(fx, fy);
}

// For example, IntWidth 4, FloatWidth 2 and separator ',' give "####,##", and widths of 0 and 0
// give "#". With a fraction, the fraction is cut first and the whole part then fits in what is
// left, so IntWidth 300 and FloatWidth 10 give 245 + 1 + 10 = 256 characters, which never exceeds
// kMaxPlaceholder.
std::string NumberPlaceholder(const TZmDisplayNumInf& format, char separator)
{
  // Widths come from files: negative ones count as 0, the whole stays within the limit.
  size_t whole = static_cast<size_t>(std::clamp(format.IntWidth, 0, int32_t(kMaxPlaceholder)));
  size_t fraction = static_cast<size_t>(std::clamp(format.FloatWidth, 0, int32_t(kMaxPlaceholder)));
  if (fraction == 0) return std::string(std::max<size_t>(whole, 1), '#');
  fraction = std::min(fraction, kMaxPlaceholder - 1);
  whole = std::min(whole, kMaxPlaceholder - 1 - fraction);
  return std::string(whole, '#') + separator + std::string(fraction, '#');
}

std::string TZmNum::Placeholder() const { return NumberPlaceholder(*DisplayNumInf, ProjectDecimalSeparator(this)); }

void TZmNum::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t mode, bool registerIt)
{
  const TZmIdentitySource* ids = nullptr;
  TZmClientRect r = PaintFrame(dc, collector, registerIt, ids);
  if (mode != 0) return;
  // The placeholder is drawn in place of the text; the stored text stays as it is.
  if (TZmMultiText* t = MultiTexts->First())
    t->Draw(dc, r.Left, r.Top, r.Right, r.Bottom, ids, ColorOption(), false, Placeholder());
}

// ---- bar

void TZmBar::Initialize()
{
  TZmReadInfBase::Initialize();
  BarBrush = NewObject<TZmBrush>();
  // A new bar starts with Direction 1 and a BarSize of 8.
  Direction = 1;
  BarSize = 8;
}

TZmBar::~TZmBar() { delete BarBrush; }

void TZmBar::Serialize(TZmSerialization& s)
{
  TZmReadInfBase::Serialize(s);
  s.SerializeObject("BarBrush", BarBrush);
  s.SerializeInt32("Direction", Direction);
  s.SerializeInt32("BarSize", BarSize);
}

void TZmBar::WriteROM(TZmCompiler& compiler)
{
  WriteReadInf(compiler);
  compiler.WriteReference(resBrush, BarBrush);  // +40
  TZmStream& out = compiler.Output();
  // Direction and BarSize follow the brush reference, and registration happens after all three
  // fields are written.
  out.WriteI32(Direction);  // +44
  out.WriteI32(BarSize);    // +48
  RegisterReadInf(compiler);
}

void TZmBar::ChangeColorFormat(int32_t from, int32_t to)
{
  TZmReadInfBase::ChangeColorFormat(from, to);
  BarBrush->ChangeColorFormat(from, to);
}

std::string TZmBar::GetInfoLine(int32_t index, int32_t mode)
{
  int32_t base = InfoLabelMode(mode);
  if (base == 8000) {
    switch (index) {
      case 1: return GetText(8000) + ReadValue->ReadValue->Expression;
      case 2: return GetText(8016) + ReadValue->MaxValue->Expression;
      case 3: return GetText(8017) + ReadValue->MinValue->Expression;
      default: break;
    }
  } else if (base == 8100 && index == 1) {
    return GetText(8100) + ReadValue->ReadValue->Expression;
  }
  return TZmControl::GetInfoLine(index, mode);
}

TZmClientRect TZmBar::PreviewRect(const TZmClientRect& client) const
{
  // Rectangles from files may lie anywhere: sums in 64 bits, saturated.
  auto half = [](int32_t a, int32_t b) { return SatCoord((int64_t(a) + b) / 2); };
  TZmClientRect r = client;
  // For Type 1 the bar is a band BarSize thick, centred across the client area, with negative
  // sizes counted as 0. For example, Left 10, Right 50 and size 8 give Left (60 - 8) / 2 = 26 and
  // Right 34.
  if (Type == 1) {
    int64_t size = std::max(BarSize, 0);
    if (Direction == 0 || Direction == 2) {
      r.Left = SatCoord((int64_t(r.Left) + r.Right - size) / 2);
      r.Right = SatAdd(r.Left, size);
    } else {
      r.Top = SatCoord((int64_t(r.Top) + r.Bottom - size) / 2);
      r.Bottom = SatAdd(r.Top, size);
    }
    return r;
  }
  // For other types, half of the area is filled. Direction 0 gives the right half, 1 the bottom, 2
  // the left and 3 the top, and any other direction keeps the whole area. For example, Top 0 and
  // Bottom 101 with direction 1 give Top 50.
  switch (Direction) {
    case 0: r.Left = half(r.Left, r.Right); break;
    case 1: r.Top = half(r.Top, r.Bottom); break;
    case 2: r.Right = half(r.Left, r.Right); break;
    case 3: r.Bottom = half(r.Top, r.Bottom); break;
    default: break;
  }
  return r;
}

void TZmBar::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t mode, bool registerIt)
{
  const TZmIdentitySource* ids = nullptr;
  TZmClientRect r = PaintFrame(dc, collector, registerIt, ids);
  if (mode != 0) return;
  TZmClientRect b = PreviewRect(r);
  dc.Pen.Width = 0;
  BarBrush->Select(dc, ids, ColorOption());
  dc.Rectangle(b.Left, b.Top, b.Right, b.Bottom);
}

// ---- register text

void TZmTextBase::Initialize()
{
  TZmControl::Initialize();
  MultiTexts = NewObject<TZmMultiTexts>();
  DisplayFlag = NewObject<TZmReadValue>();
  DisplayFlag->DataType = 0;
}

TZmTextBase::~TZmTextBase()
{
  delete MultiTexts;
  delete DisplayFlag;
}

void TZmTextBase::Serialize(TZmSerialization& s)
{
  TZmControl::Serialize(s);
  s.SerializeObject("MultiTexts", MultiTexts);
  s.SerializeObject("DisplayFlag", DisplayFlag);
}

void TZmTextBase::WriteROM(TZmCompiler& compiler)
{
  TZmControl::WriteROM(compiler);
  compiler.WriteReference(resTextList, MultiTexts);  // +32
  // The condition is written here but not registered; TZmText registers it after writing its own
  // field.
  WriteOptionalValue(compiler, DisplayFlag);         // +36
}

void TZmTextBase::ChangeColorFormat(int32_t from, int32_t to)
{
  TZmControl::ChangeColorFormat(from, to);
  MultiTexts->ChangeColorFormat(from, to);
}

void TZmTextBase::Scale(double fx, double fy)
{
  TZmControl::Scale(fx, fy);
  MultiTexts->ScaleFont(fx, fy);
}

void TZmText::Initialize()
{
  TZmTextBase::Initialize();
  ReadText = NewObject<TZmReadText>();
}

TZmText::~TZmText() { delete ReadText; }

void TZmText::Serialize(TZmSerialization& s)
{
  TZmTextBase::Serialize(s);
  s.SerializeObject("ReadText", ReadText);
}

void TZmText::WriteROM(TZmCompiler& compiler)
{
  TZmTextBase::WriteROM(compiler);
  compiler.WriteReference(resReadText, ReadText);  // +40
  // Registration happens after the ReadText reference at +40 has been written.
  DisplayFlag->Register(compiler, this, 0, true);
  ReadText->Register(compiler, this, 0, true);
}

std::string TZmText::Placeholder() const
{
  // Shows Lenght asterisks, capped at kMaxPlaceholder. A length of 0 gives an empty string, and
  // Paint then draws no text.
  return std::string(std::min<size_t>(ReadText->Lenght, kMaxPlaceholder), '*');
}

void TZmText::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t mode, bool registerIt)
{
  const TZmIdentitySource* ids = nullptr;
  TZmClientRect r = PaintFrame(dc, collector, registerIt, ids);
  if (mode != 0) return;
  std::string text = Placeholder();
  if (text.empty()) return;  // an empty override would draw the stored text
  if (TZmMultiText* t = MultiTexts->First()) t->Draw(dc, r.Left, r.Top, r.Right, r.Bottom, ids, ColorOption(), false, text);
}

std::string TZmText::GetInfoLine(int32_t index, int32_t mode)
{
  int32_t base = InfoLabelMode(mode);
  if (base != 0 && index == 1) return GetText(base) + ReadText->ReadAddr;
  if (base == 8000 && index == 2) return GetText(8018) + std::to_string(ReadText->Lenght);
  return TZmTextBase::GetInfoLine(index, mode);
}
