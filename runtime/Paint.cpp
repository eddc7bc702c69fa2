// The repaint: the scene's background, then every run-time object drawn
// from its record and the register memory, then the focus frame; or one of
// the system screens (information, download picture, error).
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "base/Stream.h"
#include "runtime/Runtime.h"

namespace {

constexpr uint32_t kObjectHead = 28;
constexpr uint32_t kStateBytes = 40;
constexpr uint32_t kNoAddress = 0xFFFFFFFF;

struct Rect {
  int32_t X1, Y1, X2, Y2;
};

// Coordinates from the image may lie anywhere: sums saturate.
int32_t Add(int32_t v, int64_t d) { return static_cast<int32_t>(std::clamp<int64_t>(v + d, INT32_MIN, INT32_MAX)); }

Rect Shrunk(const Rect& b, int32_t by) { return {Add(b.X1, by), Add(b.Y1, by), Add(b.X2, -by), Add(b.Y2, -by)}; }

// The records of a scene's component group: count, slots, records of at
// least the 28-byte head each.
uint32_t GroupCount(RtRuntime& rt, uint32_t group) { return ReadCount(rt, group, 4 + kObjectHead); }

bool Visible(RtRuntime& rt, uint32_t condition) { return condition == 0 || BindingValue(rt, condition) != 0; }

constexpr uint32_t kBevelBytes = 24;
constexpr uint32_t kBevelClientBytes = 24;

// Where the editor draws inside a control: its rectangle inside its bevel
// (record +28). The bevel record says (+12 = 1) that its script list's
// record describes the client area: each side's offset, then the smallest
// size the bevel is drawn at. Images made before that hold 0 there: false,
// and the caller keeps the rectangles such images were drawn in.
bool ClientArea(RtRuntime& rt, const uint8_t* record, const Rect& b, Rect& out)
{
  const uint32_t bevel = GetU32(record + 28);
  if (ImageRoom(rt, bevel) < kBevelBytes) return false;
  uint8_t v[kBevelBytes];
  VirtualRead(rt, bevel, v);
  if (GetU32(v + 12) != 1) return false;
  out = b;  // no bevel, or one too small to be drawn: the whole rectangle
  const uint32_t script = GetU32(v + 20);
  if (!script || ImageRoom(rt, script) < kBevelClientBytes) return true;
  uint8_t c[kBevelClientBytes];
  VirtualRead(rt, script, c);
  auto at = [&](uint32_t i) { return static_cast<int32_t>(GetU32(c + 4 * i)); };
  if (int64_t(b.X2) - b.X1 < at(4) || int64_t(b.Y2) - b.Y1 < at(5)) return true;
  const int64_t space = static_cast<int32_t>(GetU32(v + 8));
  const Rect r = {Add(b.X1, at(0) + space), Add(b.Y1, at(1) + space), Add(b.X2, at(2) - space), Add(b.Y2, at(3) - space)};
  // An all-zero area is the editor's "no client area".
  if (r.X1 != 0 || r.Y1 != 0 || r.X2 != 0 || r.Y2 != 0) out = r;
  return true;
}

// The rectangle an object's contents go into: its client area, or in an
// image without one the rectangle shrunk by `legacy`.
Rect Contents(RtRuntime& rt, const uint8_t* record, const Rect& b, int32_t legacy)
{
  Rect r;
  return ClientArea(rt, record, b, r) ? r : Shrunk(b, legacy);
}

// Text read from word registers, in the read-text record's character
// layout: 0 two characters a word low byte first, 1 high byte first, 2 one
// character a word (low byte), 3 its high byte, 4 and 5 as 0 and 1, 6 one
// 16-bit character a word, 7 the same with its bytes swapped. A 0 ends the
// text; characters the fonts cannot name by their code show as "?".
std::vector<uint16_t> RegisterText(const RtRuntime& rt, uint32_t format, uint32_t length, uint32_t reference)
{
  std::vector<uint16_t> out;
  const uint32_t start = (reference & kRtBitAddressMask) >> 3;
  const uint32_t n = std::min<uint32_t>(length, kRtMaxGlyphs);
  auto byte = [&](uint64_t i, bool& ok) -> uint32_t {
    ok = start + i < kRtRegisterBytes;
    return ok ? rt.Registers[start + i] : 0;
  };
  for (uint32_t i = 0; i < n; ++i) {
    bool ok = true, ok2 = true;
    uint32_t c;
    switch (format) {
      case 0: case 4: c = byte(i, ok); break;
      case 1: case 5: c = byte(i ^ 1u, ok); break;
      case 3: c = byte(2 * uint64_t(i) + 1, ok); break;
      case 6: c = byte(2 * uint64_t(i), ok) | (byte(2 * uint64_t(i) + 1, ok2) << 8); break;
      case 7: c = (byte(2 * uint64_t(i), ok) << 8) | byte(2 * uint64_t(i) + 1, ok2); break;
      default: c = byte(2 * uint64_t(i), ok); break;
    }
    if (!ok || !ok2 || c == 0) break;
    out.push_back(static_cast<uint16_t>((c >= 32 && c < 127) || c == 10 ? c : '?'));
  }
  return out;
}

void DrawBar(RtRuntime& rt, const uint8_t* r, Rect b)
{
  const int32_t a = ScaleValue(rt, GetU32(r + 32)), rest = 0xFFFF - a;
  const int32_t direction = static_cast<int32_t>(GetU32(r + 44));
  const int64_t size = static_cast<int32_t>(GetU32(r + 48));
  int64_t x1 = int64_t(b.X1) + 2, y1 = int64_t(b.Y1) + 2, x2 = int64_t(b.X2) - 2, y2 = int64_t(b.Y2) - 2;
  if (GetU32(r + 4) == 0) {
    switch (direction) {
      case 0: x1 += rest * (x2 - x1 + 1) / 0xFFFF; break;
      case 1: y1 += rest * (y2 - y1 + 1) / 0xFFFF; break;
      case 2: x2 -= rest * (x2 - x1 + 1) / 0xFFFF; break;
      case 3: y2 -= rest * (y2 - y1 + 1) / 0xFFFF; break;
      default: break;
    }
  } else {
    const int64_t k = direction == 0 || direction == 1 ? rest : a;
    if (direction == 0 || direction == 2) {
      x1 += k * (x2 - x1 - size + 1) / 0xFFFF;
      x2 = x1 + size - 1;
    } else if (direction == 1 || direction == 3) {
      y1 += k * (y2 - y1 - size + 1) / 0xFFFF;
      y2 = y1 + size - 1;
    }
  }
  auto narrow = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  // The bar's own brush, as the editor fills it (a hatched level, say).
  if (x1 <= x2 && y1 <= y2) FillBrush(rt, narrow(x1), narrow(y1), narrow(x2), narrow(y2), GetU32(r + 40));
}

void DrawNumberEntry(RtRuntime& rt, uint32_t record, const uint8_t* r, const Rect& b)
{
  const RtNumberFormat format = ReadNumberFormat(rt, GetU32(r + 52));
  const int32_t v = ShownValue(BindingValue(rt, GetU32(r + 36)), format, static_cast<int32_t>(GetU32(r + 56)),
                               std::bit_cast<float>(GetU32(r + 60)));
  std::vector<uint16_t> glyphs;
  const RtInput& in = rt.Input;
  if (record == in.EditedObject && !in.Entry.Keypad) {
    // Without a keypad scene the value is typed in place.
    for (char c : in.Entry.View()) glyphs.push_back(static_cast<uint8_t>(c));
  } else {
    glyphs = FormatNumber(v, format, Word(rt, rtWordDecimal));
  }
  const Rect area = Contents(rt, r, b, 1);
  DrawText(rt, area.X1, area.Y1, area.X2, area.Y2, TextListEntry(rt, GetU32(r + 48), 0), glyphs, false);
}

void DrawButton(RtRuntime& rt, uint32_t record, uint32_t type, const uint8_t* r, const Rect& b)
{
  int32_t value;
  if (type == 0x30000) value = BindingValue(rt, GetU32(r + 48));
  else if (type == 0x30001) value = BindingValue(rt, GetU32(r + 36));
  else value = record == rt.Input.PressedObject ? 1 : 0;
  const uint32_t table = GetU32(r + (type == 0x30001 ? 48 : 36));
  const int32_t index = StateIndex(rt, table, value);
  // A multi-state object's text, like a lamp's, fills its client area;
  // a button's keeps a pixel from its edge.
  Rect in;
  int32_t inset = type == 0x30001 ? 0 : 1;
  if (!ClientArea(rt, r, b, in)) {
    in = Shrunk(b, 1);
    inset = 1;
  }
  DrawState(rt, in.X1, in.Y1, in.X2, in.Y2, table, index, inset);
}

void FocusFrame(RtRuntime& rt)
{
  if (rt.FocusTimer <= 0 || !(rt.FocusBlink || rt.Input.KeyHeld)) return;
  const uint32_t record = FocusedRecord(rt);
  if (!record) return;
  uint8_t h[16];
  VirtualRead(rt, record + 12, h);
  const int32_t x1 = static_cast<int32_t>(GetU32(h)), y1 = static_cast<int32_t>(GetU32(h + 4));
  const int32_t x2 = static_cast<int32_t>(GetU32(h + 8)), y2 = static_cast<int32_t>(GetU32(h + 12));
  XorRect(rt, x1, y1, Add(x1, 2), y2);
  XorRect(rt, Add(x2, -2), y1, x2, y2);
  XorRect(rt, Add(x1, 3), y1, Add(x2, -3), Add(y1, 2));
  XorRect(rt, Add(x1, 3), Add(y2, -2), Add(x2, -3), y2);
}

// Hexadecimal digits without a printf format: the texts below carry data
// from the system area.
std::string Hex(uint32_t v, int32_t digits)
{
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), kDigits[v & 15]);
    v >>= 4;
  } while (v);
  while (static_cast<int32_t>(s.size()) < digits) s.insert(s.begin(), '0');
  return s;
}

std::string Decimal(int32_t v)
{
  const bool negative = v < 0;
  uint32_t m = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  std::string s;
  do {
    s.insert(s.begin(), static_cast<char>('0' + m % 10));
    m /= 10;
  } while (m);
  return negative ? "-" + s : s;
}

void InfoScreen(RtRuntime& rt)
{
  const uint16_t version = Word(rt, rtWordVersion);
  uint8_t name[kRtSysModelNameBytes];
  VirtualRead(rt, kRtSysModelName, name);
  std::string model;
  for (uint8_t c : name) {
    if (c == 0) break;
    model.push_back(c >= 32 && c < 127 ? static_cast<char>(c) : '?');
  }
  const uint32_t marker = ReadU32(rt, kRtSysMarker);
  std::string text = "OS Ver:" + Hex(version >> 8, 1) + "." + Hex(version & 0xFF, 2) + "\n";
  text += "MODEL :" + model + "\nSN    :" + Hex(ReadU16(rt, kRtSysModelId), 4);
  text += (marker < 0x10000 ? Hex(marker, 4) : Hex(marker, 8)) + "\n";
  text += "Date  :" + Hex(kRtFirmwareDate, 4) + "\n";
  ConsoleClear(rt);
  ConsoleText(rt, text);
  DisplayFlush(rt);
}

void ErrorScreen(RtRuntime& rt)
{
  ConsoleClear(rt);
  if (rt.Error == rtErrFrameBuffer) ConsoleText(rt, "FRAMEBUFFER SIZE ERR");
  else if (rt.Error == rtErrRegisters) ConsoleText(rt, "PLC REG SIZE ERR");
  else ConsoleText(rt, "ErrNum:" + Decimal(rt.Error) + "\n");
  DisplayFlush(rt);
}

void DownloadScreen(RtRuntime& rt)
{
  VirtualRead(rt, kRtDownloadPicture, rt.Display.Frame);
  DisplayFlush(rt);
}

}  // namespace

void PaintTick(RtRuntime& rt)
{
  if ((rt.Status & rtRepaint) && (rt.Status & rtRunning)) {
    rt.Status &= ~rtRepaint;
    std::vector<uint8_t>& frame = rt.Display.Frame;
    const uint32_t background = rt.SceneRecord ? ReadU32(rt, rt.SceneRecord + 28) : 0;
    const size_t have = background ? std::min<size_t>(ImageRoom(rt, background), frame.size()) : 0;
    if (rt.Display.Bits == 1 && have) VirtualRead(rt, background, std::span(frame.data(), have));
    std::fill(frame.begin() + static_cast<ptrdiff_t>(have), frame.end(), 0);
    if (rt.SceneRecord) {
      const uint32_t group = ReadU32(rt, rt.SceneRecord + 8);
      const uint32_t n = GroupCount(rt, group);
      for (uint32_t i = 0; i < n; ++i) DrawObject(rt, ReadU32(rt, group + 4 + 4 * i));
      FocusFrame(rt);
    }
    DisplayFlush(rt);
    return;
  }
  bool shown = false;
  if (rt.Status & rtShowInfo) {
    rt.Status &= ~rtShowInfo;
    InfoScreen(rt);
    shown = true;
  }
  if (rt.Status & rtShowDownload) {
    rt.Status &= ~rtShowDownload;
    DownloadScreen(rt);
    shown = true;
  }
  if (rt.Status & rtShowError) {
    rt.Status &= ~rtShowError;
    ErrorScreen(rt);
    shown = true;
  }
  if (shown) rt.BacklightTarget = 100;
}

void DrawObject(RtRuntime& rt, uint32_t record)
{
  const uint32_t room = ImageRoom(rt, record);
  if (room < kObjectHead) return;
  uint8_t r[64] = {};
  VirtualRead(rt, record, std::span(r, std::min<uint32_t>(room, sizeof r)));
  const uint32_t type = GetU32(r);
  const Rect b = {static_cast<int32_t>(GetU32(r + 12)), static_cast<int32_t>(GetU32(r + 16)),
                  static_cast<int32_t>(GetU32(r + 20)), static_cast<int32_t>(GetU32(r + 24))};
  // Each kind draws only when the image holds its whole record.
  auto needs = [room](uint32_t bytes) { return room >= bytes; };
  switch (type) {
    case 9:
      if (needs(36)) {
        const uint32_t text = TextListEntry(rt, GetU32(r + 32), 0);
        const Rect in = Contents(rt, r, b, 0);
        DrawText(rt, in.X1, in.Y1, in.X2, in.Y2, text, TextGlyphs(rt, text), true);
      }
      break;
    case 12:
      if (needs(56)) {
        const Rect in = Contents(rt, r, b, 0);
        DrawRomBitmap(rt, in.X1, in.Y1, in.X2, in.Y2, GetU32(r + 52), GetU32(r + 40),
                      static_cast<int32_t>(GetU32(r + 44)), static_cast<int32_t>(GetU32(r + 48)), GetU32(r + 32));
      }
      break;
    case 0x10000:
      if (needs(44) && Visible(rt, GetU32(r + 36))) {
        const uint32_t table = GetU32(r + 40);
        const Rect in = Contents(rt, r, b, 0);
        DrawState(rt, in.X1, in.Y1, in.X2, in.Y2, table, StateIndex(rt, table, BindingValue(rt, GetU32(r + 32))), 0);
      }
      break;
    case 0x10001:
      if (needs(48) && Visible(rt, GetU32(r + 36))) {
        const int32_t v = BindingValue(rt, GetU32(r + 32));
        const std::vector<uint16_t> glyphs = FormatNumber(v, ReadNumberFormat(rt, GetU32(r + 44)), Word(rt, rtWordDecimal));
        const Rect in = Contents(rt, r, b, 0);
        DrawText(rt, in.X1, in.Y1, in.X2, in.Y2, TextListEntry(rt, GetU32(r + 40), 0), glyphs, false);
      }
      break;
    case 0x10002:
      if (needs(44) && Visible(rt, GetU32(r + 36))) {
        const uint32_t source = GetU32(r + 40);
        if (ImageRoom(rt, source) < 12) break;
        uint8_t t[12];
        VirtualRead(rt, source, t);
        if (GetU32(t + 8) == kNoAddress) break;
        const std::vector<uint16_t> glyphs = RegisterText(rt, GetU32(t), GetU32(t + 4), GetU32(t + 8));
        const Rect in = Contents(rt, r, b, 0);
        DrawText(rt, in.X1, in.Y1, in.X2, in.Y2, TextListEntry(rt, GetU32(r + 32), 0), glyphs, false);
      }
      break;
    case 0x10007:
      if (needs(52) && Visible(rt, GetU32(r + 36))) DrawBar(rt, r, b);
      break;
    case 0x20000: case 0x20001: case 0x20002: case 0x20003: case 0x20004: case 0x20006:
    case 0x30000: case 0x30001:
      if (needs(52)) DrawButton(rt, record, type, r, b);
      break;
    case 0x30002:
      if (needs(64)) DrawNumberEntry(rt, record, r, b);
      break;
    default:
      break;
  }
}

int32_t StateIndex(RtRuntime& rt, uint32_t table, int32_t value)
{
  const uint32_t n = ReadCount(rt, table, 4 + kStateBytes);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t state = ReadU32(rt, table + 4 + 4 * i);
    if (ImageRoom(rt, state) < kStateBytes) continue;
    const uint32_t mode = ReadU32(rt, state + 32);
    const int32_t v = BindingValue(rt, ReadU32(rt, state + 36));
    bool match = false;
    switch (mode) {
      case 0: match = value == v; break;
      case 1: match = value != v; break;
      case 2: match = value < v; break;
      case 3: match = value <= v; break;
      case 4: match = value > v; break;
      case 5: match = value >= v; break;
      default: break;
    }
    if (match) return static_cast<int32_t>(i);
  }
  return -1;
}

void DrawState(RtRuntime& rt, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t table, int32_t index,
               int32_t inset)
{
  if (index < 0 || static_cast<uint32_t>(index) >= ReadCount(rt, table, 4 + kStateBytes)) return;
  const uint32_t state = ReadU32(rt, table + 4 + 4 * static_cast<uint32_t>(index));
  if (ImageRoom(rt, state) < kStateBytes) return;
  uint8_t s[kStateBytes];
  VirtualRead(rt, state, s);
  FillBrush(rt, x1, y1, x2, y2, GetU32(s + 8));
  if (const uint32_t bitmap = GetU32(s + 12))
    DrawRomBitmap(rt, x1, y1, x2, y2, bitmap, GetU32(s + 16), static_cast<int32_t>(GetU32(s + 24)),
                  static_cast<int32_t>(GetU32(s + 28)), GetU32(s));
  const uint32_t text = TextListEntry(rt, GetU32(s + 20), 0);
  const Rect in = Shrunk({x1, y1, x2, y2}, inset);
  DrawText(rt, in.X1, in.Y1, in.X2, in.Y2, text, TextGlyphs(rt, text), false);
}
