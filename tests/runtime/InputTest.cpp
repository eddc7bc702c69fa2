// The panel's keys driven by key scripts on small compiled projects: focus,
// the scene's key bindings, long presses, the value entry on the keypad
// scenes with its messages, and the screen saver.
#include <map>

#include "PanelFixture.h"
#include "model/Buttons.h"
#include "model/Inputs.h"
#include "model/StatusInf.h"
#include "model/SystemScenes.h"

namespace {

// A compact key script: "Enter 1 2 . 3 Enter" taps each key for 100 ms,
// 200 ms apart; "Back*3500" holds a key 3.5 s; "~1000" waits a second.
// Key names are the captions of the models' keys.
std::string Script(const std::string& steps, uint64_t& end)
{
  std::string out;
  uint64_t t = 200;  // after the start
  std::istringstream in(steps);
  for (std::string step; in >> step;) {
    if (step[0] == '~') {
      t += std::stoull(step.substr(1));
      continue;
    }
    uint64_t hold = 100;
    if (const size_t star = step.find('*'); star != std::string::npos && star > 0) {
      hold = std::stoull(step.substr(star + 1));
      step.resize(star);
    }
    out += std::to_string(t) + ":" + step + "+ " + std::to_string(t + hold) + ":" + step + "- ";
    t += hold + 100;
  }
  end = t + 100;
  return out;
}

class Keys : public PanelFixture {
protected:
  void SetUp() override
  {
    PanelFixture::SetUp();
    model = TZmModels::Global().Find(kModel240);
  }
  // Runs the compiled project with a key script (Script's notation).
  void Play(const std::vector<uint8_t>& image, const std::string& steps, uint64_t extra = 0)
  {
    sim = std::make_unique<TZmSimulator>();
    std::string error;
    ASSERT_TRUE(sim->LoadImage(image, error)) << error;
    uint64_t end = 0;
    std::vector<TZmSimKeyEvent> events;
    ASSERT_TRUE(ParseKeyScript(Script(steps, end), *sim->Model, events, error)) << error;
    sim->SetKeyScript(std::move(events));
    sim->Start();
    sim->Run(end + extra);
  }
  int32_t W(uint32_t n) { return static_cast<int16_t>(Word(rt(), n)); }
  std::string Typed() { return std::string(rt().Input.Entry.View()); }

  // A system key of `scene` bound to key number `key`.
  TZmBtnSystem* Bind(TZmScene* scene, int32_t key, uint32_t type)
  {
    auto* b = CreateComponent<TZmBtnSystem>(scene->ComponentGroupEx);
    b->KeyValue = static_cast<uint32_t>(key);
    b->Type = type;
    return b;
  }
  // A numeric entry on LW20 with two decimals and the limits 0..50.00.
  TZmEditNum* Entry(TZmScene* s, int32_t l, int32_t t)
  {
    auto* e = Add<TZmEditNum>(s, l, t, l + 60, t + 20);
    e->WriteValue->ReadValue->Expression = "LW20";
    e->WriteValue->WriteValue->Expression = "LW20";
    e->WriteValue->MinValue->Expression = "0";
    e->WriteValue->MaxValue->Expression = "5000";
    e->DisplayNumInf->IntWidth = 3;
    e->DisplayNumInf->FloatWidth = 2;
    SetText(e->MultiTexts, "");
    return e;
  }

  const TZmModel* model = nullptr;
};

}  // namespace

// Scene 1: five objects in focus order (entry, set-value, bit, status-set,
// password page), scene 2 and the system scenes of the templates.
class KeyCases : public Keys {
protected:
  void SetUp() override
  {
    Keys::SetUp();
    TZmScene* one = AddScene(1);
    Entry(one, 10, 10);
    auto* constant = Add<TZmButtonSetValue>(one, 100, 10, 160, 30);
    constant->Type = 1;
    constant->WriteValue->ReadValue->Expression = "7";
    constant->WriteValue->WriteValue->Expression = "LW21";
    auto* bit = Add<TZmButton>(one, 10, 40, 70, 60);
    bit->Type = 3;  // momentary
    bit->WriteValue->ReadValue->Expression = "LW22";
    bit->WriteValue->WriteValue->Expression = "LW22";
    auto* status = Add<TZmBtnStatusSet>(one, 100, 40, 160, 60);
    status->PressValue->ReadValue->Expression = "5";
    status->PressValue->WriteValue->Expression = "LW23";
    status->ReleaseValue->ReadValue->Expression = "9";
    status->ReleaseValue->WriteValue->Expression = "LW23";
    auto* password = Add<TZmButtonPwdPage>(one, 10, 70, 70, 90);
    password->Page = 3;
    password->Password->ReadValue->Expression = "1234";
    Bind(one, 0, 8)->JumpPage = 2;  // key "1": scene 2 with history
    AddScene(2);
    AddScene(3);
    AddScene(226);
    AddSystemScenes(*root, *model);
    image = Compile();
  }
  std::vector<uint8_t> image;
};

TEST_F(KeyCases, KeysAsATable)
{
  struct Case {
    const char* What;
    const char* Steps;
    int32_t Scene;
    int32_t Focus;  // -1: hidden
    std::map<uint32_t, int32_t> Words;
    const char* Entry = nullptr;  // the text while an entry is open
  };
  const Case cases[] = {
      {"next shows the focus where it was", ".", 1, 0, {}},
      {"next moves it and wraps", ". . . . . .", 1, 0, {}},
      {"previous wraps backwards", "- -", 1, 4, {}},
      {"back hides the focus first", ". . Back", 1, -1, {}},
      {"back then goes to the previous scene", "1 Back", 1, -1, {}},
      {"a binding's scene change keeps history", "1", 2, -1, {}},
      {"enter without focus only shows it", "Enter", 1, 0, {}},
      {"a constant on enter", ". . Enter", 1, 1, {{21, 7}}},
      {"status set: press value, then release value", ". . . . Enter", 1, 3, {{23, 9}}},
      {"enter opens the keypad with the value", ". Enter", 234, -1, {}, "0.00"},
      {"the first character replaces the text", ". Enter 4", 234, -1, {}, "4"},
      {"12.3 for 2 decimals is 1230", ". Enter 1 2 . 3 Enter", 1, 0, {{20, 1230}}},
      {"1.234 for 2 decimals is 123", ". Enter 1 . 2 3 4 Enter", 1, 0, {{20, 123}}},
      {"minus toggles", ". Enter 5 - -", 234, -1, {}, "5"},
      {"minus alone is invalid", ". Enter - Enter", 242, -1, {{20, 0}}, "-"},
      {"the message returns to the keypad", ". Enter - Enter ~1700", 234, -1, {}, "-"},
      {"a key on the message goes back at once", ". Enter - Enter 9", 234, -1, {}, "-"},
      {"above the maximum", ". Enter 5 0 . 0 1 Enter", 244, -1, {{20, 0}}, "50.01"},
      {"below the minimum", ". Enter - 1 Enter", 243, -1, {{20, 0}}, "-1"},
      {"back deletes, then cancels", ". Enter 7 Back Back", 1, 0, {{20, 0}}},
      {"too many digits for 32 bits", ". Enter 9 9 9 9 9 9 9 9 9 Enter", 242, -1, {{20, 0}}, "999999999"},
      {"a wrong password", ". . . . . Enter 1 2 3 5 Enter", 241, -1, {}, "1235"},
      {"a right password", ". . . . . Enter 1 2 3 4 Enter", 240, -1, {}},
      {"then its scene, back leads to where it was asked", ". . . . . Enter 1 2 3 4 Enter ~1700", 3, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.What) + ": " + c.Steps);
    Play(image, c.Steps);
    EXPECT_EQ(rt().SceneNumber, c.Scene);
    EXPECT_EQ(rt().FocusTimer > 0 ? rt().FocusIndex : -1, c.Focus);
    for (const auto& [word, value] : c.Words) EXPECT_EQ(W(word), value) << "word " << word;
    EXPECT_EQ(rt().Input.EditedObject != 0, c.Entry != nullptr);
    if (c.Entry) {
      EXPECT_EQ(Typed(), c.Entry);
    }
  }
  // After the right password, back leads to scene 1, not to the keypad.
  Play(image, ". . . . . Enter 1 2 3 4 Enter ~1700 Back");
  EXPECT_EQ(rt().SceneNumber, 1);
  EXPECT_EQ(rt().HistoryCount, 0);
}

TEST_F(KeyCases, PressedButtonsAndTheirRelease)
{
  // The momentary bit is 1 while enter holds the button, and it is drawn
  // pressed; both end with the release.
  Play(image, ". . .");
  sim->Host.KeyMask = 1u << kRtKeyEnter;
  sim->Run(300);
  EXPECT_EQ(W(22), 1);
  EXPECT_NE(rt().Input.PressedObject, 0u);
  sim->Host.KeyMask = 0;
  sim->Run(300);
  EXPECT_EQ(W(22), 0);
  EXPECT_EQ(rt().Input.PressedObject, 0u);
  // The status-set button writes its press value while held.
  Play(image, ". . . .");
  sim->Host.KeyMask = 1u << kRtKeyEnter;
  sim->Run(300);
  EXPECT_EQ(W(23), 5);
  sim->Host.KeyMask = 0;
  sim->Run(300);
  EXPECT_EQ(W(23), 9);
}

TEST_F(KeyCases, BackOnASystemSceneAndItsLongPress)
{
  // Scene 226: back does nothing; held for 3 s it asks for link mode.
  Play(image, "~100");
  GotoScene(rt(), 226, 0);
  sim->Host.KeyMask = 1u << kRtKeyBack;
  sim->Run(1000);
  EXPECT_EQ(rt().SceneNumber, 226);
  EXPECT_TRUE(rt().Status & rtRunning);
  sim->Run(2500);
  EXPECT_EQ(rt().SceneNumber, 226);
  EXPECT_FALSE(rt().Status & rtRunning);  // link mode: ready for a download
  EXPECT_TRUE(rt().Status & rtStarting);

  // Elsewhere the long press opens the system setup, with history.
  Play(image, "Back*3500");
  EXPECT_EQ(rt().SceneNumber, rtSceneSetup);
  EXPECT_TRUE(rt().Status & rtRunning);
  EXPECT_EQ(rt().HistoryCount, 1);
  // Back does not leave it, its exit button does.
  Play(image, "Back*3500 Back");
  EXPECT_EQ(rt().SceneNumber, rtSceneSetup);
  Play(image, "Back*3500 . . . . . Enter");
  EXPECT_EQ(rt().SceneNumber, 1);
}

TEST_F(KeyCases, EnterHeldWhileStartingRestarts)
{
  // Enter held at power-up shows the information screen; held on for 3 s
  // it restarts the panel, which then runs.
  sim = std::make_unique<TZmSimulator>();
  std::string error;
  ASSERT_TRUE(sim->LoadImage(image, error)) << error;
  sim->SetKeyScript({{0, kRtKeyEnter, true}, {3600, kRtKeyEnter, false}});
  sim->Start();
  sim->Run(1000);
  EXPECT_FALSE(rt().Status & rtRunning);
  sim->Run(3000);
  EXPECT_TRUE(rt().Status & rtRunning);
  EXPECT_EQ(rt().SceneNumber, 1);
  // The held key did nothing on the running panel.
  EXPECT_EQ(rt().FocusTimer, 0);
}

TEST_F(Keys, EachSystemKeyType)
{
  TZmScene* one = AddScene(1);
  AddScene(2);
  auto bind = [&](int32_t key, uint32_t type, const char* value, const char* address, uint32_t dataType = 4) {
    TZmBtnSystem* b = Bind(one, key, type);
    TZmWriteValue* v = type <= 4 ? b->ONWriteValue : type <= 7 ? b->SetValueWriteValue : b->PressValue;
    v->DataType = dataType;
    v->ReadValue->Expression = value;
    v->WriteValue->Expression = address;
    return b;
  };
  // The keys "1" to "5" are numbers 0..4, "6" to "0" 7..11, F1 and F2 14, 15.
  bind(0, 1, "", "LW31.0", 0);
  bind(1, 2, "", "LW31.0", 0);
  bind(2, 3, "LW33.0", "LW33.0", 0);
  bind(3, 4, "", "LW34.0", 0);
  bind(4, 5, "", "LW35");
  bind(7, 6, "42", "LW36");
  bind(8, 7, "3", "LW37")->SetValueWriteValue->MaxValue->Expression = "7";
  Bind(one, 9, 8)->JumpPage = 2;
  Bind(one, 10, 9)->FunType = 1;
  Bind(one, 11, 10)->Key->Normal = '5';
  TZmBtnSystem* status = bind(14, 11, "6", "LW38");
  status->ReleaseValue->DataType = 4;
  status->ReleaseValue->ReadValue->Expression = "2";
  status->ReleaseValue->WriteValue->Expression = "LW38";
  Bind(one, 15, 12)->JumpPage = 2;
  Bind(one, 0, 13)->Page = 2;  // behind the first binding of the same key: never acts
  AddSystemScenes(*root, *model);
  const std::vector<uint8_t> image = Compile();

  struct Case {
    const char* What;
    const char* Steps;
    int32_t Scene;
    int32_t History;
    std::map<uint32_t, int32_t> Words;
    bool Entry = false;
  };
  const Case cases[] = {
      {"1 set", "1", 1, 0, {{31, 1}}},
      {"2 reset", "1 2", 1, 0, {{31, 0}}},
      {"3 toggle twice", "3 3", 1, 0, {{33, 0}}},
      {"3 toggle once", "3", 1, 0, {{33, 1}}},
      {"4 momentary, released", "4", 1, 0, {{34, 0}}},
      {"5 opens the keypad", "5", 234, 1, {}, true},
      {"5 enters a value", "5 2 5 Enter", 1, 0, {{35, 25}}},
      {"6 writes a constant", "6", 1, 0, {{36, 42}}},
      {"7 adds a step up to the maximum", "7 7 7", 1, 0, {{37, 7}}},
      {"8 goes to a scene with history", "8", 2, 1, {}},
      {"9 does nothing", "9", 1, 0, {}},
      {"10 sends nothing without an entry", "0", 1, 0, {}},
      {"11 press and release values", "F1", 1, 0, {{38, 2}}},
      {"12 goes to a scene without history", "F2", 2, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.What) + ": " + c.Steps);
    Play(image, c.Steps);
    EXPECT_EQ(rt().SceneNumber, c.Scene);
    EXPECT_EQ(rt().HistoryCount, c.History);
    for (const auto& [word, value] : c.Words) EXPECT_EQ(W(word), value) << "word " << word;
    EXPECT_EQ(rt().Input.EditedObject != 0, c.Entry);
  }

  // While held: the momentary bit is 1, the press value written.
  Play(image, "~100");
  sim->Host.KeyMask = 1u << 3;
  sim->Run(200);
  EXPECT_EQ(W(34), 1);
  sim->Host.KeyMask = 0;
  sim->Run(200);
  EXPECT_EQ(W(34), 0);
  sim->Host.KeyMask = 1u << 14;
  sim->Run(200);
  EXPECT_EQ(W(38), 6);
  // A second key pressed meanwhile does nothing, not even once the first
  // is let go: every key must be up first.
  sim->Host.KeyMask |= 1u << 0;
  sim->Run(200);
  sim->Host.KeyMask = 1u << 0;
  sim->Run(200);
  EXPECT_EQ(W(38), 2);
  EXPECT_EQ(W(31), 0);
  sim->Host.KeyMask = 0;
  sim->Run(200);
  sim->Host.KeyMask = 1u << 0;
  sim->Run(200);
  EXPECT_EQ(W(31), 1);
}
