// Objects that can do nothing on the panel get a warning that leads to
// them: displays without a read address, buttons without a target, a
// function or a key code, jumps to scenes that do not exist, a safe
// control whose question scene is missing. Each case is a small project.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "base/Texts.h"
#include "compiler/Compiler.h"
#include "devices/Bindings.h"
#include "devices/Model.h"
#include "devices/Protocols.h"
#include "image/Messages.h"
#include "model/Alarms.h"
#include "model/Buttons.h"
#include "model/Displays.h"
#include "model/Project.h"
#include "model/Scenes.h"
#include "model/StatusInf.h"

namespace {

// Fixture that puts three things into global registries: a model with ID 601, a text lookup, and a
// freshly built internal controller. TearDown removes all three, so no other test in the binary
// inherits them.
class DeadObjects : public ::testing::Test {
protected:
  void SetUp() override
  {
    auto m = std::make_unique<TZmModel>();
    // Every case sets root->ModelID to 601, matching this model.
    m->ID = 601;
    m->EditRect = {0, 0, 240, 128};
    m->ColorBit = 1;
    m->ColorFormat = 8;
    m->ROMSize = 512;
    // 256 registers agree with the LW0 to LW255 range that text 3911 gives the internal controller
    // below.
    m->REGCnt = 256;
    m->Palette = {0xFFFFFF, 0};
    TZmModels::Global().Add(std::move(m));
    // Each message shows its number first, then what it was given.
    SetTextLookup([](int n) -> std::string {
      switch (n) {
        case 2601: case 2602: return std::to_string(n) + " %s|%s|%s";
        case 2605: case 2606: case 2627: return std::to_string(n) + " %s|%s";
        case 9400: case 9402: case 9403: return std::to_string(n) + " %s|%s";
        case 9401: case 9404: return std::to_string(n) + " %s|%s|%d";
        case 9405: case 9005: return std::to_string(n) + " %s|%d";
        case 3904: return "1";  // the panel's own memory: LW0 to LW255
        case 3911: return "4\"LW\"d0-255";
        default: return "";
      }
    });
    // Clearing first means the internal controller is built on an empty database and not added to
    // one left by an earlier test.
    TZmControllerDB::Global().ClearAll();
    TZmControllerDB::Global().BuildInternalController();
  }
  void TearDown() override
  {
    // The lookup is reset before the registries are cleared. The order of the three steps is the
    // reverse of SetUp.
    SetTextLookup(nullptr);
    TZmControllerDB::Global().ClearAll();
    TZmModels::Global().Clear();
  }
};

// One row's expected result. Kind defaults to Warning, so most rows only give the number, and the
// alarm row is the only one that overrides it.
struct Expected {
  int Number;  // 0: no message
  int32_t Kind = TZmMessage::Warning;
};

}  // namespace

// Each row builds its own project with scenes 1 and 2. Its Build lambda adds one object to scene
// 1, or changes the scene itself. The project is then compiled, and the row checks that there is
// either no message or exactly one message, pointing back to that object.
TEST_F(DeadObjects, WarningsAsATable)
{
  struct Case {
    const char* What;
    std::function<TZmPersistent*(TZmScene*)> Build;  // the object the message must lead to
    Expected Message;
  };
  // Gives the object a fixed nonzero rectangle and returns it with its own type, so the row can go
  // on setting its fields. The scene argument is unused.
  auto add = [](TZmScene*, auto* o) {
    o->Rect = {10, 10, 60, 30};
    return o;
  };
  // Screen objects go into ComponentGroup, and the TZmBtnSystem key bindings go into
  // ComponentGroupEx.
  auto in = [](TZmScene* s) { return s->ComponentGroup; };
  auto keys = [](TZmScene* s) { return s->ComponentGroupEx; };
  const Case cases[] = {
      {"a number without a read address", [&](TZmScene* s) { return add(s, CreateComponent<TZmNum>(in(s))); }, {2601}},
      {"a lamp without one", [&](TZmScene* s) { return add(s, CreateComponent<TZmLamp>(in(s))); }, {2601}},
      {"a bar without one", [&](TZmScene* s) { return add(s, CreateComponent<TZmBar>(in(s))); }, {2601}},
      {"a number that reads", [&](TZmScene* s) {
         auto* n = add(s, CreateComponent<TZmNum>(in(s)));
         // LW3 lies inside LW0 to LW255, so this row expects no message.
         n->ReadValue->ReadValue->Expression = "LW3";
         return n;
       }, {0}},
      {"a bit button that writes nothing", [&](TZmScene* s) {
         auto* b = add(s, CreateComponent<TZmButton>(in(s)));
         // Only the read side of the write binding is filled in, and the row still expects 2601.
         b->WriteValue->ReadValue->Expression = "LW3.0";
         return b;
       }, {2601}},
      {"a page button without a target", [&](TZmScene* s) { return add(s, CreateComponent<TZmButtonPage>(in(s))); }, {9400}},
      {"a page button whose target is gone", [&](TZmScene* s) {
         auto* b = add(s, CreateComponent<TZmButtonPage>(in(s)));
         b->Page = 7;
         return b;
       }, {9401}},
      {"a page button to a scene that exists", [&](TZmScene* s) {
         auto* b = add(s, CreateComponent<TZmButtonPage>(in(s)));
         b->Page = 2;
         return b;
       }, {0}},
      {"a password page without a target", [&](TZmScene* s) { return add(s, CreateComponent<TZmButtonPwdPage>(in(s))); }, {9400}},
      {"a function button without a function", [&](TZmScene* s) { return add(s, CreateComponent<TZmButtonFun>(in(s))); }, {9402}},
      {"a function button with one", [&](TZmScene* s) {
         auto* b = add(s, CreateComponent<TZmButtonFun>(in(s)));
         // With Type 2 the row expects no message, whereas the button left as created gives 9402.
         b->Type = 2;
         return b;
       }, {0}},
      {"a key button without a key code", [&](TZmScene* s) { return add(s, CreateComponent<TZmButtonKey>(in(s))); }, {9403}},
      {"a key binding that jumps nowhere", [&](TZmScene* s) {
         auto* b = CreateComponent<TZmBtnSystem>(keys(s));
         b->Type = 8;
         // JumpPage 9 names no scene, so this gives the same 9401 as a page button.
         b->JumpPage = 9;
         return b;
       }, {9401}},
      {"a key binding that sends no key code", [&](TZmScene* s) {
         auto* b = CreateComponent<TZmBtnSystem>(keys(s));
         b->Type = 10;
         return b;
       }, {9403}},
      {"the scene's own paging keys are no mistake", [&](TZmScene* s) {
         auto* b = CreateComponent<TZmBtnSystem>(keys(s));
         b->Type = 12;
         return b;
       }, {0}},
      {"a safe control whose question scene is missing", [&](TZmScene* s) {
         auto* b = add(s, CreateComponent<TZmButtonFun>(in(s)));
         b->Type = 1;
         // Scene 99 does not exist. The 9404 format also takes a %d.
         b->SafeControl->DialogID = 99;
         return b;
       }, {9404}},
      {"a scene whose automatic jump goes nowhere", [&](TZmScene* s) {
         // The object the message must lead to here is the scene itself. Scene 50 does not exist.
         s->DelayJumpScene = 5;
         s->JumpSceneID = 50;
         return s;
       }, {9405}},
      {"an alarm condition that cannot be compiled", [&](TZmScene* s) {
         TZmAlarm* a = TZmAlarm::Create(s->Project()->Alarms);
         a->Condition->ReadValue->Expression = "7:D100";
         a->ScreenID = 2;
         return a;
       }, {2606, TZmMessage::ObjectError}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // A fresh root for each row keeps objects and messages from leaking into the next row.
    std::unique_ptr<TZmHMI> root(NewObject<TZmHMI>());
    root->ModelID = 601;
    TZmSceneGroup* g = TZmSceneGroup::Create(root->SceneGroups);
    TZmScene* one = TZmScene::Create(g);
    one->ID = 1;
    TZmScene::Create(g)->ID = 2;
    TZmPersistent* object = c.Build(one);
    TZmCompileDriver compiler;
    CompileProject(*root, compiler);
    const auto& list = compiler.Messages->List;
    if (c.Message.Number == 0) {
      // The streamed list.front() is only evaluated when the expectation fails, and at that point
      // the list is nonempty.
      EXPECT_TRUE(list.empty()) << list.front().Text;
      continue;
    }
    // ASSERT ends the row when the count is wrong, so list.front() below always has an element.
    // The streamed text is empty when no message came.
    ASSERT_EQ(list.size(), 1u) << (list.empty() ? std::string() : list.back().Text);
    const TZmMessage& m = list.front();
    // Compares the four-digit number and its trailing space. For example, 9401 becomes "9401 ".
    EXPECT_EQ(m.Text.substr(0, 5), std::to_string(c.Message.Number) + " ");
    EXPECT_EQ(m.Kind, c.Message.Kind);
    // The message's Object must be the very pointer that Build returned.
    EXPECT_EQ(m.Object, object) << "leads to the object";
    // Alarm rows are expected to give the Alarm subject. Every other row, the scene row included,
    // gives ScreenObject.
    EXPECT_EQ(m.Subject, dynamic_cast<TZmAlarm*>(object) ? TZmMessage::Alarm : TZmMessage::ScreenObject);
    // A warning leaves the project runnable; the panel gets no dead target.
    EXPECT_EQ(compiler.Messages->HasErrors(), c.Message.Kind != TZmMessage::Warning);
  }
}
