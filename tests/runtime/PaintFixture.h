#pragma once
// What the painting tests share: the editor's drawing of a scene in the
// panel's frame layout, set beside what the panel draws from the compiled
// image, and small objects and pictures to draw.
#include <functional>
#include <vector>

#include "PanelFixture.h"
#include "graphics/Bitmap.h"
#include "graphics/DC.h"
#include "graphics/Pen.h"
#include "model/StatusInf.h"

class PaintFixture : public PanelFixture {
protected:
  void SetUp() override
  {
    PanelFixture::SetUp();
    scene = AddScene(1);
  }
  // The editor's drawing of the scene, in the panel's frame layout. `extra`
  // draws on top (a value in place of a placeholder); `blink` is the
  // panel's blink counter to draw at (0: the editor's own view).
  std::vector<uint8_t> EditorFrame(const std::function<void(TZmDC&)>& extra = {}, int32_t blink = 0)
  {
    const TZmModel* m = root->Model();
    TZmDC dc(m->Width(), m->Height());
    TZmComponent::PrepareContext(dc, m);
    dc.BlinkPhase = blink;
    dc.Clear(m->PaletteColor(static_cast<uint32_t>(m->BGColorIndex), scene->Option));
    scene->PaintScene(dc, nullptr, 0, false);
    if (extra) extra(dc);
    TZmMemoryBitmap bits;
    FromSurface1Bit(bits, dc, dc.Colors, scene->Option);
    return bits.Image.Buffer();
  }
  bool EditorPixel(const std::vector<uint8_t>& frame, int32_t x, int32_t y)
  {
    const int32_t stride = (root->Model()->Width() + 7) / 8;
    return (frame[static_cast<size_t>(y * stride + x / 8)] >> (x % 8)) & 1;
  }
  // Pixels of the rectangle where the panel and the editor differ.
  int32_t Differences(const std::vector<uint8_t>& editor, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
  {
    int32_t n = 0;
    for (int32_t y = y1; y <= y2; ++y)
      for (int32_t x = x1; x <= x2; ++x) n += GetPixel(rt(), x, y) != EditorPixel(editor, x, y);
    return n;
  }
  int32_t Differences(const std::vector<uint8_t>& editor) { return Differences(editor, 0, 0, 239, 127); }
  static TZmStatusInf* State(TZmStatusInfs* list, const char* text, const char* value, int32_t brush = 0)
  {
    TZmStatusInf* s = list->Add();
    s->Brush->StyleIndex = brush;
    s->Brush->Color = 1;
    SetText(s->MultiTexts, text);
    s->CmpValue->ReadValue->Expression = value;
    return s;
  }
  template <typename T>
  T* Framed(int32_t l, int32_t t, int32_t r, int32_t b)
  {
    T* o = Add<T>(scene, l, t, r, b);
    NoBevel(o);
    return o;
  }
  static void Pattern(TZmBitmap& b, int32_t w, int32_t h, uint32_t seed)
  {
    b.Width = w;
    b.Height = h;
    b.ColorBit = 1;
    b.Image->Image.Clear();
    b.Image->Image.WriteZeros(PackedImageBytes(w, h, 1));
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if ((x * 7 + y * 3 + seed) % 5 < 2) SetPackedPixel(b.Image->MutableBytes(), w, 1, x, y, 1);
  }

  TZmScene* scene = nullptr;
};

