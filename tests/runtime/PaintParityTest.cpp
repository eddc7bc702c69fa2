// Every object kind, in every state it can take, drawn by the editor and by
// the panel from the compiled image: the pixels are the same. Each object
// sits in three frames (no bevel, a one-pixel bevel, a three-pixel bevel
// with extra space), so that what the panel draws inside an object lies
// where the editor draws it. The one difference left is the editor's
// placeholders for live values ("#" for numbers, "*" for register texts,
// a bar's fixed preview): for numbers and texts the editor's drawing gets
// the value written in their place, and bars are PaintTest's.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "PaintFixture.h"
#include "devices/Bindings.h"
#include "graphics/Bevel.h"
#include "graphics/Pen.h"
#include "graphics/StyleTables.h"
#include "graphics/Text.h"
#include "model/Buttons.h"
#include "model/Controls.h"
#include "model/Displays.h"
#include "model/Inputs.h"
#include "model/Shapes.h"

namespace {

// One state of an object on both sides.
struct View {
  std::string What;
  std::map<uint32_t, uint16_t> Words;  // registers, set before the repaint
  int32_t State = 0;                   // the look the editor shows
  bool Pressed = false;                // the object is the panel's pressed one
  int32_t Blink = 0;                   // the panel's blink counter (the editor draws at the same)
  std::string Value;                   // written where the editor shows a placeholder
};

struct Kind {
  const char* What;
  std::function<TZmComponent*(TZmScene*)> Make;
  std::vector<View> Views;
  bool Framed = true;  // drawn in each frame (static shapes have none)
};

struct Frame {
  const char* What;
  int32_t Bevel, Space;
};

constexpr TZmRectValue kBox = {20, 20, 99, 47};

class PaintParity : public PaintFixture {
protected:
  // The object's contents area in the editor: inside its bevel.
  TZmClientRect Client(TZmControl* c)
  {
    TZmDC scratch(240, 128);
    TZmComponent::PrepareContext(scratch, root->Model());
    TZmClientRect r = c->Bevel->DrawBevel(scratch, nullptr, 0, c->Rect.Left, c->Rect.Top, c->Rect.Right, c->Rect.Bottom);
    if (r.Empty()) r = {c->Rect.Left, c->Rect.Top, c->Rect.Right, c->Rect.Bottom};
    return r;
  }
  // A value where the editor draws its placeholder: the contents area
  // cleared to the bevel's white and the value drawn as the object draws text.
  void ValueInPlace(TZmDC& dc, TZmComponent* o, const std::string& value)
  {
    auto* c = dynamic_cast<TZmControl*>(o);
    TZmMultiTexts* texts = nullptr;
    if (auto* n = dynamic_cast<TZmNum*>(o)) texts = n->MultiTexts;
    if (auto* t = dynamic_cast<TZmText*>(o)) texts = t->MultiTexts;
    if (auto* e = dynamic_cast<TZmEditNum*>(o)) texts = e->MultiTexts;
    ASSERT_TRUE(c && texts);
    const TZmClientRect r = Client(c);
    const uint16_t paper = root->Model()->PaletteColor(0, scene->Option);
    for (int32_t y = r.Top; y <= r.Bottom; ++y)
      for (int32_t x = r.Left; x <= r.Right; ++x) dc.SetPixel(x, y, paper);
    texts->First()->Draw(dc, r.Left, r.Top, r.Right, r.Bottom, nullptr, 0, false, value);
  }
  static TZmStatusInfs* StatesOf(TZmComponent* o)
  {
    if (auto* l = dynamic_cast<TZmLamp*>(o)) return l->StatusInfs;
    if (auto* b = dynamic_cast<TZmButtonBase*>(o)) return b->StatusInfs;
    if (auto* m = dynamic_cast<TZmMutilStatus*>(o)) return m->StatusInfs;
    return nullptr;
  }
  // Where the two differ around the object: E the editor only, P the panel only.
  std::string Diff(const std::vector<uint8_t>& editor)
  {
    std::string out;
    for (int32_t y = 14; y <= 53; ++y) {
      out += '\n';
      for (int32_t x = 14; x <= 105; ++x) {
        const bool e = EditorPixel(editor, x, y), p = GetPixel(rt(), x, y);
        out += e == p ? (e ? '#' : '.') : (e ? 'E' : 'P');
      }
    }
    return out;
  }
  // Looks: a plain one, a solid fill with white text, an 8 x 8 pattern, an
  // opaque pattern in reversed colours, a picture, a flashing inverse text
  // and a gradient (a one-bit panel fills it in its first colour).
  static TZmStatusInf* Look(TZmStatusInfs* list, const char* text, const char* value, int32_t brush, uint32_t textColor = 1)
  {
    TZmStatusInf* s = State(list, text, value, brush);
    s->MultiTexts->First()->Color = textColor;
    return s;
  }
  static void ButtonLooks(TZmButtonBase* b)
  {
    Look(b->StatusInfs, "Go", "0", 0);
    Look(b->StatusInfs, "Go", "1", 1, 0);
  }
  static std::vector<View> Pressing()
  {
    return {{"up", {}, 0, false, 0, {}}, {"held down", {}, 1, true, 0, {}}};
  }
  template <typename T>
  static T* Make(TZmScene* s)
  {
    T* o = CreateComponent<T>(s->ComponentGroup);
    o->Rect = kBox;
    return o;
  }
};

}  // namespace

TEST_F(PaintParity, EveryKindInEveryStateAsATable)
{
  const Frame frames[] = {{"no bevel", 0x10000, 0}, {"a one-pixel bevel", 0x10001, 0}, {"a deep bevel with space", 0x10003, 1}};
  std::vector<Kind> kinds;
  for (uint32_t align : {0u, 4u, 8u}) {
    kinds.push_back({align == 0 ? "label, top left" : align == 4 ? "label, centred" : "label, bottom right",
                     [align](TZmScene* s) {
                       auto* l = Make<TZmLabel>(s);
                       SetText(l->MultiTexts, "Tank 12 %", align);
                       return l;
                     },
                     {{"shown", {}, 0, false, 0, {}}}});
  }
  // Glyphs that reach beyond their advance (the hook of a "J", the tail of
  // an "f"): the panel's glyphs are cut to their boxes, and so is the editor's text.
  kinds.push_back({"label with overhanging glyphs", [](TZmScene* s) {
                     auto* l = Make<TZmLabel>(s);
                     SetText(l->MultiTexts, "Jog fjord Jy", 4);
                     l->MultiTexts->First()->Font().Size = 14;
                     return l;
                   },
                   {{"shown", {}, 0, false, 0, {}}}});
  kinds.push_back({"label on two lines", [](TZmScene* s) {
                     auto* l = Make<TZmLabel>(s);
                     SetText(l->MultiTexts, "first\nsecond", 3);
                     return l;
                   },
                   {{"shown", {}, 0, false, 0, {}}}});
  kinds.push_back({"flashing inverse label", [](TZmScene* s) {
                     auto* l = Make<TZmLabel>(s);
                     SetText(l->MultiTexts, "ALARM", 4);
                     l->MultiTexts->First()->Flash = 1;
                     l->MultiTexts->First()->Option |= 0x8000;
                     return l;
                   },
                   {{"off phase: the box stays", {}, 0, false, 1, {}}, {"on phase", {}, 0, false, 2, {}}}});
  for (uint32_t option : {0u, 1u, 2u, 3u, 4u, 5u}) {
    static const char* names[] = {"picture", "picture, transparent", "picture, stretched",
                                  "picture, stretched and transparent", "picture, tiled", "picture, tiled and transparent"};
    kinds.push_back({names[option], [option](TZmScene* s) {
                       auto* p = Make<TZmPicture>(s);
                       Pattern(*p->Image, 20, 14, 1);
                       p->Option = option;
                       p->TransparentColor = 0;
                       p->ImageLeft = 3;
                       p->ImageTop = -2;
                       return p;
                     },
                     {{"shown", {}, 0, false, 0, {}}}});
  }
  kinds.push_back({"animated picture", [](TZmScene* s) {
                     auto* p = Make<TZmPicture>(s);
                     Pattern(*p->Image, 16, 12, 0);
                     std::unique_ptr<TZmBitmap> other(NewObject<TZmBitmap>());
                     Pattern(*other, 16, 12, 3);
                     p->Image->SubBitmaps->Add()->Image->Image = other->Image->Image;
                     return p;
                   },
                   {{"frame 1", {}, 0, false, 1, {}}, {"frame 0", {}, 0, false, 2, {}}}});
  kinds.push_back({"lamp", [](TZmScene* s) {
                     auto* l = Make<TZmLamp>(s);
                     l->ReadValue->ReadValue->Expression = "LW20";
                     Look(l->StatusInfs, "OFF", "0", 0);
                     Look(l->StatusInfs, "ON", "1", 1, 0);
                     Look(l->StatusInfs, "P", "2", 14)->MultiTexts->First()->Align = 0;
                     TZmStatusInf* opaque = Look(l->StatusInfs, "OP", "3", 0x200 | 2, 1);
                     opaque->Brush->Color = 0;
                     opaque->Brush->ExtColor = 1;
                     opaque->MultiTexts->First()->Align = 8;
                     TZmStatusInf* picture = Look(l->StatusInfs, "pic", "4", 0);
                     Pattern(*picture->Image, 18, 10, 2);
                     picture->Option = 1;
                     picture->ImageLeft = -5;
                     picture->ImageTop = 4;
                     TZmStatusInf* flashing = Look(l->StatusInfs, "ALARM", "5", 0);
                     flashing->MultiTexts->First()->Flash = 1;
                     flashing->MultiTexts->First()->Option |= 0x8000;
                     Look(l->StatusInfs, "G", "6", 1024);
                     return l;
                   },
                   {{"plain", {{20, 0}}, 0, false, 0, {}},
                    {"filled", {{20, 1}}, 1, false, 0, {}},
                    {"pattern", {{20, 2}}, 2, false, 0, {}},
                    {"opaque pattern", {{20, 3}}, 3, false, 0, {}},
                    {"picture", {{20, 4}}, 4, false, 0, {}},
                    {"flashing, off", {{20, 5}}, 5, false, 1, {}},
                    {"flashing, on", {{20, 5}}, 5, false, 2, {}},
                    {"gradient", {{20, 6}}, 6, false, 0, {}}}});
  kinds.push_back({"number", [](TZmScene* s) {
                     auto* n = Make<TZmNum>(s);
                     n->ReadValue->ReadValue->Expression = "LW30";
                     n->DisplayNumInf->IntWidth = 3;
                     n->DisplayNumInf->FloatWidth = 1;
                     SetText(n->MultiTexts, "", 3);
                     return n;
                   },
                   {{"12.3", {{30, 123}}, 0, false, 0, "12.3"}}});
  kinds.push_back({"register text", [](TZmScene* s) {
                     auto* t = Make<TZmText>(s);
                     t->ReadText->ReadAddr = "LW40";
                     t->ReadText->Lenght = 6;
                     SetText(t->MultiTexts, "", 5);
                     return t;
                   },
                   {{"ABC", {{40, 'A' | 'B' << 8}, {41, 'C'}}, 0, false, 0, "ABC"}}});
  kinds.push_back({"bit button", [](TZmScene* s) {
                     auto* b = Make<TZmButton>(s);
                     b->WriteValue->ReadValue->Expression = "LW22";
                     b->WriteValue->WriteValue->Expression = "LW22";
                     ButtonLooks(b);
                     return b;
                   },
                   {{"off", {{22, 0}}, 0, false, 0, {}}, {"on", {{22, 1}}, 1, false, 0, {}}}});
  kinds.push_back({"set-value button", [](TZmScene* s) {
                     auto* b = Make<TZmButtonSetValue>(s);
                     b->WriteValue->WriteValue->Expression = "LW23";
                     ButtonLooks(b);
                     return b;
                   },
                   Pressing()});
  kinds.push_back({"page button", [](TZmScene* s) {
                     auto* b = Make<TZmButtonPage>(s);
                     b->Page = 1;
                     ButtonLooks(b);
                     return b;
                   },
                   Pressing()});
  kinds.push_back({"function button", [](TZmScene* s) {
                     auto* b = Make<TZmButtonFun>(s);
                     b->Type = 4;
                     ButtonLooks(b);
                     return b;
                   },
                   Pressing()});
  kinds.push_back({"key button", [](TZmScene* s) {
                     auto* b = Make<TZmButtonKey>(s);
                     b->Key->Normal = 13;
                     ButtonLooks(b);
                     return b;
                   },
                   Pressing()});
  kinds.push_back({"press and release button", [](TZmScene* s) {
                     auto* b = Make<TZmBtnStatusSet>(s);
                     b->PressValue->WriteValue->Expression = "LW24";
                     b->ReleaseValue->WriteValue->Expression = "LW24";
                     ButtonLooks(b);
                     return b;
                   },
                   Pressing()});
  kinds.push_back({"password page button", [](TZmScene* s) {
                     auto* b = Make<TZmButtonPwdPage>(s);
                     b->Page = 1;
                     ButtonLooks(b);
                     return b;
                   },
                   Pressing()});
  kinds.push_back({"multi-state input", [](TZmScene* s) {
                     auto* m = Make<TZmMutilStatus>(s);
                     m->WriteValue->ReadValue->Expression = "LW21";
                     m->WriteValue->WriteValue->Expression = "LW21";
                     Look(m->StatusInfs, "HAND", "0", 0)->MultiTexts->First()->Align = 3;
                     Look(m->StatusInfs, "AUTO", "1", 3);
                     return m;
                   },
                   {{"hand", {{21, 0}}, 0, false, 0, {}}, {"auto", {{21, 1}}, 1, false, 0, {}}}});
  kinds.push_back({"numeric entry", [](TZmScene* s) {
                     auto* e = Make<TZmEditNum>(s);
                     e->WriteValue->ReadValue->Expression = "LW31";
                     e->WriteValue->WriteValue->Expression = "LW31";
                     e->DisplayNumInf->IntWidth = 4;
                     SetText(e->MultiTexts, "", 3);
                     return e;
                   },
                   {{"57", {{31, 57}}, 0, false, 0, "57"}}});
  kinds.push_back({"lamp too small for its bevel", [](TZmScene* s) {
                     auto* l = Make<TZmLamp>(s);
                     l->Rect = {30, 30, 34, 34};
                     l->ReadValue->ReadValue->Expression = "LW20";
                     Look(l->StatusInfs, "", "0", 1);
                     return l;
                   },
                   {{"filled", {{20, 0}}, 0, false, 0, {}}}});
  kinds.push_back({"scale", [](TZmScene* s) {
                     auto* c = Make<TZmScale>(s);
                     c->ScaleInf->Pen->Color = 1;
                     c->ScaleInf->Text->Color = 1;
                     return c;
                   },
                   {{"shown", {}, 0, false, 0, {}}}, false});
  kinds.push_back({"table", [](TZmScene* s) {
                     auto* t = Make<TZmTable>(s);
                     t->Pen->Color = 1;
                     return t;
                   },
                   {{"shown", {}, 0, false, 0, {}}}, false});
  kinds.push_back({"hatched rectangle", [](TZmScene* s) {
                     auto* r = Make<TZmRect>(s);
                     r->Pen->Color = 1;
                     r->Brush->Color = 1;
                     r->Brush->StyleIndex = 9;
                     return r;
                   },
                   {{"shown", {}, 0, false, 0, {}}}, false});

  int32_t compared = 0;
  for (const Kind& k : kinds)
    for (const Frame& f : frames) {
      if (!k.Framed && f.Bevel != frames[0].Bevel) continue;
      SCOPED_TRACE(std::string(k.What) + " in " + f.What);
      NewProject(kModel240);
      scene = AddScene(1);
      TZmComponent* o = k.Make(scene);
      if (auto* c = dynamic_cast<TZmControl*>(o); c && k.Framed) {
        c->Bevel->ID = f.Bevel;
        c->Bevel->Space = f.Space;
        c->Bevel->InColor = 1;
        c->Bevel->OutColor = 0;
        c->Bevel->Brush->StyleIndex = 1;
        // A picture shows its transparency on a black area.
        c->Bevel->Brush->Color = dynamic_cast<TZmPicture*>(o) ? 1 : 0;
      }
      CompileAndRun(10);
      const uint32_t group = ReadU32(rt(), FindScene(rt(), 1) + 8);
      const uint32_t record = ReadU32(rt(), group + 4);
      for (const View& v : k.Views) {
        SCOPED_TRACE(v.What);
        for (auto [w, value] : v.Words) SetWord(rt(), w, value);
        rt().Input.PressedObject = v.Pressed ? record : 0;
        rt().BlinkCounter = v.Blink;
        Repaint();
        if (TZmStatusInfs* states = StatesOf(o)) states->CurrentIndex = v.State;
        const std::vector<uint8_t> editor = EditorFrame(
            [&](TZmDC& dc) {
              if (!v.Value.empty()) ValueInPlace(dc, o, v.Value);
            },
            v.Blink);
        EXPECT_EQ(Differences(editor), 0) << Diff(editor);
        // Something is drawn at all, so an equal nothing proves nothing.
        EXPECT_GT(SetPixels(0, 0, 239, 127), 0);
        ++compared;
      }
    }
  EXPECT_GT(compared, 100);
}

TEST_F(PaintParity, ImagesWithoutTheirObjectsClientAreaDrawAsBefore)
{
  // Images made before the panel drew inside bevels hold 0 at a bevel's +12
  // and no fill at a state's +8: they verify, and the panel draws their
  // objects where it always did (a lamp's text in its whole rectangle, a
  // number's too, a button's a pixel inside).
  auto* lamp = Add<TZmLamp>(scene, 10, 10, 69, 29);
  lamp->ReadValue->ReadValue->Expression = "LW20";
  State(lamp->StatusInfs, "RUN", "0");
  auto* number = Add<TZmNum>(scene, 80, 10, 149, 29);
  number->ReadValue->ReadValue->Expression = "LW30";
  SetText(number->MultiTexts, "", 3);  // left: the two rules differ by a pixel
  auto* button = Add<TZmButtonFun>(scene, 10, 40, 69, 59);
  button->Type = 4;
  State(button->StatusInfs, "Horn", "0");
  std::vector<uint8_t> image = Compile();
  auto draw = [&] {
    SetWord(rt(), 30, 4);
    Repaint();
    std::vector<std::vector<std::string>> parts = {Art(10, 10, 69, 29), Art(10, 40, 69, 59)};
    int32_t first = 999;  // the number's leftmost ink
    for (int32_t x = 149; x >= 80; --x)
      for (int32_t y = 11; y <= 28; ++y)
        if (GetPixel(rt(), x, y)) first = x;
    return std::make_pair(parts, first);
  };
  Run(image, 10);
  const auto now = draw();
  const uint32_t group = ReadU32(rt(), FindScene(rt(), 1) + 8);
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t record = ReadU32(rt(), group + 4 + 4 * i);
    PutU32(&image[ReadU32(rt(), record + 28) + 12], 0);
  }
  Reseal(image);
  Run(image, 10);
  EXPECT_EQ(rt().Error, 0);
  const auto before = draw();
  EXPECT_EQ(before.first, now.first);
  EXPECT_LT(now.second, 149);
  EXPECT_EQ(now.second, before.second + 1);
}

TEST(BrushPatterns, ThePanelsTableIsTheEditors)
{
  for (int32_t i = 0; i < BrushStyleCount; ++i) {
    const std::span<const uint8_t> panel = BrushPattern(i);
    EXPECT_TRUE(std::equal(panel.begin(), panel.end(), BrushStylePattern(i))) << i;
  }
  // Styles the table lacks fill solid on both sides.
  for (int32_t unknown : {-1, BrushStyleCount, 511}) {
    const std::span<const uint8_t> panel = BrushPattern(unknown);
    EXPECT_TRUE(std::equal(panel.begin(), panel.end(), BrushStylePattern(1))) << unknown;
  }
}

// A bar's level is a live value (the editor previews half of it), but its
// fill is the user's brush on both sides: a hatched level stays hatched.
TEST_F(PaintParity, ABarFillsItsLevelWithItsOwnBrush)
{
  auto* bar = Add<TZmBar>(scene, 20, 20, 99, 47);
  NoBevel(bar);
  bar->ReadValue->ReadValue->Expression = "LW50";
  bar->ReadValue->MinValue->Expression = "0";
  bar->ReadValue->MaxValue->Expression = "100";
  bar->BarBrush->Color = 1;
  bar->BarBrush->StyleIndex = 2;
  bar->Direction = 1;
  CompileAndRun(10);
  SetWord(rt(), 50, 100);
  Repaint();
  const std::span<const uint8_t> pattern = BrushPattern(2);
  int32_t set = 0;
  for (int32_t y = 22; y <= 45; ++y)
    for (int32_t x = 22; x <= 97; ++x) {
      const bool ink = pattern[static_cast<size_t>(y & 7)] & (0x80 >> (x & 7));
      EXPECT_EQ(GetPixel(rt(), x, y), ink) << x << "," << y;
      set += ink;
    }
  EXPECT_GT(set, 0);
  EXPECT_LT(set, 76 * 24);  // not solid
}
