// Painting: what the panel draws from its records (values, bars, layout
// edges, animation, the focus frame), against the editor's drawing where
// the two meet. The full comparison of every object kind in every state is
// PaintParityTest. The known difference, shown by tests of its own:
// - placeholders: the editor shows "#" for numbers and numeric entries and
//   "*" for register texts, and a fixed preview for a bar (half the client
//   area in the bar's brush); the panel shows the values, a bar's inside a
//   2-pixel margin.
#include <functional>

#include "PaintFixture.h"
#include "devices/Bindings.h"
#include "graphics/Bitmap.h"
#include "graphics/DC.h"
#include "graphics/Pen.h"
#include "model/Buttons.h"
#include "model/Controls.h"
#include "model/Displays.h"
#include "model/Inputs.h"
#include "model/StatusInf.h"

namespace {

class Paint : public PaintFixture {};

}  // namespace

TEST_F(Paint, LabelsAndPicturesAsTheEditorDrawsThem)
{
  SetText(Framed<TZmLabel>(4, 4, 120, 24)->MultiTexts, "Tank 12 %", 4);
  SetText(Framed<TZmLabel>(130, 4, 235, 24)->MultiTexts, "left", 3);
  auto* wrapped = Framed<TZmLabel>(4, 30, 60, 90);
  SetText(wrapped->MultiTexts, "one two three four", 0);
  auto* lines = Framed<TZmLabel>(70, 30, 140, 90);
  SetText(lines->MultiTexts, "first\nsecond", 8);
  // On a black frame: a picture whose transparency is off covers it with
  // all its pixels; one with transparency lets it show through its 0 pixels.
  auto* picture = Framed<TZmPicture>(150, 30, 200, 80);
  picture->Bevel->Brush->Color = 1;
  picture->Bevel->Brush->StyleIndex = 1;
  Pattern(*picture->Image, 20, 16, 0);
  picture->ImageLeft = 3;
  picture->ImageTop = -2;
  auto* clear = Framed<TZmPicture>(205, 30, 235, 60);
  clear->Bevel->Brush->Color = 1;
  clear->Bevel->Brush->StyleIndex = 1;
  Pattern(*clear->Image, 24, 24, 1);
  clear->Option = 1;
  clear->TransparentColor = 0;
  auto* stretched = Framed<TZmPicture>(150, 90, 235, 120);
  Pattern(*stretched->Image, 10, 6, 2);
  stretched->Option = 2;
  CompileAndRun(10);
  EXPECT_EQ(Differences(EditorFrame()), 0);
  EXPECT_GT(SetPixels(4, 30, 60, 90), 50);  // the wrapped label shows
}

TEST_F(Paint, StatesAsTheEditorDrawsThem)
{
  auto* lamp = Framed<TZmLamp>(4, 4, 60, 24);
  lamp->ReadValue->ReadValue->Expression = "LW20";
  State(lamp->StatusInfs, "OFF", "0");
  State(lamp->StatusInfs, "ON", "1");
  lamp->StatusInfs->CurrentIndex = 1;  // what the panel shows for LW20 = 1
  auto* mode = Framed<TZmMutilStatus>(70, 4, 130, 24);
  mode->WriteValue->ReadValue->Expression = "LW21";
  State(mode->StatusInfs, "AUTO", "0");
  State(mode->StatusInfs, "HAND", "1");
  auto* bit = Framed<TZmButton>(140, 4, 200, 24);
  bit->WriteValue->ReadValue->Expression = "LW22";
  bit->WriteValue->WriteValue->Expression = "LW22";
  State(bit->StatusInfs, "Start", "0");
  int32_t x = 4, y = 40;
  auto button = [&](TZmButtonBase* b, const char* caption) {
    b->Rect = {x, y, x + 52, y + 20};
    NoBevel(b);
    State(b->StatusInfs, caption, "0");
    x += 58;
  };
  button(CreateComponent<TZmButtonSetValue>(scene->ComponentGroup), "Set");
  button(CreateComponent<TZmButtonPage>(scene->ComponentGroup), "Page");
  button(CreateComponent<TZmButtonFun>(scene->ComponentGroup), "Fun");
  button(CreateComponent<TZmButtonKey>(scene->ComponentGroup), "Key");
  x = 4;
  y = 66;
  auto* jog = CreateComponent<TZmBtnStatusSet>(scene->ComponentGroup);
  jog->PressValue->WriteValue->Expression = "LW23";
  jog->ReleaseValue->WriteValue->Expression = "LW23";
  button(jog, "Inch");
  auto* service = CreateComponent<TZmButtonPwdPage>(scene->ComponentGroup);
  service->Password->ReadValue->Expression = "12";
  button(service, "Service");
  // A state picture, placed with its offsets.
  auto* picture = Framed<TZmLamp>(140, 70, 200, 120);  // beside the second row of buttons
  picture->ReadValue->ReadValue->Expression = "LW20";
  TZmStatusInf* s = State(picture->StatusInfs, "", "1");
  Pattern(*s->Image, 16, 12, 3);
  s->ImageLeft = -4;
  s->ImageTop = 5;
  Compile();
  Run(compiler.Output().Buffer(), 10);
  SetWord(rt(), 20, 1);
  Repaint();
  const std::vector<uint8_t> editor = EditorFrame();
  EXPECT_EQ(Differences(editor), 0);
  EXPECT_GT(SetPixels(4, 4, 60, 24), 10);
  // The bit button follows its value: no state for 1, nothing drawn.
  SetWord(rt(), 22, 1);
  Repaint();
  EXPECT_EQ(SetPixels(140, 4, 200, 24), 0);
}

TEST_F(Paint, ValuesWhereTheEditorShowsPlaceholders)
{
  auto* number = Framed<TZmNum>(4, 4, 80, 24);
  number->ReadValue->ReadValue->Expression = "LW30";
  number->DisplayNumInf->IntWidth = 3;
  number->DisplayNumInf->FloatWidth = 1;
  SetText(number->MultiTexts, "", 5);
  auto* text = Framed<TZmText>(90, 4, 180, 24);
  text->ReadText->ReadAddr = "LW40";
  text->ReadText->Lenght = 6;
  SetText(text->MultiTexts, "", 3);
  auto* entry = Framed<TZmEditNum>(4, 40, 80, 60);
  entry->WriteValue->ReadValue->Expression = "LW31";
  entry->WriteValue->WriteValue->Expression = "LW31";
  entry->DisplayNumInf->IntWidth = 4;
  entry->ValueScaleString = "0.5";
  SetText(entry->MultiTexts, "", 4);
  CompileAndRun(10);
  SetWord(rt(), 30, 123);
  SetWord(rt(), 31, 57);
  SetWord(rt(), 40, 'A' | 'B' << 8);  // two characters a word, low byte first
  SetWord(rt(), 41, 'C');
  Repaint();
  // The editor's drawing with the values in place of the placeholders.
  const std::vector<uint8_t> withValues = EditorFrame([&](TZmDC& dc) {
    auto value = [&](TZmMultiTexts* texts, std::array<int32_t, 4> r, const char* shown) {
      for (int32_t y = r[1]; y <= r[3]; ++y)
        for (int32_t x = r[0]; x <= r[2]; ++x) dc.SetPixel(x, y, dc.RawPixel(0, 0));
      texts->First()->Draw(dc, r[0], r[1], r[2], r[3], nullptr, 0, false, shown);
    };
    value(number->MultiTexts, {4, 4, 80, 24}, "12.3");
    value(text->MultiTexts, {90, 4, 180, 24}, "ABC");
    value(entry->MultiTexts, {4, 40, 80, 60}, "114");  // 57 / 0.5
  });
  const std::vector<uint8_t> placeholders = EditorFrame();
  for (auto [x1, y1, x2, y2] : {std::array{4, 4, 80, 24}, {90, 4, 180, 24}, {4, 40, 80, 60}}) {
    SCOPED_TRACE(x1 + 1000 * y1);
    EXPECT_GT(Differences(placeholders, x1, y1, x2, y2), 0);  // "###.#", "******", "####"
    EXPECT_EQ(Differences(withValues, x1, y1, x2, y2), 0);
  }
}

TEST_F(Paint, BarsFillByTheirValue)
{
  struct Case {
    const char* What;
    uint32_t Type;
    int32_t Direction, Size;
    int32_t Value;  // of 0..100
    std::array<int32_t, 4> Fill;  // expected set rectangle, x2 < x1 when empty
  };
  // The bar's rectangle is 10, 10, 109, 29; its inner one 12, 12, 107, 27.
  const Case cases[] = {
      {"from the left, empty", 0, 2, 8, 0, {12, 12, 11, 27}},
      {"from the left, full", 0, 2, 8, 100, {12, 12, 107, 27}},
      {"from the left, half", 0, 2, 8, 50, {12, 12, 59, 27}},
      {"from the right, half", 0, 0, 8, 50, {60, 12, 107, 27}},
      {"from the bottom, a quarter", 0, 1, 8, 25, {12, 24, 107, 27}},
      {"from the top, full", 0, 3, 8, 100, {12, 12, 107, 27}},
      {"block from the left at 0", 1, 2, 6, 0, {12, 12, 17, 27}},
      {"block from the left at the top", 1, 2, 6, 100, {102, 12, 107, 27}},
      {"block from the right at 0", 1, 0, 6, 0, {102, 12, 107, 27}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    NewProject(kModel240);
    scene = AddScene(1);
    auto* bar = Framed<TZmBar>(10, 10, 109, 29);
    bar->Type = c.Type;
    bar->Direction = c.Direction;
    bar->BarSize = c.Size;
    bar->BarBrush->Color = 1;
    bar->ReadValue->ReadValue->Expression = "LW50";
    bar->ReadValue->MinValue->Expression = "0";
    bar->ReadValue->MaxValue->Expression = "100";
    CompileAndRun(10);
    SetWord(rt(), 50, static_cast<uint16_t>(c.Value));
    Repaint();
    const auto [x1, y1, x2, y2] = c.Fill;
    const int32_t area = x2 >= x1 ? (x2 - x1 + 1) * (y2 - y1 + 1) : 0;
    EXPECT_EQ(SetPixels(0, 0, 239, 127), area);
    if (area) {
      EXPECT_EQ(SetPixels(x1, y1, x2, y2), area);
    }
    // The editor's preview is another picture.
    EXPECT_GT(Differences(EditorFrame(), 10, 10, 109, 29), 0);
  }
}

TEST_F(Paint, ConditionsAndUnmatchedStatesDrawNothing)
{
  auto* lamp = Framed<TZmLamp>(4, 4, 60, 24);
  lamp->ReadValue->ReadValue->Expression = "LW20";
  State(lamp->StatusInfs, "ON", "1");
  auto* number = Framed<TZmNum>(70, 4, 130, 24);
  number->ReadValue->ReadValue->Expression = "LW21";
  number->DisplayFlag->ReadValue->Expression = "LW22";
  SetText(number->MultiTexts, "");
  CompileAndRun(10);
  EXPECT_EQ(SetPixels(0, 0, 239, 127), 0);  // LW20 = 0 matches no state; LW22 = 0 hides the number
  SetWord(rt(), 20, 1);
  SetWord(rt(), 22, 1);
  Repaint();
  EXPECT_GT(SetPixels(4, 4, 60, 24), 0);
  EXPECT_GT(SetPixels(70, 4, 130, 24), 0);
}

TEST_F(Paint, TextLayoutEdges)
{
  auto* label = Framed<TZmLabel>(4, 4, 200, 40);
  SetText(label->MultiTexts, "AB\nCD", 0);
  const std::vector<uint8_t> image = Compile();
  Run(image, 10);
  const uint32_t group = ReadU32(rt(), FindScene(rt(), 1) + 8);
  const uint32_t record = ReadU32(rt(), group + 4);
  const uint32_t multiText = TextListEntry(rt(), ReadU32(rt(), record + 32), 0);
  const std::vector<uint16_t> glyphs = TextGlyphs(rt(), multiText);
  ASSERT_EQ(glyphs, (std::vector<uint16_t>{'A', 'B', 10, 'C', 'D'}));
  const int32_t both = SetPixels(0, 0, 239, 127);
  const int32_t lineHeight = static_cast<int32_t>(ReadU32(rt(), ReadU32(rt(), multiText)));

  // Without multi-line the text ends at its first line break.
  FillRect(rt(), 0, 0, 239, 127, 0);
  DrawText(rt(), 4, 4, 200, 40, multiText, glyphs, false);
  const int32_t first = SetPixels(0, 0, 239, 127);
  EXPECT_GT(first, 0);
  EXPECT_LT(first, both);
  EXPECT_EQ(SetPixels(0, 4 + lineHeight, 239, 127), 0);
  // Inverse: the box filled, the glyphs cleared.
  std::vector<uint8_t> inverse = image;
  PutU32(&inverse[multiText + 24], 0x8000);
  Reseal(inverse);
  Run(inverse, 10);
  EXPECT_EQ(197 * 37 - SetPixels(0, 0, 239, 127), both);
  // A code beyond the font's glyphs: nothing at all is drawn.
  std::vector<uint8_t> short_ = image;
  PutU32(&short_[ReadU32(rt(), multiText) + 8], 'C' - 4);  // glyphs 4 .. 'B'
  Reseal(short_);
  Run(short_, 10);
  EXPECT_EQ(SetPixels(0, 0, 239, 127), 0);
}

TEST_F(Paint, FlashingScrollingAndFrames)
{
  auto* flashing = Framed<TZmLabel>(4, 4, 100, 24);
  SetText(flashing->MultiTexts, "ALARM");
  flashing->MultiTexts->First()->Flash = 1;
  auto* running = Framed<TZmLabel>(4, 40, 100, 60);
  SetText(running->MultiTexts, "news");
  running->MultiTexts->First()->TextScriptAction = 1;
  running->MultiTexts->First()->TextScriptSpeed = 16;  // a pixel a tick
  CompileAndRun(10);
  // The flashing text starts the blink counter at 1: hidden, then shown.
  EXPECT_EQ(rt().BlinkCounter, 1);
  EXPECT_EQ(SetPixels(4, 4, 100, 24), 0);
  sim->Run(100);
  EXPECT_EQ(rt().BlinkCounter, 2);
  EXPECT_GT(SetPixels(4, 4, 100, 24), 0);
  // The running text repaints every tick and moves one pixel to the left
  // each time.
  sim->Run(500);
  const uint32_t flushes = sim->Host.Flushes;
  const std::vector<std::string> before = Art(5, 40, 100, 60);
  EXPECT_GT(SetPixels(5, 40, 100, 60), 0);
  sim->Run(10);
  EXPECT_EQ(sim->Host.Flushes, flushes + 1);
  EXPECT_EQ(Art(4, 40, 99, 60), before);
}

TEST_F(Paint, AnimatedBitmapsShowTheirFramesInTurn)
{
  auto* animation = Framed<TZmPicture>(120, 4, 160, 44);
  Pattern(*animation->Image, 16, 16, 0);
  TZmSubBitmap* second = animation->Image->SubBitmaps->Add();
  std::unique_ptr<TZmBitmap> other(NewObject<TZmBitmap>());
  Pattern(*other, 16, 16, 2);
  second->Image->Image = other->Image->Image;
  CompileAndRun(10);
  EXPECT_EQ(rt().BlinkCounter, 1);  // frame 1 of 2: the second image
  const std::vector<std::string> one = Art(120, 4, 160, 44);
  sim->Run(100);
  const std::vector<std::string> two = Art(120, 4, 160, 44);
  sim->Run(100);
  EXPECT_NE(one, two);
  EXPECT_EQ(Art(120, 4, 160, 44), one);
  // The editor shows the first image, the panel's frame 0.
  sim->Run(100);
  EXPECT_EQ(Differences(EditorFrame(), 120, 4, 160, 44), 0);
}

TEST_F(Paint, FocusFrameIsInvertedAroundTheFocusedObject)
{
  auto* button = Framed<TZmButtonPage>(20, 20, 80, 50);
  State(button->StatusInfs, "", "0");
  CompileAndRun(10);
  EXPECT_EQ(SetPixels(0, 0, 239, 127), 0);
  rt().FocusTimer = 5;
  rt().FocusBlink = true;
  Repaint();
  EXPECT_EQ(Art(19, 19, 24, 23), (std::vector<std::string>{"......", ".#####", ".#####", ".#####", ".###.."}));
  EXPECT_EQ(SetPixels(0, 0, 239, 127), 2 * 3 * 31 + 2 * 3 * 55);
  rt().FocusBlink = false;
  Repaint();
  EXPECT_EQ(SetPixels(0, 0, 239, 127), 0);
}

TEST_F(Paint, DamagedCountsAreBoundedByTheImage)
{
  SetText(Framed<TZmLabel>(4, 4, 100, 24)->MultiTexts, "ok");
  std::vector<uint8_t> image = Compile();
  Run(image, 10);
  const uint32_t group = ReadU32(rt(), FindScene(rt(), 1) + 8);
  const int32_t drawn = SetPixels(0, 0, 239, 127);
  ASSERT_GT(drawn, 0);
  PutU32(&image[group], 0xFFFFFFFF);  // four billion objects
  Reseal(image);
  Run(image, 10);
  EXPECT_EQ(SetPixels(0, 0, 239, 127), drawn);
}
