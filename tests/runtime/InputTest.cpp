// The panel's keys driven by key scripts on small compiled projects: focus,
// the scene's key bindings, long presses, the value entry on the keypad
// scenes with its messages, and the screen saver.
#include <map>

#include "KeysFixture.h"
#include "model/Buttons.h"
#include "model/Inputs.h"
#include "model/StatusInf.h"
#include "model/SystemScenes.h"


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
      {"minus first toggles the shown value's sign", ". Enter 1 2 Enter Enter -", 234, -1, {}, "-12.00"},
      {"a digit then replaces it and keeps the sign", ". Enter 1 2 Enter Enter - 3", 234, -1, {}, "-3"},
      {"minus twice gives the shown value back", ". Enter 1 2 Enter Enter - - Enter", 1, 0, {{20, 1200}}},
      {"minus alone is invalid", ". Enter 1 Back - Enter", 242, -1, {{20, 0}}, "-"},
      {"the message returns to the keypad", ". Enter 1 Back - Enter ~1700", 234, -1, {}, "-"},
      {"a key on the message goes back at once", ". Enter 1 Back - Enter 9", 234, -1, {}, "-"},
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

TEST_F(Keys, EnteredValuesThroughOffsetScaleAndDataType)
{
  struct Entry {
    const char* Scale;
    int32_t Offset;
    uint32_t DataType;
    uint32_t Format;  // display kind
    int32_t Decimals;
    const char* Address;
  };
  // One entry per row, in focus order.
  const Entry entries[] = {
      {"0.1", 0, 3, 0, 1, "LW50"},    // 0: tenths become whole units
      {"1e9", 0, 3, 0, 0, "LW51"},    // 1: far beyond 16 bits
      {"2", 100, 3, 0, 0, "LW52"},    // 2: offset and scale
      {"1.0", 0, 4, 0, 0, "LW53"},    // 3: unsigned 16 bits, no limits
      {"1.0", 0, 0, 0, 0, "LW54"},    // 4: a bit
      {"1.0", 0, 6, 2, 1, "LD56"},    // 5: a float in an unsigned 32-bit register
      {"1e38", 0, 6, 2, 0, "LD58"},   // 6: a float too large for 32 bits
      {"1e30", 0, 5, 0, 0, "LD60"},   // 7: signed 32 bits
  };
  TZmScene* s = AddScene(1);
  int32_t top = 0;
  for (const Entry& e : entries) {
    auto* o = Add<TZmEditNum>(s, 10, top, 80, top + 14);
    o->WriteValue->DataType = e.DataType;
    o->WriteValue->ReadValue->Expression = e.Address;
    o->WriteValue->WriteValue->Expression = e.Address;
    o->ValueScaleString = e.Scale;
    o->ValueOffset = e.Offset;
    o->DisplayNumInf->Option = e.Format;
    o->DisplayNumInf->FloatWidth = e.Decimals;
    SetText(o->MultiTexts, "");
    top += 15;
  }
  AddSystemScenes(*root, *model);
  const std::vector<uint8_t> image = Compile();
  struct Case {
    int32_t Entry;
    const char* Typed;
    int32_t Scene;  // 1: written
    uint32_t Word;
    int32_t Value;
  };
  auto floatBits = [](float f) { return static_cast<int32_t>(std::bit_cast<uint32_t>(f)); };
  const Case cases[] = {
      {0, "4 2 . 5", 1, 50, 43},  // 425 x 0.1, halves away from zero
      {0, "- 4 2 . 5", 1, 50, -43},
      {0, "- 2 . 7", 1, 50, -3},  // not -2: rounded, not cut toward zero
      {1, "4 0", 244, 51, 0},     // 4e10 never becomes an integer
      {1, "- 4 0", 243, 51, 0},
      {1, "0", 1, 51, 0},
      {2, "1 0", 1, 52, 120},
      {3, "6 5 5 3 5", 1, 53, -1},  // 65535 as a signed word
      {3, "6 5 5 3 6", 244, 53, 0},
      {3, "- 1", 243, 53, 0},
      {4, "1", 1, 54, 1},
      {4, "2", 244, 54, 0},
      {5, "2 . 5", 1, 56, floatBits(2.5f)},
      {6, "1 0", 244, 58, 0},  // 1e39 is no float
      {6, "- 1 0", 243, 58, 0},
      {7, "5", 244, 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("entry " + std::to_string(c.Entry) + ": " + c.Typed);
    std::string focus;
    for (int32_t i = 0; i <= c.Entry; ++i) focus += ". ";
    Play(image, focus + "Enter " + c.Typed + " Enter");
    EXPECT_EQ(rt().SceneNumber, c.Scene);
    const uint32_t at = 2 * c.Word;
    const int32_t value = entries[c.Entry].Address[1] == 'D'
                              ? static_cast<int32_t>(GetU32(rt().Registers.data() + at))
                              : static_cast<int16_t>(GetU16(rt().Registers.data() + at));
    EXPECT_EQ(value, c.Value);
  }
  // The float entry opens with what it shows: the value entered before.
  Play(image, ". . . . . . Enter 2 . 5 Enter Enter");
  EXPECT_EQ(Typed(), "2.5");
}

TEST_F(Keys, HexadecimalKeypadLettersAndTheEntryWords)
{
  TZmScene* s = AddScene(1);
  auto* o = Entry(s, 10, 10);
  o->WriteValue->MaxValue->Expression = "";
  o->WriteValue->DataType = 4;
  o->DisplayNumInf->Option = 1;
  o->DisplayNumInf->FloatWidth = 0;
  AddSystemScenes(*root, *model);
  const std::vector<uint8_t> image = Compile();
  Play(image, ". Enter F1 1 6");
  EXPECT_EQ(rt().SceneNumber, rtSceneHexadecimal);
  EXPECT_EQ(Typed(), "AF");
  // The keypad scene reads what is typed and the sub-mode from the words.
  EXPECT_EQ(Word(rt(), rtWordEntry), 'A' | 'F' << 8);
  EXPECT_EQ(Word(rt(), rtWordEntry + 1), 0);
  EXPECT_EQ(Word(rt(), rtWordEntryCount), 2);
  EXPECT_EQ(Word(rt(), rtWordEntryMode), 1);
  // Its lamp says the digit keys type letters (and is dark otherwise).
  Repaint();
  EXPECT_GT(SetPixels(196, 48, 235, 65), 50);
  Play(image, ". Enter F1 1 F1");
  Repaint();
  EXPECT_EQ(SetPixels(196, 48, 235, 65), 0);
  EXPECT_EQ(Typed(), "A");
  Play(image, ". Enter F1 1 6 F1 2 Enter");
  EXPECT_EQ(rt().SceneNumber, 1);
  EXPECT_EQ(W(20), 0xAF2);
  EXPECT_EQ(Word(rt(), rtWordEntryCount), 0);
  // Without a hexadecimal keypad the numeric one stands in.
  NewProject(kModel240);
  Entry(AddScene(1), 10, 10)->DisplayNumInf->Option = 1;
  AddSystemScenes(*root, *model);
  root->SceneGroups->FindScene(rtSceneHexadecimal)->ID = 236;
  Play(Compile(), ". Enter");
  EXPECT_EQ(rt().SceneNumber, rtSceneNumeric);
}

TEST_F(Keys, PasswordsStayHiddenAndAWrongOneWithoutItsSceneGoesBack)
{
  TZmScene* s = AddScene(1);
  auto* p = Add<TZmButtonPwdPage>(s, 10, 10, 60, 30);
  p->Page = 2;
  p->Password->ReadValue->Expression = "77";
  AddScene(2);
  AddSystemScenes(*root, *model);
  root->SceneGroups->FindScene(rtSceneWrongPassword)->ID = 250;
  const std::vector<uint8_t> image = Compile();
  Play(image, ". Enter 7 1");
  EXPECT_EQ(rt().SceneNumber, rtScenePassword);
  EXPECT_EQ(Word(rt(), rtWordEntry), '*' | '*' << 8);
  EXPECT_NE(sim->StateJson().find("\"text\": \"**\""), std::string::npos);
  Play(image, ". Enter 7 1 Enter");
  EXPECT_EQ(rt().SceneNumber, 1);
  EXPECT_EQ(rt().Input.EditedObject, 0u);
  // A password that is no number is wrong, not invalid.
  Play(image, ". Enter Enter");
  EXPECT_EQ(rt().SceneNumber, 1);
  Play(image, ". Enter 7 7 Enter ~1700");
  EXPECT_EQ(rt().SceneNumber, 2);
}

TEST_F(Keys, WithoutKeypadScenesTheEntryIsTypedInPlace)
{
  TZmScene* s = AddScene(1);
  NoBevel(Entry(s, 10, 10));
  const std::vector<uint8_t> image = Compile();
  Play(image, ". Enter 4 2");
  EXPECT_EQ(rt().SceneNumber, 1);
  EXPECT_EQ(Typed(), "42");
  Repaint();
  const int32_t typed = SetPixels(11, 11, 69, 29);
  Play(image, ". Enter 4 2 Enter");
  EXPECT_EQ(W(20), 4200);
  EXPECT_EQ(rt().Input.EditedObject, 0u);
  Repaint();
  EXPECT_NE(SetPixels(11, 11, 69, 29), typed);  // "42.00" now, not "42"
  // A refused value leaves the entry open where it is.
  Play(image, ". Enter 9 9 Enter");
  EXPECT_EQ(rt().SceneNumber, 1);
  EXPECT_EQ(W(20), 0);
  EXPECT_NE(rt().Input.EditedObject, 0u);
}

TEST_F(Keys, RepeatsStatesFunctionsAndTheScreenSaver)
{
  TZmScene* s = AddScene(1);
  auto* step = Add<TZmButtonSetValue>(s, 10, 10, 60, 30);
  step->Type = 2;
  step->WriteValue->ReadValue->Expression = "1";
  step->WriteValue->WriteValue->Expression = "LW41";
  auto* states = Add<TZmMutilStatus>(s, 70, 10, 120, 30);
  states->WriteValue->ReadValue->Expression = "LW42";
  states->WriteValue->WriteValue->Expression = "LW42";
  for (const char* v : {"0", "1", "2"}) states->StatusInfs->Add()->CmpValue->ReadValue->Expression = v;
  auto* dark = Add<TZmButtonFun>(s, 130, 10, 180, 30);
  dark->Type = 3;
  Bind(s, 0, 1)->ONWriteValue->WriteValue->Expression = "LW43.0";
  root->Configuration->BackLightTime = 8;  // the saver starts after 7 s
  const std::vector<uint8_t> image = Compile();

  // A step button repeats while enter is held: after a second, every 200 ms.
  Play(image, ". Enter");
  EXPECT_EQ(W(41), 1);
  Play(image, ". Enter*2050");
  EXPECT_EQ(W(41), 1 + 1 + (2050 - 50 - 1000) / 200);
  // A multi-state object steps through its states and around.
  Play(image, ". . Enter Enter Enter Enter");
  EXPECT_EQ(W(42), 1);
  // Backlight off: dark until a key, which does nothing else.
  Play(image, ". . . Enter ~1500");
  EXPECT_EQ(sim->Host.Backlight, 0);
  Play(image, ". . . Enter ~1500 1 ~1500");
  EXPECT_EQ(sim->Host.Backlight, 100);
  EXPECT_EQ(W(43), 0);
  Play(image, ". . . Enter ~1500 1 1");
  EXPECT_EQ(W(43), 1);

  // The screen saver ends on a key that is otherwise ignored.
  Play(image, "~8500");
  EXPECT_TRUE(rt().Status & rtSaverActive);
  EXPECT_EQ(sim->Host.Backlight, 0);  // the configuration's saver brightness
  Play(image, "~8500 1");
  EXPECT_FALSE(rt().Status & rtSaverActive);
  EXPECT_EQ(W(43), 0);
  Play(image, "~8500 1 1");
  EXPECT_EQ(W(43), 1);
}

TEST_F(Keys, TheTemplatesSystemScenesWorkOnEveryModel)
{
  for (const char* name : {"KP192", "KP240", "KP320"}) {
    SCOPED_TRACE(name);
    std::string error;
    ASSERT_TRUE(LoadProject(*root, std::string(KESTRAVA_BUILD_DIR) + "/data/1033/" + name + ".ksv", error)) << error;
    for (int32_t id : SystemSceneIDs()) EXPECT_NE(root->SceneGroups->FindScene(id), nullptr) << id;
    const std::vector<uint8_t> image = Compile();
    // Every system scene draws something of its own.
    Play(image, "~100");
    for (int32_t id : SystemSceneIDs()) {
      GotoScene(rt(), id, 0);
      Repaint();
      EXPECT_GT(SetPixels(0, 0, rt().Display.Width - 1, rt().Display.Height - 1), 100) << id;
    }
    // The setup scene: the brightness entered on the numeric keypad.
    Play(image, "Back*3500 . Enter 5 0");
    EXPECT_EQ(rt().SceneNumber, rtSceneNumeric);
    const int32_t w = rt().Display.Width, h = rt().Display.Height;
    Repaint();
    const int32_t typed = SetPixels(0, 0, w - 1, h - 1);
    Play(image, "Back*3500 . Enter");
    Repaint();
    EXPECT_NE(SetPixels(0, 0, w - 1, h - 1), typed);  // the keypad shows what is typed
    Play(image, "Back*3500 . Enter 5 0 Enter ~1000");
    EXPECT_EQ(rt().SceneNumber, rtSceneSetup);
    EXPECT_EQ(Word(rt(), rtWordBright), 50);
    EXPECT_EQ(sim->Host.Backlight, 50);
    // Key clicks off, then out through the exit button.
    Play(image, "Back*3500 . . . . Enter . Enter");
    EXPECT_EQ(Word(rt(), rtWordSoundOption) & 1, 1);
    EXPECT_EQ(rt().SceneNumber, 1);
    // The screen keys do not page through the system scenes.
    Play(image, "Back*3500 F1 F2");
    EXPECT_EQ(rt().SceneNumber, rtSceneSetup);
  }
}
