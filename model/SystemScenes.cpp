#include "model/SystemScenes.h"

#include <algorithm>
#include <string>

#include "base/Format.h"
#include "base/Texts.h"
#include "devices/Bindings.h"
#include "devices/Model.h"
#include "graphics/Bevel.h"
#include "graphics/FontRaster.h"
#include "graphics/Pen.h"
#include "graphics/Text.h"
#include "model/Buttons.h"
#include "model/Controls.h"
#include "model/Displays.h"
#include "model/Inputs.h"
#include "model/Project.h"
#include "model/Scenes.h"
#include "model/Shapes.h"
#include "model/StatusInf.h"

namespace {

// The runtime's key numbers whose entry characters are "1" to "6": the
// hexadecimal keypad gives them the letters A to F.
constexpr int32_t kDigitKeys[6] = {0, 1, 2, 3, 4, 7};
constexpr int32_t kKeyMinus = 5, kKeyBack = 6, kKeyPoint = 12, kKeyEnter = 13;
constexpr uint32_t kSubModeLetters = 17;  // the entry's first sub-mode

// Sizes that suit the screen: the small panels get small type and rows.
struct TLayout {
  int32_t W = 0, H = 0;
  int32_t Margin = 2;
  int32_t Title = 11;  // height of the title bar
  int32_t Row = 12;    // height of a setting's row
  int32_t Box = 14;    // height of the keypad's entry box
  int32_t Font = 6, Big = 9;
  bool Small = true;
};

TLayout LayoutFor(const TZmModel& m)
{
  TLayout l;
  l.W = std::max(m.Width(), 64);
  l.H = std::max(m.Height(), 48);
  if (l.H >= 200) {
    l = {l.W, l.H, 6, 24, 26, 34, 12, 18, false};
  } else if (l.H >= 100) {
    l = {l.W, l.H, 4, 16, 18, 24, 9, 12, false};
  }
  return l;
}

std::string Caption(const TZmModel& m, int32_t code)
{
  const TZmModelKey* k = m.FindKeyByCode(code);
  return k && !k->Caption.empty() ? k->Caption : "#" + std::to_string(code);
}

void Text(TZmMultiTexts* texts, const std::string& text, int32_t size, uint32_t align, uint32_t color = 1)
{
  TZmMultiText* t = texts->First();
  t->SetText(text);
  t->Color = color;
  t->Align = align;
  t->Font().Size = size;
}

// A plain frame: black shadow, white light and a white area (the 1-bit
// panels' colours).
void Frame(TZmControl* c, TZmRectValue r, bool bevel = true)
{
  c->Rect = r;
  if (!bevel) c->Bevel->ID = 0x10000;
  c->Bevel->InColor = 1;
  c->Bevel->OutColor = 0;
  c->Bevel->Brush->Color = 0;
  c->Bevel->Brush->StyleIndex = 1;
}

// A one-pixel outline; the control inside it gets no bevel of its own.
void Outline(TZmScene* s, TZmRectValue r, int32_t width = 1)
{
  auto* o = CreateComponent<TZmRect>(s->ComponentGroup);
  o->Rect = r;
  o->Pen->Color = 1;
  o->Pen->Width = width;
  o->Brush->StyleIndex = 0;
}

// A control in an outline.
void Boxed(TZmScene* s, TZmControl* c, TZmRectValue r)
{
  Outline(s, r);
  Frame(c, {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, false);
}

TZmLabel* Label(TZmScene* s, TZmRectValue r, const std::string& text, int32_t size, uint32_t align)
{
  auto* l = CreateComponent<TZmLabel>(s->ComponentGroup);
  Frame(l, r, false);
  l->Bevel->Brush->StyleIndex = 0;
  Text(l->MultiTexts, text, size, align);
  return l;
}

// A black bar across the top with the scene's name in white.
void TitleBar(TZmScene* s, const TLayout& l, const std::string& title)
{
  auto* bar = CreateComponent<TZmRect>(s->ComponentGroup);
  bar->Rect = {0, 0, l.W - 1, l.Title - 1};
  bar->Pen->Color = 1;
  bar->Brush->Color = 1;
  bar->Brush->StyleIndex = 1;
  TZmLabel* name = Label(s, {l.Margin, 0, l.W - 1 - l.Margin, l.Title - 1}, title, l.Font, 3);
  name->MultiTexts->First()->Color = 0;
}

// A look; a filled one is black with white text.
void State(TZmStatusInfs* list, const std::string& text, const char* value, int32_t size, bool filled)
{
  TZmStatusInf* s = list->Add();
  s->Brush->StyleIndex = filled ? 1 : 0;
  s->Brush->Color = 1;
  Text(s->MultiTexts, text, size, 4, filled ? 0 : 1);
  s->NumberCmp = 0;
  s->CmpValue->ReadValue->Expression = value;
}

TZmScene* NewScene(TZmSceneGroup* g, int32_t id, const std::string& name)
{
  TZmScene* s = TZmScene::Create(g);
  s->ID = id;
  s->FDescription = name;
  return s;
}

// A key of the shown scene that sends key codes to the entry: `normal`
// without a sub-mode, `shifted` in the letters sub-mode.
void KeyCode(TZmScene* s, int32_t key, uint32_t normal, uint32_t shifted)
{
  auto* b = CreateComponent<TZmBtnSystem>(s->ComponentGroupEx);
  b->KeyValue = static_cast<uint32_t>(key);
  b->Type = 10;
  b->Key->Normal = normal;
  b->Key->Shift = shifted;
}

void Keypad(TZmSceneGroup* g, const TZmModel& m, const TLayout& l, int32_t id)
{
  const bool password = id == 233, hex = id == 235;
  const std::string title = GetText(password ? 9110 : hex ? 9112 : 9111);
  TZmScene* s = NewScene(g, id, title);
  TitleBar(s, l, title);

  // What has been typed: the runtime keeps it from word 192 on.
  const int32_t top = l.Title + l.Margin;
  auto* typed = CreateComponent<TZmText>(s->ComponentGroup);
  Boxed(s, typed, {l.Margin, top, l.W - 1 - l.Margin, top + l.Box - 1});
  typed->ReadText->ReadAddr = "LW192";
  typed->ReadText->Format = 0;
  typed->ReadText->Lenght = 12;
  Text(typed->MultiTexts, "", l.Big, 5);

  std::vector<std::string> help;
  if (password) help.push_back(GetText(9115));
  else if (hex) help.push_back(SafeFormat(GetText(9113), {Caption(m, kKeyPoint)}));
  else help.push_back(SafeFormat(GetText(9114), {Caption(m, kKeyMinus), Caption(m, kKeyPoint)}));
  // The letters sub-mode key: the one that pages back elsewhere (F1).
  const TZmModelKey* letters = m.FindKeyByFunction(1280);
  const int32_t lettersKey = letters ? letters->Code : 14;
  if (hex) help.push_back(SafeFormat(GetText(9118), {Caption(m, lettersKey)}));
  help.push_back(SafeFormat(GetText(9116), {Caption(m, kKeyBack)}));
  help.push_back(SafeFormat(GetText(9117), {Caption(m, kKeyEnter)}));
  // Three lines fill a small screen: the last two share one.
  if (l.Small && help.size() > 3) {
    help[help.size() - 2] += ", " + help.back();
    help.pop_back();
  }
  // A label per line: the panel draws at most 64 characters of a text.
  const int32_t below = top + l.Box + l.Margin;
  const int32_t lampWidth = hex ? (l.Small ? 28 : 40) : 0;
  const int32_t step = (FontPixelSize(l.Font) * 5 + 3) / 4;
  for (size_t i = 0; i < help.size(); ++i) {
    const int32_t y = below + static_cast<int32_t>(i) * step;
    Label(s, {l.Margin, y, l.W - 1 - l.Margin - lampWidth, std::min(y + step - 1, l.H - 1)}, help[i], l.Font, 0);
  }

  if (hex) {
    // The letters sub-mode: F1 switches it, the digit keys 1 to 6 then
    // type A to F, and a lamp shows it.
    KeyCode(s, lettersKey, kSubModeLetters, 0);
    for (int32_t i = 0; i < 6; ++i)
      KeyCode(s, kDigitKeys[i], static_cast<uint32_t>('1' + i), static_cast<uint32_t>('A' + i));
    auto* lamp = CreateComponent<TZmLamp>(s->ComponentGroup);
    Frame(lamp, {l.W - lampWidth - l.Margin, below, l.W - 1 - l.Margin, below + l.Row - 1}, false);
    lamp->ReadValue->ReadValue->Expression = "LW199";
    State(lamp->StatusInfs, GetText(9119), "1", l.Font, true);
  }
}

void Setup(TZmSceneGroup* g, const TZmModel& m, const TLayout& l)
{
  const std::string title = GetText(9101);
  TZmScene* s = NewScene(g, 224, title);
  // The focus frame covers three pixels on each side: a small screen gives
  // its four rows all its height and goes without the title bar.
  const int32_t row = l.Small ? l.H / 4 : l.Row, gap = l.Small ? 0 : l.Margin;
  int32_t y = 0;
  if (!l.Small) {
    TitleBar(s, l, title);
    y = l.Title + l.Margin;
  }
  const int32_t split = l.W / 2, fieldRight = l.W * 3 / 4;
  struct TSetting {
    int Text;
    const char* Address;
    const char* Max;
  };
  for (const TSetting& setting : {TSetting{9102, "LW128", "100"}, {9103, "LW129", "100"}, {9104, "LW130", "65535"}}) {
    Label(s, {l.Margin, y, split - 1, y + row - 1}, GetText(setting.Text), l.Font, 3);
    auto* entry = CreateComponent<TZmEditNum>(s->ComponentGroup);
    Boxed(s, entry, {split, y, fieldRight, y + row - 1});
    entry->WriteValue->DataType = 4;  // INT16U
    entry->WriteValue->ReadValue->Expression = setting.Address;
    entry->WriteValue->WriteValue->Expression = setting.Address;
    entry->WriteValue->MinValue->Expression = "0";
    entry->WriteValue->MaxValue->Expression = setting.Max;
    entry->DisplayNumInf->IntWidth = 5;
    Text(entry->MultiTexts, "", l.Font, 4);
    y += row + gap;
  }
  // Key clicks: bit 0 of the sound option silences them.
  Label(s, {l.Margin, y, split - 1, y + row - 1}, GetText(9105), l.Font, 3);
  auto* clicks = CreateComponent<TZmMutilStatus>(s->ComponentGroup);
  Boxed(s, clicks, {split, y, fieldRight, y + row - 1});
  clicks->WriteValue->DataType = 0;
  clicks->WriteValue->ReadValue->Expression = "LW134.0";
  clicks->WriteValue->WriteValue->Expression = "LW134.0";
  State(clicks->StatusInfs, GetText(9106), "0", l.Font, false);
  State(clicks->StatusInfs, GetText(9107), "1", l.Font, true);

  // The way out: back does not leave a system scene.
  auto* exit = CreateComponent<TZmButtonFun>(s->ComponentGroup);
  Boxed(s, exit, {fieldRight + l.Margin + 1, y, l.W - 1 - l.Margin, y + row - 1});
  exit->Type = 1;
  State(exit->StatusInfs, GetText(9108), "0", l.Font, false);
  State(exit->StatusInfs, GetText(9108), "1", l.Font, true);  // held down
  y += row + l.Margin;
  // The screen keys would page through the system scenes: they stay quiet.
  for (int32_t function : {1280, 1536})
    if (const TZmModelKey* key = m.FindKeyByFunction(function)) {
      auto* quiet = CreateComponent<TZmBtnSystem>(s->ComponentGroupEx);
      quiet->KeyValue = static_cast<uint32_t>(key->Code);
      quiet->Type = 9;
    }
  if (y + l.Font < l.H)
    Label(s, {l.Margin, y, l.W - 1 - l.Margin, l.H - 1}, SafeFormat(GetText(9109), {Caption(m, kKeyBack)}), l.Font, 0);
}

void Message(TZmSceneGroup* g, const TLayout& l, int32_t id, int text)
{
  const std::string name = GetText(text);
  TZmScene* s = NewScene(g, id, name);
  Outline(s, {l.Margin, l.Margin, l.W - 1 - l.Margin, l.H - 1 - l.Margin});
  Outline(s, {l.Margin + 2, l.Margin + 2, l.W - 3 - l.Margin, l.H - 3 - l.Margin});
  Label(s, {2 * l.Margin + 2, 2 * l.Margin + 2, l.W - 3 - 2 * l.Margin, l.H - 3 - 2 * l.Margin}, name, l.Big, 4);
}

// The question a safe control asks before its object acts: enter does it,
// back does not (the runtime's confirmation keys).
void Confirmation(TZmSceneGroup* g, const TZmModel& m, const TLayout& l)
{
  const std::string question = GetText(9410);
  TZmScene* s = NewScene(g, kConfirmationScene, question);
  Outline(s, {l.Margin, l.Margin, l.W - 1 - l.Margin, l.H - 1 - l.Margin});
  Outline(s, {l.Margin + 2, l.Margin + 2, l.W - 3 - l.Margin, l.H - 3 - l.Margin});
  const int32_t inner = 2 * l.Margin + 2, bottom = l.H - 3 - 2 * l.Margin;
  const int32_t answers = (FontPixelSize(l.Font) * 5 + 3) / 4;
  Label(s, {inner, inner, l.W - 1 - inner, bottom - answers}, question, l.Big, 4);
  Label(s, {inner, bottom - answers + 1, l.W - 1 - inner, bottom},
        SafeFormat(GetText(9411), {Caption(m, kKeyEnter), Caption(m, kKeyBack)}), l.Font, 4);
}

}  // namespace

const std::vector<int32_t>& SystemSceneIDs()
{
  static const std::vector<int32_t> ids = {224, 233, 234, 235, kConfirmationScene, 240, 241, 242, 243, 244, 245};
  return ids;
}

TZmSceneGroup* AddSystemScenes(TZmHMI& root, const TZmModel& model)
{
  TZmSceneGroups& groups = *root.SceneGroups;
  if (std::all_of(SystemSceneIDs().begin(), SystemSceneIDs().end(), [&](int32_t id) { return groups.IsSceneIDUsed(id); }))
    return nullptr;
  TZmSceneGroup* g = TZmSceneGroup::Create(root.SceneGroups);
  g->Name = GetText(9100);
  const TLayout l = LayoutFor(model);
  auto wanted = [&](int32_t id) { return !groups.IsSceneIDUsed(id); };
  if (wanted(224)) Setup(g, model, l);
  for (int32_t id : {233, 234, 235})
    if (wanted(id)) Keypad(g, model, l, id);
  if (wanted(kConfirmationScene)) Confirmation(g, model, l);
  const int texts[] = {9120, 9121, 9122, 9123, 9124, 9125};
  for (int32_t i = 0; i < 6; ++i)
    if (wanted(240 + i)) Message(g, l, 240 + i, texts[i]);
  return g;
}
