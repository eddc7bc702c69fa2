// The bundled demo: it compiles without a message, every object lies on
// its screen with its text inside it, and every screen, with every object
// in each look it can take (the values of its states, a button held
// down), is drawn by the panel as the editor draws it. The editor's
// placeholders for live values (numbers, texts, entries, bars) are left
// out of the comparison.
#include <charconv>
#include <functional>
#include <string>
#include <vector>

#include "PaintFixture.h"
#include "devices/Bindings.h"
#include "graphics/Bevel.h"
#include "graphics/Text.h"
#include "model/Buttons.h"
#include "model/Controls.h"
#include "model/Displays.h"
#include "model/Inputs.h"
#include "model/Startup.h"

namespace {

class Demo : public PaintFixture {
protected:
  void SetUp() override
  {
    PaintFixture::SetUp();
    root.reset(NewObject<TZmHMI>());
    std::string error;
    ASSERT_TRUE(LoadProject(*root, ProgramStart().DataRoot + "/demo/demo.ksv", error)) << error;
  }
  // The states and the value that picks among them, of objects whose look
  // follows a register; a button's follows being held down.
  struct Looks {
    TZmComponent* Object = nullptr;
    TZmStatusInfs* States = nullptr;
    TZmReadValue* Value = nullptr;  // none: a push button
    uint32_t Record = 0;
  };
  static int32_t Constant(const std::string& text)
  {
    int32_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
  }
  // The look the panel picks for a value (its StateIndex), -1 for none.
  static int32_t LookFor(const TZmStatusInfs& states, int32_t value)
  {
    for (size_t i = 0; i < states.Count(); ++i) {
      const TZmStatusInf* s = states.Item(i);
      const int32_t v = Constant(s->CmpValue->ReadValue->Expression);
      const bool match = s->NumberCmp == 0 ? value == v : s->NumberCmp == 1 ? value != v : false;
      if (match) return static_cast<int32_t>(i);
    }
    return -1;
  }
  // The register an address names; "word.n" is bit n of a word.
  uint32_t ValueReference(const std::string& address, int32_t dataType)
  {
    const size_t dot = address.rfind('.');
    if (dot != std::string::npos && dataType == 0)
      return Reference(address.substr(0, dot), 4) + static_cast<uint32_t>(Constant(address.substr(dot + 1)));
    return Reference(address, dataType);
  }
  static bool Placeholder(TZmComponent* c)
  {
    return dynamic_cast<TZmNum*>(c) || dynamic_cast<TZmText*>(c) || dynamic_cast<TZmEditNum*>(c) || dynamic_cast<TZmBar*>(c);
  }
  // Pixels that differ outside the masked rectangles; `where` gets the first few.
  int32_t DifferencesOutside(const std::vector<uint8_t>& editor, const std::vector<TZmRectValue>& masked,
                             std::string& where)
  {
    int32_t n = 0;
    for (int32_t y = 0; y < 128; ++y)
      for (int32_t x = 0; x < 240; ++x) {
        bool skip = false;
        for (const TZmRectValue& r : masked) skip = skip || (x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom);
        if (skip || GetPixel(rt(), x, y) == EditorPixel(editor, x, y)) continue;
        if (++n <= 8) where += " (" + std::to_string(x) + "," + std::to_string(y) + (GetPixel(rt(), x, y) ? " panel)" : " editor)");
      }
    return n;
  }
};

}  // namespace

TEST_F(Demo, CompilesWithoutAMessage)
{
  Compile();
  for (const TZmMessage& m : compiler.Messages->List) ADD_FAILURE() << m.Text;
}

TEST_F(Demo, EveryObjectFitsItsScreenAndItsText)
{
  const TZmModel* m = root->Model();
  TZmDC dc(1, 1);
  TZmComponent::PrepareContext(dc, m);
  TZmDC scratch(m->Width(), m->Height());
  TZmComponent::PrepareContext(scratch, m);
  int32_t texts = 0;
  for (TZmSceneGroup* g : root->SceneGroups->Groups)
    for (TZmScene* s : g->Scenes)
      for (TZmComponent* c : s->ComponentGroup->Members) {
        SCOPED_TRACE(s->GetDisplayName() + ": " + c->GetDisplayName());
        const TZmRectValue r = c->GetBounds();
        EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right < m->Width() && r.Bottom < m->Height());
        auto* control = dynamic_cast<TZmControl*>(c);
        if (!control) continue;
        TZmClientRect client = control->Bevel->DrawBevel(scratch, nullptr, 0, r.Left, r.Top, r.Right, r.Bottom);
        if (client.Empty()) client = {r.Left, r.Top, r.Right, r.Bottom};
        // What the object shows: its text, the placeholder of its value, each look's text.
        std::vector<std::pair<TZmMultiText*, std::string>> shown;
        if (auto* l = dynamic_cast<TZmLabel*>(c)) shown.emplace_back(l->MultiTexts->First(), "");
        if (auto* n = dynamic_cast<TZmNum*>(c)) shown.emplace_back(n->MultiTexts->First(), n->Placeholder());
        if (auto* e = dynamic_cast<TZmEditNum*>(c)) shown.emplace_back(e->MultiTexts->First(), e->Placeholder());
        TZmStatusInfs* states = nullptr;
        if (auto* l = dynamic_cast<TZmLamp*>(c)) states = l->StatusInfs;
        if (auto* b = dynamic_cast<TZmButtonBase*>(c)) states = b->StatusInfs;
        if (auto* ms = dynamic_cast<TZmMutilStatus*>(c)) states = ms->StatusInfs;
        if (states)
          for (TZmStatusInf* look : states->Items) shown.emplace_back(look->MultiTexts->First(), "");
        for (auto& [text, over] : shown) {
          if (!text) continue;
          const bool wraps = dynamic_cast<TZmLabel*>(c) && !(text->Option & 1);
          const TZmTextSize size = text->Measure(dc, over);
          // A label that wraps may take several lines; the others keep one.
          if (!wraps) {
            EXPECT_LE(size.Width, client.Right - client.Left + 1) << text->FontText->Text << over;
          }
          EXPECT_LE(size.Height, client.Bottom - client.Top + 1) << text->FontText->Text << over;
          ++texts;
        }
      }
  EXPECT_GT(texts, 50);
}

TEST_F(Demo, EveryScreenInEveryLookAsTheEditorDrawsIt)
{
  CompileAndRun(10);
  int32_t compared = 0;
  for (TZmSceneGroup* g : root->SceneGroups->Groups)
    for (TZmScene* s : g->Scenes) {
      SCOPED_TRACE(s->GetDisplayName());
      scene = s;
      const uint32_t sceneRecord = FindScene(rt(), s->ID);
      ASSERT_NE(sceneRecord, 0u);
      const uint32_t group = ReadU32(rt(), sceneRecord + 8);
      std::vector<Looks> looks;
      std::vector<TZmRectValue> masked;
      uint32_t index = 0;
      for (TZmComponent* c : s->ComponentGroup->Members) {
        if (!c->WritesRecord()) continue;
        const uint32_t record = ReadU32(rt(), group + 4 + 4 * index++);
        if (Placeholder(c)) masked.push_back(c->GetBounds());
        if (auto* l = dynamic_cast<TZmLamp*>(c)) looks.push_back({c, l->StatusInfs, l->ReadValue, record});
        else if (auto* b = dynamic_cast<TZmButton*>(c)) looks.push_back({c, b->StatusInfs, b->WriteValue, record});
        else if (auto* m = dynamic_cast<TZmMutilStatus*>(c)) looks.push_back({c, m->StatusInfs, m->WriteValue, record});
        else if (auto* p = dynamic_cast<TZmButtonBase*>(c)) looks.push_back({c, p->StatusInfs, nullptr, record});
      }
      // Views: every look k of the value-driven objects at once (an object
      // with fewer looks keeps its last), then each push button held down.
      size_t most = 1;
      for (const Looks& l : looks)
        if (l.Value && !l.Value->ReadValue->Expression.empty()) most = std::max(most, l.States->Count());
      const size_t views = most + looks.size();
      for (size_t v = 0; v < views; ++v) {
        const bool pressing = v >= most;
        ShowScene(rt(), sceneRecord, false);
        uint32_t pressed = 0;
        for (size_t i = 0; i < looks.size(); ++i) {
          Looks& l = looks[i];
          int32_t value = 0;
          if (l.Value && !l.Value->ReadValue->Expression.empty() && l.States->Count() > 0) {
            const size_t k = pressing ? 0 : std::min(v, l.States->Count() - 1);
            value = Constant(l.States->Item(k)->CmpValue->ReadValue->Expression);
            RegisterWrite(rt(), static_cast<int32_t>(l.Value->DataType),
                          ValueReference(l.Value->ReadValue->Expression, static_cast<int32_t>(l.Value->DataType)), value);
          } else if (!l.Value && pressing && v - most == i) {
            value = 1;
            pressed = l.Record;
          }
          const int32_t look = LookFor(*l.States, value);
          ASSERT_GE(look, 0) << l.Object->GetDisplayName() << " has no look for " << value;
          l.States->CurrentIndex = look;
        }
        if (pressing && !pressed) continue;  // a value-driven object: no pressed look
        rt().Input.PressedObject = pressed;
        Repaint();
        std::string where;
        EXPECT_EQ(DifferencesOutside(EditorFrame(), masked, where), 0) << "view " << v << where;
        ++compared;
      }
    }
  EXPECT_GT(compared, 30);
}
