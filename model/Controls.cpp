/*
 * Implements the editor side of four plain screen controls: a label, a scale, a table and a
 * picture, each built on TZmControl. Initialize creates the sub-objects each control owns and the
 * destructor frees them. Serialize, ChangeColorFormat, Scale and WriteROM first run the TZmControl
 * step and then handle those owned parts, with WriteROM appending fields after the base record at
 * the offsets noted beside them. Paint draws an editing preview inside the frame. The scale and
 * table work out tick and grid positions in 64-bit and double arithmetic, saturate the result to
 * 32 bits, and skip lines outside the clip.
 */
#include "model/Controls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "image/Context.h"
#include "devices/Bindings.h"
#include "graphics/Bevel.h"
#include "graphics/Bitmap.h"
#include "graphics/Color.h"
#include "graphics/DC.h"
#include "graphics/Pen.h"
#include "graphics/Text.h"
#include "model/Displays.h"

namespace {

// Frameless by default: the bevel library's empty entry.
constexpr int32_t kNoBevel = 0x10000;

// Fraction digits a label can show; more is no number anyone reads.
constexpr int32_t kMaxFraction = 18;

// Whether a line across the object at row (or column) `at` misses the clip
// entirely, pen width included: such lines are skipped, so huge rectangles
// from files cost no more than what is visible.
bool OutsideClip(const TZmDC& dc, int64_t at, bool row)
{
  // A negative pen width counts as zero, and one pixel is added so a wide stroke whose centre lies
  // just outside the clip is still drawn. For example, width 3 gives margin 4: a row at
  // ClipTop()-4 is drawn and one at ClipTop()-5 is skipped.
  const int64_t margin = std::clamp(dc.Pen.Width, 0, 65535) + 1;
  return row ? at < dc.ClipTop() - margin || at > dc.ClipBottom() + margin
             : at < dc.ClipLeft() - margin || at > dc.ClipRight() + margin;
}

}  // namespace

// ---- label

void TZmLabel::Initialize()
{
  // The base is initialized before the label's own text list is created.
  TZmControl::Initialize();
  MultiTexts = NewObject<TZmMultiTexts>();
}

// The label owns MultiTexts, so the list is freed with it.
TZmLabel::~TZmLabel() { delete MultiTexts; }

void TZmLabel::Serialize(TZmSerialization& s)
{
  TZmControl::Serialize(s);
  s.SerializeObject("MultiTexts", MultiTexts);
}

void TZmLabel::WriteROM(TZmCompiler& compiler)
{
  TZmControl::WriteROM(compiler);
  compiler.WriteReference(resTextList, MultiTexts);  // +32
}

void TZmLabel::ChangeColorFormat(int32_t from, int32_t to)
{
  TZmControl::ChangeColorFormat(from, to);
  MultiTexts->ChangeColorFormat(from, to);
}

void TZmLabel::Scale(double fx, double fy)
{
  TZmControl::Scale(fx, fy);
  MultiTexts->ScaleFont(fx, fy);
}

bool TZmLabel::AllTextsEmpty() const
{
  // An empty list also counts as all empty, because all_of over no items is true.
  return std::all_of(MultiTexts->Items.begin(), MultiTexts->Items.end(),
                     [](const TZmMultiText* t) { return t->Text().empty(); });
}

void TZmLabel::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t mode, bool registerIt)
{
  const TZmIdentitySource* ids = nullptr;
  TZmClientRect r = PaintFrame(dc, collector, registerIt, ids);
  if (mode != 0) return;  // the panel draws the text from the record
  // Only the first text of the list is drawn, filling the client rectangle that PaintFrame
  // returned. An empty list leaves just the frame.
  if (TZmMultiText* t = MultiTexts->First()) t->Draw(dc, r.Left, r.Top, r.Right, r.Bottom, ids, ColorOption(), true);
}

// ---- scale

void TZmScale::Initialize()
{
  TZmControl::Initialize();
  Bevel->ID = kNoBevel;
  ScaleInf = NewObject<TZmScaleInf>();
}

TZmScale::~TZmScale() { delete ScaleInf; }

void TZmScale::Serialize(TZmSerialization& s)
{
  TZmControl::Serialize(s);
  s.SerializeObject("ScaleInf", ScaleInf);
}

void TZmScale::ChangeColorFormat(int32_t from, int32_t to)
{
  TZmControl::ChangeColorFormat(from, to);
  ScaleInf->ChangeColorFormat(from, to);
}

// Counts the gaps between tick positions. Majors are capped at kMaxMajor, and SlaveCount is
// clamped to 0..kMaxMinor minor ticks per major gap. For example, MasterCount 5 and SlaveCount 3
// give 4 * 4 = 16 gaps, which means 17 ticks.
int64_t TZmScale::TickIntervals() const
{
  if (ScaleInf->MasterCount <= 1) return 0;
  int64_t majors = std::min(ScaleInf->MasterCount, kMaxMajor);
  int64_t minors = std::clamp(ScaleInf->SlaveCount, 0, kMaxMinor);
  return (majors - 1) * (minors + 1);
}

// The value runs from Max at i = 0 down to Min at i = n, with integer division truncating toward
// zero. For example, Max 100, Min 0, n 4 and i 1 give 100 - 25 = 75. If n is zero or less, the
// result is Max.
int64_t TZmScale::LabelValue(int64_t i, int64_t n) const
{
  if (n <= 0) return ScaleInf->Max;
  int64_t max = ScaleInf->Max, min = ScaleInf->Min;
  return max - i * (max - min) / n;
}

std::string TZmScale::LabelText(int64_t value) const
{
  // The panel's number formatter: sign, digits padded with zeros to one
  // more than the fraction digits, the separator before the fraction.
  int32_t fraction = std::clamp(ScaleInf->FloatWidth, 0, kMaxFraction);
  // The magnitude is taken in unsigned arithmetic, so even the most negative int64_t is negated
  // without overflow.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  if (digits.size() < static_cast<size_t>(fraction) + 1) digits.insert(0, fraction + 1 - digits.size(), '0');
  if (fraction > 0) digits.insert(digits.size() - fraction, 1, ProjectDecimalSeparator(this));
  if (value < 0) digits.insert(0, 1, '-');
  // For example, value -5 with two fraction digits pads "5" to "005", inserts the separator to
  // give "0.05", then adds the sign to give "-0.05", and finally appends the unit text.
  return digits + ScaleInf->Text->Text();
}

void TZmScale::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t, bool registerIt)
{
  const TZmIdentitySource* ids = BeginPaint(collector, registerIt);
  int64_t n = TickIntervals();
  if (n == 0) return;  // fewer than two major ticks: nothing at all, not even the frame
  // The bevel draws the frame and returns the area inside it. If that area is empty, the whole
  // stored rectangle is used instead.
  TZmClientRect r = Bevel->DrawBevel(dc, ids, ColorOption(), Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
  if (r.Empty()) r = {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
  const TZmScaleInf& inf = *ScaleInf;
  const int32_t layout = Type <= 3 ? static_cast<int32_t>(Type) : 0;  // unknown layouts draw as the first
  // Layouts 0 and 2 place ticks along y; layouts 1 and 3 place them along x.
  const bool vertical = layout == 0 || layout == 2;
  // FOption bit 1 turns on ticks, bit 2 the axis line and bit 4 the labels.
  const bool ticks = inf.FOption & 1, axis = inf.FOption & 2, labels = inf.FOption & 4;
  const int32_t option = ColorOption();
  // 64-bit geometry: rectangles and text sizes from files may be anything.
  int64_t left = r.Left, top = r.Top, right = r.Right, bottom = r.Bottom;
  int64_t w = 0, h = 0;
  // The widest and tallest label, plus 2, sets the size of the band reserved on the label side.
  // The tick area then gives up half a label at each end so the end labels fit. For example, a
  // tallest label of 14 gives h = 16, so a vertical scale moves its top down by 8 and its bottom
  // up by 8.
  if (labels) {
    int64_t majors = std::min(inf.MasterCount, kMaxMajor);
    for (int64_t i = 0; i <= majors; ++i) {
      TZmTextSize size = inf.Text->Measure(dc, LabelText(LabelValue(i, majors)));
      w = std::max<int64_t>(w, size.Width);
      h = std::max<int64_t>(h, size.Height);
    }
    w += 2;
    h += 2;
    switch (layout) {
      case 0: right = r.Right - w - 1; break;
      case 2: left = r.Left + w + 1; break;
      case 1: bottom = r.Bottom - h - 1; break;
      case 3: top = r.Top + h + 1; break;
    }
    if (vertical) {
      top += (h + 1) / 2;
      bottom -= (h + 1) / 2;
    } else {
      left += (w + 1) / 2;
      right -= (w + 1) / 2;
    }
  }
  // If the labels leave no room, the frame drawn above stays but nothing else is drawn.
  if (right - left <= 0 || bottom - top <= 0) return;
  const int32_t L = SatCoord(left), T = SatCoord(top), R = SatCoord(right), B = SatCoord(bottom);
  inf.Pen->Select(dc, ids, option);
  if (axis) {
    switch (layout) {
      case 0: dc.Line(L, T, L, B); break;
      case 1: dc.Line(L, T, R, T); break;
      case 2: dc.Line(R, T, R, B); break;
      case 3: dc.Line(L, B, R, B); break;
    }
  }
  // These midpoints, with halves rounded up, are where minor ticks stop.
  const int32_t midX = static_cast<int32_t>((int64_t(L) + R + 1) / 2);
  const int32_t midY = static_cast<int32_t>((int64_t(T) + B + 1) / 2);
  const int64_t perMajor = std::clamp(inf.SlaveCount, 0, kMaxMinor) + 1;
  // A double step spreads the ticks evenly. Starting at +0.5 and truncating rounds each tick to
  // the nearest pixel for positive coordinates. For example, a span of 100 with n = 16 gives a
  // step of 6.25, and ticks at offsets 0, 6, 13, 19, 25 and so on.
  const double step = static_cast<double>(vertical ? int64_t(B) - T : int64_t(R) - L) / static_cast<double>(n);
  double p = (vertical ? T : L) + 0.5;
  for (int64_t i = 0; i <= n; ++i, p += step) {
    const int32_t at = static_cast<int32_t>(std::trunc(p));
    // n is a multiple of perMajor, so the first and last ticks are always major.
    const bool major = i % perMajor == 0;
    if (ticks && !OutsideClip(dc, at, vertical)) {
      // Major ticks cross the area from the axis side; minor ones reach its middle.
      switch (layout) {
        case 0: dc.Line(L, at, major ? R : midX, at); break;
        case 2: dc.Line(R, at, major ? L : midX, at); break;
        case 1: dc.Line(at, T, at, major ? B : midY); break;
        case 3: dc.Line(at, B, at, major ? T : midY); break;
      }
    }
    // Each label is centred on its tick in a box w wide and h tall, placed against the outer edge
    // of r on the label side.
    if (major && labels) {
      std::string text = LabelText(LabelValue(i, n));
      switch (layout) {
        case 0: inf.Text->Draw(dc, SatCoord(r.Right - w), SatCoord(at - h / 2), r.Right, SatCoord(at + h / 2), ids, option, false, text); break;
        case 2: inf.Text->Draw(dc, r.Left, SatCoord(at - h / 2), SatCoord(r.Left + w), SatCoord(at + h / 2), ids, option, false, text); break;
        case 1: inf.Text->Draw(dc, SatCoord(at - w / 2), SatCoord(r.Bottom - h), SatCoord(at + w / 2), r.Bottom, ids, option, false, text); break;
        case 3: inf.Text->Draw(dc, SatCoord(at - w / 2), r.Top, SatCoord(at + w / 2), SatCoord(r.Top + h), ids, option, false, text); break;
      }
    }
  }
}

// ---- table

void TZmTable::Initialize()
{
  TZmControl::Initialize();
  Bevel->ID = kNoBevel;
  // A new table starts as a 5 by 5 grid.
  XCount = 5;
  YCount = 5;
  Pen = NewObject<TZmPen>();
}

TZmTable::~TZmTable() { delete Pen; }

void TZmTable::Serialize(TZmSerialization& s)
{
  TZmControl::Serialize(s);
  s.SerializeUInt32("XCount", XCount);
  s.SerializeUInt32("YCount", YCount);
  s.SerializeObject("Pen", Pen);
}

void TZmTable::ChangeColorFormat(int32_t from, int32_t to)
{
  TZmControl::ChangeColorFormat(from, to);
  Pen->ChangeColorFormat(from, to);
}

int64_t TZmTable::CellsAcross(uint32_t count, int64_t span)
{
  // The cell count is at least 1 and at most the span in pixels, capped at kMaxCells. For example,
  // 50 cells over 20 pixels become 20, a count of 0 becomes 1, and a span of 0 or less allows 1.
  return std::clamp<int64_t>(count, 1, std::clamp<int64_t>(span, 1, kMaxCells));
}

void TZmTable::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t, bool registerIt)
{
  const TZmIdentitySource* ids = nullptr;
  TZmClientRect r = PaintFrame(dc, collector, registerIt, ids);
  Pen->Select(dc, ids, ColorOption());
  TZmDCBrush none;
  none.StyleIndex = 0;
  // This brush is selected before the outer rectangle so the rectangle does not use whatever brush
  // the DC held before.
  dc.SelectBrush(none, ids, ColorOption());
  dc.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
  const int64_t columns = CellsAcross(XCount, int64_t(r.Right) - r.Left);
  const int64_t rows = CellsAcross(YCount, int64_t(r.Bottom) - r.Top);
  // For example, a width of 100 with 3 columns gives dx of about 33.33, and the lines fall at
  // offsets 0, 33, 67 and 100 after the +0.5 truncation.
  const double dx = static_cast<double>(int64_t(r.Right) - r.Left) / static_cast<double>(columns);
  const double dy = static_cast<double>(int64_t(r.Bottom) - r.Top) / static_cast<double>(rows);
  const double x0 = r.Left + 0.5, y0 = r.Top + 0.5;
  auto at = [](double v) { return static_cast<int32_t>(std::trunc(v)); };
  // Type bit 1 adds a diagonal across the top-left cell.
  if (Type & 1) dc.Line(at(x0), at(y0), at(x0 + dx), at(y0 + dy));
  double x = x0;
  // columns + 1 lines are drawn, so both outer borders are drawn again over the rectangle.
  for (int64_t i = 0; i <= columns; ++i, x += dx)
    if (!OutsideClip(dc, at(x), false)) dc.Line(at(x), r.Top, at(x), r.Bottom);
  double y = y0;
  for (int64_t j = 0; j <= rows; ++j, y += dy)
    if (!OutsideClip(dc, at(y), true)) dc.Line(r.Left, at(y), r.Right, at(y));
}

// ---- picture

void TZmPicture::Initialize()
{
  TZmControl::Initialize();
  Bevel->ID = kNoBevel;
  // A new picture has no option bits, a zero transparent colour and no image offset.
  Option = 0;
  TransparentColor = 0;
  ImageLeft = ImageTop = 0;
  Image = NewObject<TZmBitmap>();
}

TZmPicture::~TZmPicture() { delete Image; }

void TZmPicture::Serialize(TZmSerialization& s)
{
  TZmControl::Serialize(s);
  s.SerializeUInt32("Option", Option);
  // "ExternFlag" is the component's own entry, already stored above.
  s.SerializeColor("TransparentColor", TransparentColor);
  s.SerializeInt32("ImageLeft", ImageLeft);
  s.SerializeInt32("ImageTop", ImageTop);
  s.SerializeObject("Image", Image);
}

void TZmPicture::WriteROM(TZmCompiler& compiler)
{
  TZmControl::WriteROM(compiler);
  TZmStream& out = compiler.Output();
  out.WriteU32(Option);            // +32
  out.WriteU32(ExternFlag);        // +36
  out.WriteU32(TransparentColor);  // +40
  out.WriteI32(ImageLeft);         // +44
  out.WriteI32(ImageTop);          // +48
  // A bitmap with no pixels is written as a zero word, so offset +52 is always filled.
  if (Image->Width != 0 && Image->Height != 0) compiler.WriteReference(resPictureBitmap, Image);  // +52
  else out.WriteU32(0);
}

void TZmPicture::ChangeColorFormat(int32_t from, int32_t to)
{
  TZmControl::ChangeColorFormat(from, to);
  Image->ChangeColorFormat(from, to);
  // The key colour is converted too, so the same pixels stay transparent under the new format.
  TransparentColor = ConvertPanelColor(from, to, TransparentColor);
}

void TZmPicture::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t mode, bool registerIt)
{
  const TZmIdentitySource* ids = nullptr;
  TZmClientRect r = PaintFrame(dc, collector, registerIt, ids);
  if (mode != 0) return;  // the panel draws the bitmap from the record
  // The image is drawn only when both dimensions are positive. It is offset by ImageLeft and
  // ImageTop, and Option is passed as its drawing option.
  if (Image->Width > 0 && Image->Height > 0)
    Image->DrawBitmap(dc, ColorOption(), ImageLeft, ImageTop, ids, TransparentColor, static_cast<int32_t>(Option),
                      r.Left, r.Top, r.Right, r.Bottom);
}
