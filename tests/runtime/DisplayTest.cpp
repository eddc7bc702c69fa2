// The display: pixel addressing in both layouts, rectangles, the console,
// displays whose sides are not multiples of 8, and the colours a host
// shows a frame in.
#include "PanelFixture.h"
#include "graphics/Color.h"
#include "graphics/Pen.h"
#include "model/Shapes.h"

namespace {

RtRuntime Display(int32_t width, int32_t height, int32_t format)
{
  RtRuntime rt;
  DisplayCreate(rt, width, height, 1, format);
  return rt;
}

// A test-only model beside the shipped ones.
const TZmModel* OddModel(uint32_t id, int32_t width, int32_t height, int32_t format)
{
  if (const TZmModel* m = TZmModels::Global().Find(id)) return m;
  auto m = std::make_unique<TZmModel>();
  m->ID = id;
  m->Name = "ODD" + std::to_string(id);
  m->EditRect = {0, 0, width, height};
  m->ColorBit = 1;
  m->ColorFormat = format;
  m->ROMSize = 64;
  m->Palette = {0xFFFFFF, 0x000000};
  m->Valid = true;
  const TZmModel* raw = m.get();
  TZmModels::Global().Add(std::move(m));
  return raw;
}

class Displays : public PanelFixture {};

}  // namespace

TEST(Display, PixelAddressingInBothLayouts)
{
  RtRuntime rows = Display(128, 64, 8);
  ASSERT_EQ(rows.Display.Frame.size(), 1024u);
  EXPECT_EQ(rows.Display.Stride, 16);
  PutPixel(rows, 9, 1, 1);
  EXPECT_EQ(rows.Display.Frame[17], 0x02);
  RtRuntime pages = Display(128, 64, 7);
  ASSERT_EQ(pages.Display.Frame.size(), 1024u);
  PutPixel(pages, 9, 1, 1);
  EXPECT_EQ(pages.Display.Frame[9], 0x02);
  PutPixel(pages, 9, 1, 0);
  EXPECT_EQ(pages.Display.Frame[9], 0x00);
  // Outside the display nothing is written.
  for (auto [x, y] : {std::pair{-1, 0}, {128, 0}, {0, -1}, {0, 64}, {INT32_MIN, INT32_MAX}}) PutPixel(rows, x, y, 1);
  EXPECT_EQ(std::count(rows.Display.Frame.begin(), rows.Display.Frame.end(), 0), 1023);
  // Sides that are not multiples of 8 get whole bytes.
  EXPECT_EQ(Display(100, 3, 8).Display.Frame.size(), 13u * 3);
  EXPECT_EQ(Display(5, 20, 7).Display.Frame.size(), 5u * 3);
  // Sizes the runtime cannot hold make no display.
  EXPECT_TRUE(Display(5000, 10, 8).Display.Frame.empty());
  EXPECT_TRUE(Display(0, 10, 8).Display.Frame.empty());
}

TEST(Display, RectanglesAreNormalisedAndClipped)
{
  for (int32_t format : {7, 8}) {
    SCOPED_TRACE(format);
    RtRuntime rt = Display(20, 10, format);
    FillRect(rt, 5, 4, 2, 2, 1);  // corners in any order
    int32_t on = 0;
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 20; ++x) on += GetPixel(rt, x, y);
    EXPECT_EQ(on, 4 * 3);
    EXPECT_TRUE(GetPixel(rt, 2, 2) && GetPixel(rt, 5, 4) && !GetPixel(rt, 6, 4));
    XorRect(rt, -100, 3, 3, 100);  // clipped to the display
    EXPECT_FALSE(GetPixel(rt, 2, 3));
    EXPECT_TRUE(GetPixel(rt, 0, 9) && GetPixel(rt, 1, 3) && !GetPixel(rt, 3, 3) && GetPixel(rt, 4, 3));
    FillRect(rt, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0);
    EXPECT_EQ(std::count(rt.Display.Frame.begin(), rt.Display.Frame.end(), 0),
              static_cast<ptrdiff_t>(rt.Display.Frame.size()));
  }
}

TEST(Display, ConsoleWrapsAndClears)
{
  RtHost host;
  RtRuntime rt = Display(30, 16, 8);  // five columns, two lines
  rt.Platform = &host;
  ConsoleClear(rt);
  ConsoleText(rt, "ABCDEFG");  // wraps after E
  EXPECT_EQ(rt.Display.Line, 1);
  EXPECT_EQ(rt.Display.Column, 2);
  ConsoleText(rt, "\rX");  // carriage return: column 0
  EXPECT_EQ(rt.Display.Column, 1);
  ConsoleText(rt, std::string("\x01\x80\xFF", 3));  // ignored
  EXPECT_EQ(rt.Display.Column, 1);
  EXPECT_TRUE(std::any_of(rt.Display.Frame.begin(), rt.Display.Frame.end(), [](uint8_t b) { return b != 0; }));
  ConsoleText(rt, "\n");  // past the last line: the screen clears
  EXPECT_EQ(rt.Display.Line, 0);
  EXPECT_TRUE(std::all_of(rt.Display.Frame.begin(), rt.Display.Frame.end(), [](uint8_t b) { return b == 0; }));
  // The font's "A": an apex, sides and a bar.
  ConsoleText(rt, "A");
  EXPECT_TRUE(GetPixel(rt, 1, 0) && GetPixel(rt, 3, 0) && !GetPixel(rt, 0, 0));
  EXPECT_TRUE(GetPixel(rt, 0, 3) && GetPixel(rt, 4, 3) && !GetPixel(rt, 5, 3));
}

TEST_F(Displays, RowLayoutWithAWidthNotAMultipleOf8)
{
  OddModel(9100, 100, 36, 8);
  NewProject(9100);
  TZmScene* s = AddScene(1);
  auto* bar = Add<TZmRect>(s, 96, 0, 99, 35);  // along the right edge
  bar->Pen->Color = 1;
  bar->Brush->Color = 1;
  bar->Brush->StyleIndex = 1;
  const std::vector<uint8_t> image = Compile();
  EXPECT_EQ(GetU32(&image[0x3C]), 13u * 36);  // rows of 13 whole bytes
  EXPECT_EQ(s->Background->Bytes().size(), 13u * 36);
  Run(image, 10);
  ASSERT_EQ(rt().Error, 0);
  EXPECT_EQ(sim->Host.FrameBytes(), std::vector<uint8_t>(s->Background->Bytes().begin(), s->Background->Bytes().end()));
  for (int32_t y : {0, 17, 35}) {
    EXPECT_EQ(Art(93, y, 99, y), (std::vector<std::string>{"...####"})) << y;
  }
  // What the host shows: ink at the right edge of every row.
  const std::vector<uint8_t> rgb = sim->ScreenRgb();
  ASSERT_EQ(rgb.size(), 100u * 36 * 3);
  for (int32_t y = 0; y < 36; ++y) {
    EXPECT_EQ(rgb[3 * (y * 100 + 99)], 0) << y;
    EXPECT_EQ(rgb[3 * (y * 100 + 95)], 0xFF) << y;
  }
}

TEST_F(Displays, PageLayoutWithAHeightNotAMultipleOf8)
{
  OddModel(9101, 40, 20, 7);
  NewProject(9101);
  TZmScene* s = AddScene(1);
  auto* bar = Add<TZmRect>(s, 0, 17, 39, 19);  // the bottom rows, in the padded last page
  bar->Pen->Color = 1;
  bar->Brush->Color = 1;
  bar->Brush->StyleIndex = 1;
  const std::vector<uint8_t> image = Compile();
  EXPECT_EQ(GetU32(&image[0x3C]), 40u * 3);
  Run(image, 10);
  ASSERT_EQ(rt().Error, 0);
  EXPECT_EQ(SetPixels(0, 0, 39, 19), 40 * 3);
  EXPECT_EQ(Art(0, 16, 2, 19), (std::vector<std::string>{"...", "###", "###", "###"}));
}

TEST_F(Displays, HostColoursFollowTheModel)
{
  // The page-layout model shows its palette converted as the editor does.
  NewProject(kModel192);
  AddScene(1);
  CompileAndRun(10);
  const TZmModel* m = sim->Model;
  const uint32_t paper = RGB565ToRGB(m->PaletteColor(0, 0)), ink = RGB565ToRGB(m->PaletteColor(1, 0));
  FillRect(rt(), 0, 0, 0, 0, 1);
  DisplayFlush(rt());
  const std::vector<uint8_t> rgb = sim->ScreenRgb();
  EXPECT_EQ(rgb[0] | rgb[1] << 8 | rgb[2] << 16, static_cast<int32_t>(ink));
  EXPECT_EQ(rgb[3] | rgb[4] << 8 | rgb[5] << 16, static_cast<int32_t>(paper));

  // Scene colours: the shown scene's option picks the ink.
  RtHost host;
  host.Ink = {RtRgb{0, 0, 0}, RtRgb{1, 1, 1}, RtRgb{0, 0, 0xFF}, RtRgb{0xFF, 0, 0}};
  RtRuntime rt = Display(8, 1, 8);
  rt.Platform = &host;
  rt.SceneOption = 3;
  PutPixel(rt, 0, 0, 1);
  DisplayFlush(rt);
  const std::vector<uint8_t> red = host.ScreenRgb(2, 1);
  EXPECT_EQ(red, (std::vector<uint8_t>{0xFF, 0, 0, 0xFF, 0xFF, 0xFF}));
}
