// Safe controls on the panel, driven by key scripts: a condition that
// refuses the press with the error beep and writes nothing, a press time
// the key must be held for, and a confirmation scene (the templates'
// "Are you sure?") on which enter acts and back cancels.
#include <map>

#include "KeysFixture.h"
#include "devices/Bindings.h"
#include "model/SystemScenes.h"

namespace {

// Scene 1, in focus order: a constant guarded by LW40 > 3, a momentary bit
// held for half a second, a page button that asks first, a keypad entry
// guarded by LW41.0, a page button whose question scene is missing, and a
// button whose access level (Power) is 0. Key "1" sets LW26.0 while LW40.0
// holds. Scene 2 is the page buttons' target.
class SafeControls : public Keys {
protected:
  void SetUp() override
  {
    Keys::SetUp();
    TZmScene* one = AddScene(1);
    auto* constant = Add<TZmButtonSetValue>(one, 10, 10, 60, 30);
    constant->Type = 1;
    constant->WriteValue->ReadValue->Expression = "7";
    constant->WriteValue->WriteValue->Expression = "LW21";
    constant->SafeControl->Condition->DataType = 3;  // read as a number
    constant->SafeControl->Condition->ReadValue->Expression = "LW40 > 3";
    auto* held = Add<TZmButton>(one, 70, 10, 120, 30);
    held->Type = 3;
    held->WriteValue->WriteValue->Expression = "LW22.0";
    held->SafeControl->PressTime = 5;
    auto* asks = Add<TZmButtonPage>(one, 130, 10, 180, 30);
    asks->Page = 2;
    asks->SafeControl->DialogID = kConfirmationScene;
    auto* entry = Add<TZmButtonSetValue>(one, 10, 40, 60, 60);
    entry->WriteValue->WriteValue->Expression = "LW25";
    entry->SafeControl->Condition->ReadValue->Expression = "LW41.0";
    auto* lost = Add<TZmButtonPage>(one, 70, 40, 120, 60);
    lost->Page = 2;
    lost->SafeControl->DialogID = 99;
    auto* open = Add<TZmButtonSetValue>(one, 130, 40, 180, 60);
    open->Type = 1;
    open->WriteValue->ReadValue->Expression = "3";
    open->WriteValue->WriteValue->Expression = "LW27";
    open->SafeControl->Power = 0;
    TZmBtnSystem* key = Bind(one, 0, 1);
    key->ONWriteValue->WriteValue->Expression = "LW26.0";
    key->SafeControl->Condition->ReadValue->Expression = "LW40.0";
    AddScene(2);
    AddSystemScenes(*root, *model);
    image = Compile();
  }
  // Plays the steps with the given words set first; counts the error beeps.
  void PlayWith(const std::string& steps, const std::map<uint32_t, uint16_t>& words, uint64_t extra = 0)
  {
    errorBeeps = 0;
    Play(image, steps, extra, [&] {
      for (auto [w, v] : words) SetWord(rt(), w, v);
      sim->Host.OnBeep = [this](int32_t hz) { errorBeeps += hz == kRtErrorBeepHz; };
    });
  }
  std::vector<uint8_t> image;
  int32_t errorBeeps = 0;
};

}  // namespace

TEST_F(SafeControls, KeyScripts)
{
  struct Case {
    const char* What;
    const char* Steps;
    std::map<uint32_t, uint16_t> Before;
    int32_t Scene;
    std::map<uint32_t, int32_t> Words;
    int32_t Refused;  // error beeps
    bool Entry = false;
  };
  const Case cases[] = {
      {"refused by its condition", ". Enter", {}, 1, {{21, 0}}, 1},
      {"refused while the number is not above 3", ". Enter", {{40, 3}}, 1, {{21, 0}}, 1},
      {"acts while its condition holds", ". Enter", {{40, 5}}, 1, {{21, 7}}, 0},
      {"a key binding is refused the same way", "1", {}, 1, {{26, 0}}, 1},
      {"and acts while it holds", "1", {{40, 1}}, 1, {{26, 1}}, 0},
      {"too short a press does nothing", ". . Enter*400", {}, 1, {{22, 0}}, 0},
      {"the press time reached, it acts and ends with the release", ". . Enter*700", {}, 1, {{22, 0}}, 0},
      {"the question is asked first", ". . . Enter", {}, kConfirmationScene, {}, 0},
      {"enter on it acts", ". . . Enter Enter", {}, 2, {}, 0},
      {"back on it cancels", ". . . Enter Back", {}, 1, {}, 0},
      {"other keys leave it open", ". . . Enter 5 .", {}, kConfirmationScene, {}, 0},
      {"an entry refused opens no keypad", ". . . . Enter", {}, 1, {}, 1},
      {"an entry allowed opens it", ". . . . Enter", {{41, 1}}, rtSceneNumeric, {}, 0, true},
      {"a question scene that is missing refuses", ". . . . . Enter", {}, 1, {}, 1},
      {"the access level has no effect", ". . . . . . Enter", {}, 1, {{27, 3}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.What) + ": " + c.Steps);
    PlayWith(c.Steps, c.Before);
    EXPECT_EQ(rt().SceneNumber, c.Scene);
    for (const auto& [word, value] : c.Words) EXPECT_EQ(W(word), value) << "word " << word;
    EXPECT_EQ(errorBeeps, c.Refused);
    EXPECT_EQ(rt().Input.EditedObject != 0, c.Entry);
  }
  // After the confirmed jump, back returns to scene 1, not to the question.
  PlayWith(". . . Enter Enter Back", {});
  EXPECT_EQ(rt().SceneNumber, 1);
  EXPECT_EQ(rt().HistoryCount, 0);
}

TEST_F(SafeControls, ThePressTimeCountsFromThePress)
{
  // Held for 0.7 s: nothing during the first half second, then the bit is
  // on while the key stays down, and off with its release.
  PlayWith(". .", {});
  sim->Host.KeyMask = 1u << kRtKeyEnter;
  sim->Run(400);
  EXPECT_EQ(W(22), 0);
  EXPECT_EQ(rt().Input.PressedObject, 0u);
  sim->Run(300);
  EXPECT_EQ(W(22), 1);
  EXPECT_NE(rt().Input.PressedObject, 0u);  // drawn pressed from now on
  sim->Host.KeyMask = 0;
  sim->Run(200);
  EXPECT_EQ(W(22), 0);
}

TEST_F(SafeControls, TheConditionIsAskedAgainWhenTheValueIsWritten)
{
  // The keypad opened while LW41.0 held; it no longer does when Enter
  // takes the value: refused, the keypad stays and nothing is written.
  PlayWith(". . . . Enter 4", {{41, 1}});
  ASSERT_EQ(rt().SceneNumber, rtSceneNumeric);
  SetWord(rt(), 41, 0);
  sim->Host.KeyMask = 1u << kRtKeyEnter;
  sim->Run(200);
  sim->Host.KeyMask = 0;
  sim->Run(200);
  EXPECT_EQ(rt().SceneNumber, rtSceneNumeric);
  EXPECT_EQ(W(25), 0);
  EXPECT_EQ(errorBeeps, 1);
  // Allowed again, the same Enter writes it.
  SetWord(rt(), 41, 1);
  sim->Host.KeyMask = 1u << kRtKeyEnter;
  sim->Run(200);
  sim->Host.KeyMask = 0;
  sim->Run(200);
  EXPECT_EQ(rt().SceneNumber, 1);
  EXPECT_EQ(W(25), 4);
}

TEST_F(SafeControls, TheQuestionGoneTheActionIsForgotten)
{
  // An alarm scene (or any other) replaces the question: a later enter on
  // whatever is shown does not perform the forgotten action.
  PlayWith(". . . Enter", {});
  ASSERT_EQ(rt().SceneNumber, kConfirmationScene);
  GotoScene(rt(), 2, 0);
  GotoScene(rt(), kConfirmationScene, 0);  // shown again, without the question pending
  sim->Host.KeyMask = 1u << kRtKeyEnter;
  sim->Run(200);
  sim->Host.KeyMask = 0;
  sim->Run(200);
  EXPECT_EQ(rt().SceneNumber, kConfirmationScene);
}
