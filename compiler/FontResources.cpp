/*
 * Builds per-font glyph tables and writes them into the image. Glyph strings cut their text into
 * glyphs and add them to their font's table; later each text is written as glyph numbers into that
 * table, and each font as bitmap records of its glyphs drawn on a canvas. Tables are keyed by the
 * font's serialized bytes, so fonts with equal settings share one. Lookups while writing never
 * create a table, so all texts must be added first.
 */
#include "compiler/FontResources.h"

#include <algorithm>
#include <cstring>

#include "base/Persistent.h"
#include "compiler/Compiler.h"
#include "graphics/DC.h"
#include "graphics/Text.h"
#include "graphics/TextRaster.h"

namespace {

constexpr size_t kMaxCluster = kGlyphClusterMax;
constexpr int32_t kCanvas = kGlyphCanvas;
const std::u32string kLineBreak = U"\n";

// Clusters of one line: a character that is not a mark with the marks after
// it; marks with no base are dropped.
void Clusters(const std::u32string& line, std::vector<std::u32string>& out)
{
  for (size_t i = 0; i < line.size();) {
    if (IsMarkChar(line[i])) {
      ++i;
      continue;
    }
    // A cluster is at most kMaxCluster characters long. Marks beyond that are skipped like marks
    // without a base.
    size_t j = i + 1;
    while (j < line.size() && j - i < kMaxCluster && IsMarkChar(line[j])) ++j;
    out.push_back(line.substr(i, j - i));
    i = j;
  }
}

// Always gives at least one line: "a\n" gives "a" and an empty line.
std::vector<std::u32string> Lines(const std::u32string& text)
{
  std::vector<std::u32string> lines;
  std::u32string cur;
  for (char32_t c : text) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur.push_back(c);
    }
  }
  lines.push_back(cur);
  return lines;
}

bool HasRightToLeft(const std::u32string& s) { return std::any_of(s.begin(), s.end(), IsRightToLeftChar); }

std::string Utf8(const std::u32string& s)
{
  std::string out;
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

TZmTextStyle StyleFor(TZmFont* font, const std::u32string& text)
{
  TZmTextStyle style;
  style.Font = TZmFontSpec{font->Font.Name, font->Font.Size, font->Font.Charset, font->Font.Style};
  style.Color = 0;  // black on the white canvas
  style.Align = 0;
  style.Option = 1;  // one line, no wrapping
  style.Text = Utf8(text);
  return style;
}

}  // namespace

// Text without right-to-left characters is clustered whole, and each line feed becomes a glyph of
// its own. Otherwise kLineBreak entries separate the lines, a right-to-left line stays one glyph,
// and other lines are clustered.
std::vector<std::u32string> CutGlyphs(const std::u32string& text, bool& rightToLeft)
{
  std::vector<std::u32string> out;
  rightToLeft = HasRightToLeft(text);
  if (!rightToLeft) {
    Clusters(text, out);
    return out;
  }
  std::vector<std::u32string> lines = Lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out.push_back(kLineBreak);
    if (HasRightToLeft(lines[i])) out.push_back(lines[i]);
    else Clusters(lines[i], out);
  }
  return out;
}

TZmResFont* TZmResFonts::Find(TZmFont* font, bool create)
{
  if (!font) return nullptr;
  TZmStream key;
  SerializeObjectTo(font, TZmSerialization::Write, key);
  for (auto& f : Fonts)
    if (f->Key.Size() == key.Size() && std::memcmp(f->Key.Data(), key.Data(), key.Size()) == 0) return f.get();
  if (!create) return nullptr;
  auto f = std::make_unique<TZmResFont>();
  f->Font = font;
  f->Key = std::move(key);
  // Glyph number is position + 4, so each preloaded character keeps its own code: 'A' at position
  // 61 is number 65.
  for (char32_t c = 4; c < 128; ++c) f->Glyphs.push_back(std::u32string(1, c));
  Fonts.push_back(std::move(f));
  return Fonts.back().get();
}

void TZmResFonts::AddText(TZmFont* font, const std::string& text)
{
  TZmResFont* f = Find(font, true);
  if (!f) return;
  bool rtl;
  for (const std::u32string& g : CutGlyphs(DecodeText(text), rtl)) {
    // Line breaks are written as 10 by GlyphString and never enter the table.
    if (g == kLineBreak) continue;
    if (std::find(f->Glyphs.begin(), f->Glyphs.end(), g) == f->Glyphs.end()) f->Glyphs.push_back(g);
  }
}

std::vector<uint16_t> TZmResFonts::GlyphString(TZmFont* font, const std::string& text)
{
  TZmResFont* f = Find(font, false);
  std::vector<uint16_t> out;
  if (!f) return out;
  bool rtl;
  for (const std::u32string& g : CutGlyphs(DecodeText(text), rtl)) {
    if (rtl && g == kLineBreak) {
      out.push_back(10);
      continue;
    }
    auto it = std::find(f->Glyphs.begin(), f->Glyphs.end(), g);
    // 0 means not found; a number above 0xFFFF does not fit an entry.
    size_t number = it == f->Glyphs.end() ? 0 : static_cast<size_t>(it - f->Glyphs.begin()) + 4;
    if (number == 0 || number > 0xFFFF) {
      // A left-to-right text with a missing glyph is written as an empty string.
      if (!rtl) return {};
      out.push_back(0);  // a missing right-to-left line ends the string
      return out;
    }
    out.push_back(static_cast<uint16_t>(number));
  }
  return out;
}

void TZmResFonts::WriteGlyphString(TZmStream& out, const std::vector<uint16_t>& glyphs)
{
  out.WriteU32(static_cast<uint32_t>(glyphs.size()));
  for (uint16_t g : glyphs) out.WriteU16(g);
  // An odd count is padded to whole words: 3 glyphs take 6 bytes plus 2 zero bytes.
  if (glyphs.size() % 2) out.WriteU16(0);
}

size_t TZmResFonts::WriteFontRecord(TZmCompiler& compiler, TZmFont* font)
{
  TZmResFont* f = Find(font, false);
  if (!f) return 0;
  TZmStream& out = compiler.Output();
  out.SeekEnd();
  size_t start = out.Size();
  TZmDC canvas(kCanvas, kCanvas);
  canvas.Text = Rasterizer;
  // Every glyph record holds width x line height bits, so the line height
  // is the height of one line of the font. (The height of all glyph texts
  // joined would count the lines that the line-feed and carriage-return
  // glyphs start, and the panel would read every glyph garbled.)
  const int32_t lineHeight = std::max(0, canvas.MeasureText(StyleFor(font, U""), {}).Height);
  // The header holds the line height, 4 and the glyph count, followed by one slot word per glyph,
  // which is handed to PatchSlot just before that glyph's record.
  out.WriteI32(lineHeight);
  out.WriteU32(4);
  out.WriteU32(static_cast<uint32_t>(f->Glyphs.size()));
  size_t slots = out.Size();
  out.WriteZeros(4 * f->Glyphs.size());
  for (size_t i = 0; i < f->Glyphs.size(); ++i) {
    compiler.PatchSlot(slots, i);
    TZmTextStyle style = StyleFor(font, f->Glyphs[i]);
    TZmTextSize size = canvas.MeasureText(style, {});
    canvas.ResetClip();
    // Each glyph is drawn on a canvas cleared to 0xFFFF, and pixels reading 0 count as set.
    canvas.Clear(0xFFFF);
    if (size.Width > 0 && size.Height > 0) canvas.DrawText(0, 0, 0, size.Width - 1, size.Height - 1, style, nullptr, false, {});
    out.WriteI32(size.Width);
    uint32_t word = 0;
    int bits = 0;
    // Bits run from the top bit down, continuing across rows: width 10 and line height 16 give 160
    // bits, which is 5 words.
    for (int32_t y = 0; y < lineHeight; ++y)
      for (int32_t x = 0; x < size.Width; ++x) {
        // Beyond the canvas a glyph is clipped: those pixels stay clear.
        bool black = x < kCanvas && y < kCanvas && y < size.Height && canvas.RawPixel(x, y) == 0;
        if (black) word |= 1u << (31 - bits);
        if (++bits == 32) {
          out.WriteU32(word);
          word = 0;
          bits = 0;
        }
      }
    if (bits) out.WriteU32(word);
  }
  return out.Size() - start;
}
