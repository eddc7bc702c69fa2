// The compiled fonts as the panel reads them: every glyph of every font,
// decoded through the runtime's own reader, is the rasteriser's glyph.
// (A font record whose line height counted the lines of its line-feed and
// carriage-return glyphs made the panel read every glyph garbled.)
#include "PanelFixture.h"
#include "base/File.h"
#include "base/Utf.h"
#include "compiler/FontResources.h"
#include "graphics/DC.h"
#include "model/Controls.h"

namespace {

class Fonts : public PanelFixture {
protected:
  // Decodes every glyph of every font of the last compile and compares it
  // with the glyph drawn by the text rasteriser; the number of glyphs.
  size_t CheckEveryGlyph()
  {
    size_t checked = 0;
    TZmResGroup* fonts = compiler.Resources.Group(resFont, false);
    if (!fonts) return 0;
    for (const auto& item : fonts->Items) {
      auto* font = dynamic_cast<TZmFont*>(item->Object);
      TZmResFont* table = compiler.Fonts->Find(font, false);
      if (!font || !table || !item->Offset) continue;
      SCOPED_TRACE(font->Font.Name + " " + std::to_string(font->Font.Size));
      TZmDC canvas(256, 256);
      TZmTextStyle style;
      style.Font = TZmFontSpec{font->Font.Name, font->Font.Size, font->Font.Charset, font->Font.Style};
      style.Color = 0;
      style.Option = 1;
      style.Text = "Ag";
      const int32_t lineHeight = canvas.MeasureText(style, {}).Height;
      EXPECT_GT(lineHeight, 0);
      for (size_t g = 0; g < table->Glyphs.size(); ++g) {
        std::string text;
        for (char32_t c : table->Glyphs[g]) AppendUtf8(text, c);
        style.Text = text;
        RtGlyph glyph;
        if (!FontGlyph(rt(), item->Offset, static_cast<uint32_t>(g + 4), glyph)) {
          ADD_FAILURE() << "no glyph " << g + 4;
          continue;
        }
        EXPECT_EQ(glyph.Height, lineHeight) << "glyph " << g + 4;
        const TZmTextSize size = canvas.MeasureText(style, {});
        EXPECT_EQ(glyph.Width, size.Width) << "glyph " << g + 4;
        if (glyph.Width != size.Width) continue;
        canvas.ResetClip();
        canvas.Clear(0xFFFF);
        if (size.Width > 0 && size.Height > 0) canvas.DrawText(0, 0, 0, size.Width - 1, size.Height - 1, style, nullptr, false, {});
        int32_t wrong = 0;
        for (int32_t y = 0; y < lineHeight; ++y)
          for (int32_t x = 0; x < glyph.Width; ++x) {
            const bool black = x < 256 && y < 256 && y < size.Height && canvas.RawPixel(x, y) == 0;
            wrong += GlyphPixel(rt(), glyph, x, y) != black;
          }
        EXPECT_EQ(wrong, 0) << "glyph " << g + 4 << " \"" << text << "\"";
        ++checked;
      }
    }
    return checked;
  }
};

}  // namespace

TEST_F(Fonts, EveryGlyphReadsAsTheRasteriserDrewIt)
{
  TZmScene* s = AddScene(1);
  SetText(Add<TZmLabel>(s, 0, 0, 100, 20)->MultiTexts, "Pump \xC3\xA9t\xC3\xA9");  // two letters above 127
  auto* big = Add<TZmLabel>(s, 0, 30, 200, 80);
  SetText(big->MultiTexts, "Level 42");
  big->MultiTexts->First()->Font().Size = 20;
  big->MultiTexts->First()->Font().Style = 1;
  CompileAndRun(10);
  ASSERT_TRUE(rt().Status & rtRunning);
  EXPECT_EQ(CheckEveryGlyph(), 2 * 124u + 1);  // "é" once
}

TEST_F(Fonts, TheDemoFontsReadRight)
{
  std::string error;
  ASSERT_TRUE(LoadProject(*root, KESTRAVA_BUILD_DIR "/data/demo/demo.ksv", error)) << error;
  CompileAndRun(10);
  ASSERT_TRUE(rt().Status & rtRunning);
  EXPECT_GE(CheckEveryGlyph(), 124u);
}
