// Texts and bitmaps from the image: glyph strings drawn with the compiled
// fonts (wrapping, alignment, inverse, scrolling, flashing), and bitmaps
// with their frames. Every size read from the image is checked against
// what the image holds; drawing walks only the visible pixels.
#include <algorithm>
#include <array>
#include <bit>

#include "runtime/Pixels.h"
#include "runtime/Reader.h"
#include "runtime/Runtime.h"

namespace {

// The multi-text record DrawText reads: font at +0, string at +4, colour +8, alignment +12, action
// byte +20, signed speed byte +21, option +24, flash mask +28; all 36 bytes must lie in the image
// before any is read.
constexpr uint32_t kMultiTextBytes = 36;
// Bitmap head: width +0, height +4, bits per pixel +8, frame count +16; the pixels, or the frame
// table, start at +20.
constexpr uint32_t kBitmapHead = 20;

// Glyph positions [First, End) of one laid-out line and the sum of their widths.
struct Line {
  size_t First = 0, End = 0;  // glyph positions
  int64_t Width = 0;
};

// A font record: line height at +0, first code at +4, glyph count at +8, then one 4-byte glyph
// address per code from +12.
struct Font {
  uint32_t Address = 0;
  int32_t Height = 0;
  uint32_t First = 0;
  uint32_t Count = 0;
};

bool ReadFont(RtRuntime& rt, uint32_t address, Font& f)
{
  if (ImageRoom(rt, address) < 12) return false;
  f.Address = address;
  // A negative height reads as 0, so such a font lays out to no height and nothing is drawn.
  f.Height = std::max(0, static_cast<int32_t>(ReadU32(rt, address)));
  f.First = ReadU32(rt, address + 4);
  // ReadCount bounds the count by the addresses the image holds, so every table slot read later
  // lies inside it.
  f.Count = ReadCount(rt, address + 8, 4);
  return true;
}

bool Glyph(RtRuntime& rt, RtReader& r, const Font& f, uint32_t code, RtGlyph& g)
{
  // Unsigned subtraction only after code >= First is known; e.g. First 32, Count 96 accepts codes
  // 32..127.
  if (code < f.First || code - f.First >= f.Count) return false;
  g = RtGlyph{};
  g.Height = f.Height;
  const uint32_t at = r.U32(f.Address + 12 + 4 * (code - f.First));
  // True with Bits 0: the glyph still gets a width of 0 in layout but plots nothing.
  if (ImageRoom(rt, at) < 4) return true;  // an unreadable glyph draws nothing
  g.Width = std::max(0, static_cast<int32_t>(r.U32(at)));
  // Width x height bits rounded up to whole words: a 5 x 8 glyph is 40 bits, 2 words, 8 bytes;
  // Bits stays 0 unless they all fit.
  const uint64_t bytes = (uint64_t(g.Width) * uint64_t(g.Height) + 31) / 32 * 4;
  if (bytes <= ImageRoom(rt, at + 4)) g.Bits = at + 4;
  return true;
}

bool Pixel(RtReader& r, const RtGlyph& g, int32_t x, int32_t y)
{
  // Bit k of a glyph counts through unpadded rows, most significant bit first: width 5, (2, 1)
  // gives k 7, word 0, shift 24. Callers keep x, y inside the glyph.
  const uint64_t k = uint64_t(y) * uint64_t(g.Width) + uint64_t(x);
  return (r.U32(g.Bits + static_cast<uint32_t>(k / 32) * 4) >> (31 - k % 32)) & 1;
}

// Draws one glyph with its top-left corner at (x, y), inside the box. The
// words of the visible rows are read in one piece into `words`.
void DrawGlyph(RtRuntime& rt, std::vector<uint8_t>& words, const RtGlyph& g, int64_t x, int64_t y, int32_t x1,
               int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
  RtDisplay& d = rt.Display;
  if (!g.Bits || !Drawable(d)) return;
  // The drawn area is the glyph intersected with the box and the clip rectangle, in 64 bits so x +
  // Width cannot overflow.
  const int64_t left = std::max<int64_t>({x, x1, d.ClipLeft}), right = std::min<int64_t>({x + g.Width - 1, x2, d.ClipRight});
  const int64_t top = std::max<int64_t>({y, y1, d.ClipTop}), bottom = std::min<int64_t>({y + g.Height - 1, y2, d.ClipBottom});
  if (left > right || top > bottom) return;
  const uint64_t width = static_cast<uint64_t>(g.Width);
  // The words from the one holding the first bit of the top visible row to the one holding the
  // last bit of the bottom visible row, read in one call; the caller's vector is reused between
  // glyphs.
  const uint64_t firstWord = uint64_t(top - y) * width / 32;
  const uint64_t lastWord = (uint64_t(bottom - y) * width + width - 1) / 32;
  words.resize(static_cast<size_t>(lastWord - firstWord + 1) * 4);
  VirtualRead(rt, g.Bits + static_cast<uint32_t>(firstWord * 4), words);
  // Row by row, a word of bits at a time: only the set ones cost a step.
  for (int64_t py = top; py <= bottom; ++py) {
    // Bit index of this row's start, counted from the first loaded word.
    const uint64_t row = uint64_t(py - y) * width - firstWord * 32;
    uint64_t k = row + uint64_t(left - x);
    const uint64_t end = row + uint64_t(right - x) + 1;
    while (k < end) {
      // Shifting puts bit k at the top; bits past the visible end are masked off, so each inner
      // step finds the next set pixel through countl_zero and clears it.
      uint32_t bits = GetU32(words.data() + (k / 32) * 4) << (k % 32);
      const uint64_t take = std::min<uint64_t>(32 - k % 32, end - k);
      if (take < 32) bits &= ~0u << (32 - take);
      while (bits) {
        const int z = std::countl_zero(bits);
        Plot(d, static_cast<int32_t>(x + int64_t(k - row) + z), static_cast<int32_t>(py), colour != 0);
        bits &= ~(0x80000000u >> z);
      }
      k += take;
    }
  }
}

// A remainder in [0, m) also for negative a: -3 mod 10 is 7; 0 when m is not positive.
int64_t PositiveMod(int64_t a, int64_t m) { return m > 0 ? ((a % m) + m) % m : 0; }

}  // namespace

bool FontGlyph(RtRuntime& rt, uint32_t font, uint32_t code, RtGlyph& glyph)
{
  Font f;
  // A fresh reader each call, since the image may change between calls.
  RtReader r(rt);
  return ReadFont(rt, font, f) && Glyph(rt, r, f, code, glyph);
}

bool GlyphPixel(RtRuntime& rt, const RtGlyph& glyph, int32_t x, int32_t y)
{
  if (!glyph.Bits || x < 0 || y < 0 || x >= glyph.Width || y >= glyph.Height) return false;
  RtReader r(rt);
  return Pixel(r, glyph, x, y);
}

uint32_t TextListEntry(RtRuntime& rt, uint32_t list, uint32_t i)
{
  // A list is a count followed by 4-byte entries; out-of-range indexes give 0.
  return i < ReadCount(rt, list, 4) ? ReadU32(rt, list + 4 + 4 * i) : 0;
}

std::vector<uint16_t> TextGlyphs(RtRuntime& rt, uint32_t multiText)
{
  std::vector<uint16_t> out;
  if (ImageRoom(rt, multiText) < kMultiTextBytes) return out;
  const uint32_t string = ReadU32(rt, multiText + 4);
  // The string is a count followed by 16-bit little-endian codes from +4, at most kRtMaxGlyphs of
  // them.
  const uint32_t n = ReadCount(rt, string, 2, kRtMaxGlyphs);
  RtReader r(rt);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = string + 4 + 2 * i;
    out.push_back(static_cast<uint16_t>(r.U8(at) | (r.U8(at + 1) << 8)));
  }
  return out;
}

void DrawText(RtRuntime& rt, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t multiText,
              std::span<const uint16_t> glyphs, bool multiLine)
{
  if (ImageRoom(rt, multiText) < kMultiTextBytes) return;
  RtReader r(rt);
  const uint32_t fontAddress = r.U32(multiText);
  uint32_t colour = r.U32(multiText + 8);
  uint32_t align = r.U32(multiText + 12);
  const uint8_t action = r.U8(multiText + 20);
  const int8_t speed = static_cast<int8_t>(r.U8(multiText + 21));
  const uint32_t option = r.U32(multiText + 24);
  const uint32_t flash = r.U32(multiText + 28);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Alignment 0..8: align % 3 picks left, centre or right, align / 3 top, middle or bottom; other
  // values act as 0.
  if (align > 8) align = 0;

  bool off = false;
  if (flash) {
    // A counter of 0 means stopped, so a flashing text starts it; the text is off while any flash
    // bit is set in the counter.
    if (rt.BlinkCounter == 0) rt.BlinkCounter = 1;
    off = (flash & static_cast<uint32_t>(rt.BlinkCounter)) != 0;
  }
  if (option & 0x8000) {
    FillRect(rt, x1, y1, x2, y2, colour);
    // Inverse (option 0x8000): the box is filled with the colour and the glyphs drawn in its
    // complement.
    colour = ~colour;
  }
  // A flashing text's off phase keeps its inverse box: only the glyphs go.
  if (off) return;
  Font font;
  if (!ReadFont(rt, fontAddress, font)) return;

  // Layout: lines of glyphs, wrapped at the box width unless option bit 0.
  const bool wrap = !(option & 1);
  // A line wraps once its width would pass the box width plus one: a box 0..99 allows 101.
  const int64_t limit = int64_t(x2) - x1 + 2;
  // At most kRtMaxGlyphs glyphs, so at most one line more than that.
  const size_t count = std::min(glyphs.size(), kRtMaxGlyphs);
  std::array<Line, kRtMaxGlyphs + 1> lineStore;
  size_t lineCount = 1;
  lineStore[0] = Line{};
  auto newLine = [&](size_t first) { lineStore[lineCount++] = {first, first, 0}; };
  std::array<RtGlyph, kRtMaxGlyphs> shapes;
  // Set after a wrap, so a line feed right after it adds no empty line.
  bool afterBreak = false;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t code = glyphs[i];
    shapes[i] = RtGlyph{};
    if (code == 10) {
      // Single-line texts end at the first line feed or the first glyph that does not fit.
      if (!multiLine) break;
      if (!afterBreak) newLine(i + 1);
      afterBreak = false;
      continue;
    }
    // Carriage returns and codes below the font's first take no width; the drawing loop skips the
    // same codes so positions match the layout.
    if (code == 13 || code < font.First) continue;
    if (!Glyph(rt, r, font, code, shapes[i])) return;  // beyond the font: nothing is drawn
    const Line& line = lineStore[lineCount - 1];
    // A line holding no glyph yet always takes the next one, so a glyph wider than the box still
    // gets a line.
    if (wrap && line.End > line.First && line.Width + shapes[i].Width > limit) {
      if (!multiLine) break;
      newLine(i);
      afterBreak = true;
    } else {
      afterBreak = false;
    }
    lineStore[lineCount - 1].End = i + 1;
    lineStore[lineCount - 1].Width += shapes[i].Width;
  }
  const std::span<const Line> lines(lineStore.data(), lineCount);
  int64_t blockWidth = 0;
  for (const Line& l : lines) blockWidth = std::max(blockWidth, l.Width);
  const int64_t blockHeight = int64_t(lines.size()) * font.Height;
  if (blockWidth <= 0 || blockHeight <= 0) return;

  int64_t y = y1;
  // Middle alignment floors: y1 0, y2 9, block 4 puts the rows at 3..6.
  if (align / 3 == 1) y = (int64_t(y1) + y2 - blockHeight + 1) >> 1;
  else if (align / 3 == 2) y = int64_t(y2) - blockHeight + 1;

  bool scrolling = false;
  int64_t scrollX = 0;
  // Any action keeps a repaint requested so the text moves on each paint.
  if (action != 0) rt.Status |= rtRepaint;
  if (action == 1) {
    scrolling = true;
    // Speed is in 1/16 pixel per scroll tick; the start runs from x1 + box down to x1 - blockWidth
    // and repeats every blockWidth + box pixels, the other way for negative speeds.
    const int64_t shift = (int64_t(speed) * rt.ScrollTicks) >> 4;
    const int64_t box = int64_t(x2) - x1 + 2;
    scrollX = box - PositiveMod(shift, blockWidth + box);
    // Option 0x10 arms the delayed jump with a one-tick countdown once the first full pass is
    // over.
    if ((option & 0x10) && shift > blockWidth + box) rt.JumpCountdown = 1;
  }

  std::vector<uint8_t> words;
  for (const Line& line : lines) {
    int64_t x = x1;
    // Scrolling lines all start at the scroll offset, ignoring horizontal alignment.
    if (scrolling) x = int64_t(x1) + scrollX;
    else if (align % 3 == 1) x = (int64_t(x1) + x2 - line.Width + 1) >> 1;
    else if (align % 3 == 2) x = int64_t(x2) - line.Width + 1;
    for (size_t i = line.First; i < line.End; ++i) {
      const uint16_t code = glyphs[i];
      if (code == 10 || code == 13 || code < font.First) continue;
      DrawGlyph(rt, words, shapes[i], x, y, x1, y1, x2, y2, colour);
      x += shapes[i].Width;
    }
    y += font.Height;
  }
}

void DrawRomBitmap(RtRuntime& rt, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t bitmap,
                   uint32_t transparent, int32_t dx, int32_t dy, uint32_t flags)
{
  if (ImageRoom(rt, bitmap) < kBitmapHead) return;
  RtReader r(rt);
  const int32_t width = static_cast<int32_t>(r.U32(bitmap));
  const int32_t height = static_cast<int32_t>(r.U32(bitmap + 4));
  const int32_t bits = static_cast<int32_t>(r.U32(bitmap + 8));
  // Only 1, 4, 8, 16 and 32 bits per pixel are drawn.
  if (width <= 0 || height <= 0 || !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 32)) return;
  // A rectangle without width or height shows nothing, as in the editor.
  if (x1 == x2 || y1 == y2) return;
  uint32_t pixels = bitmap + kBitmapHead;
  if (r.U32(bitmap + 16) > 1) {
    // Frames are shown in turn with the blink counter.
    const uint32_t frames = ReadCount(rt, bitmap + 16, 4);
    if (!frames) return;
    if (rt.BlinkCounter == 0) rt.BlinkCounter = 1;
    // The frame table holds pixel addresses; 3 frames with counter 7 show frame 1.
    pixels = r.U32(bitmap + kBitmapHead + 4 * (static_cast<uint32_t>(rt.BlinkCounter) % frames));
  }
  // Rows are padded to whole words: 4 bits x 10 pixels is 40 bits, 2 words.
  const uint64_t wordsPerRow = ((uint64_t(bits) * uint64_t(width) - 1) >> 5) + 1;
  // All the pixel data must lie in the image, else nothing is drawn.
  if (wordsPerRow * 4 * uint64_t(height) > ImageRoom(rt, pixels)) return;
  const int32_t perWord = 32 / bits;
  // Depth 32 gets a full mask since 1u << 32 is undefined.
  const uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  auto pixel = [&](int64_t x, int64_t y) {
    const uint64_t word = wordsPerRow * uint64_t(y) + uint64_t(x / perWord);
    // Pixels are packed from the word's top: 4 bits, x 3 gives shift 16.
    const int32_t shift = 32 - bits * static_cast<int32_t>(x % perWord + 1);
    return (r.U32(pixels + static_cast<uint32_t>(word * 4)) >> shift) & mask;
  };

  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const RtDisplay& d = rt.Display;
  const int64_t left = std::max(x1, d.ClipLeft), right = std::min(x2, d.ClipRight);
  const int64_t top = std::max(y1, d.ClipTop), bottom = std::min(y2, d.ClipBottom);
  if (left > right || top > bottom) return;
  auto put = [&](int64_t x, int64_t y, uint32_t v) {
    if ((flags & 1) && v == transparent) return;
    PutPixel(rt, static_cast<int32_t>(x), static_cast<int32_t>(y), v);
  };
  if (flags & 2) {  // stretched over the rectangle
    // 16.16 fixed-point steps: width 10 over a 20-pixel box gives 32768, so box column 5 reads
    // source column 2.
    const uint64_t sx = uint64_t(width) * 65536u / uint64_t(int64_t(x2) - x1 + 1);
    const uint64_t sy = uint64_t(height) * 65536u / uint64_t(int64_t(y2) - y1 + 1);
    for (int64_t y = top; y <= bottom; ++y)
      for (int64_t x = left; x <= right; ++x)
        put(x, y, pixel(int64_t((uint64_t(x - x1) * sx) >> 16), int64_t((uint64_t(y - y1) * sy) >> 16)));
    return;
  }
  if (flags & 4) {  // tiled from the top-left corner
    const int64_t spanX = int64_t(x2) - x1, spanY = int64_t(y2) - y1;
    for (int64_t y = top; y <= bottom; ++y) {
      const int64_t py = y - y1;
      // A tile copy is drawn only when it starts before the box's last row; the same holds for
      // columns below.
      if (py - py % height >= spanY) continue;
      for (int64_t x = left; x <= right; ++x) {
        const int64_t px = x - x1;
        if (px - px % width >= spanX) continue;
        put(x, y, pixel(px % width, py % height));
      }
    }
    return;
  }
  // Centred in the box, then moved by dx, dy: box 0..9 and width 4 put the bitmap at columns 3..6.
  const int64_t ox = int64_t(x1) + dx + ((int64_t(x2) - x1 - width + 2) >> 1);
  const int64_t oy = int64_t(y1) + dy + ((int64_t(y2) - y1 - height + 2) >> 1);
  for (int64_t y = std::max(top, oy); y <= std::min(bottom, oy + height - 1); ++y)
    for (int64_t x = std::max(left, ox); x <= std::min(right, ox + width - 1); ++x) put(x, y, pixel(x - ox, y - oy));
}
