// Scenes at run time: the scene table, the history, delayed jumps, scene
// switches through word 163, the screen saver, the alarm scan and the
// lamps.
#include "PanelFixture.h"
#include "model/Alarms.h"

namespace {

uint32_t Word16(uint32_t n) { return 0x25000000u | (16 * n); }

class Scenes : public PanelFixture {};

}  // namespace

TEST_F(Scenes, TableIsInIdOrderAndTheLowestComesFirst)
{
  AddScene(7);
  AddScene(200);
  TZmSceneGroup* other = TZmSceneGroup::Create(root->SceneGroups);
  TZmScene* three = TZmScene::Create(other);
  three->ID = 3;
  CompileAndRun(10);
  EXPECT_EQ(rt().SceneNumber, 3);
  EXPECT_EQ(Word(rt(), rtWordScene), 3);
  for (int32_t id : {3, 7, 200}) {
    const uint32_t record = FindScene(rt(), id);
    ASSERT_NE(record, 0u);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(rt(), record)), id);
  }
  EXPECT_EQ(FindScene(rt(), 4), 0u);
  // A scene the image does not have leaves the panel where it was.
  GotoScene(rt(), 4, 0);
  EXPECT_EQ(rt().SceneNumber, 3);
  EXPECT_EQ(rt().HistoryCount, 0);
}

TEST_F(Scenes, HistoryKeepsTheLastEight)
{
  for (int32_t id = 1; id <= 10; ++id) AddScene(id);
  CompileAndRun(10);
  for (int32_t id = 2; id <= 10; ++id) GotoScene(rt(), id, 0);  // nine pushes
  EXPECT_EQ(rt().HistoryCount, 8);
  for (int32_t back = 9; back >= 2; --back) {
    ShowScene(rt(), 0, false);
    EXPECT_EQ(rt().SceneNumber, back);
  }
  EXPECT_EQ(rt().HistoryCount, 0);
  ShowScene(rt(), 0, false);  // scene 1 was dropped: nothing happens
  EXPECT_EQ(rt().SceneNumber, 2);
  // Going to the scene shown does nothing.
  GotoScene(rt(), 2, 0);
  EXPECT_EQ(rt().HistoryCount, 0);
}

TEST_F(Scenes, DelayedJumps)
{
  AddScene(1);
  TZmScene* back = AddScene(2);
  back->DelayJumpScene = 3;  // no target: back to the previous scene
  TZmScene* onward = AddScene(3);
  onward->DelayJumpScene = 1;
  onward->JumpSceneID = 4;
  AddScene(4);
  CompileAndRun(10);
  GotoScene(rt(), 2, 0);
  sim->Run(2990);  // 299 ticks
  EXPECT_EQ(rt().SceneNumber, 2);
  sim->Run(10);
  EXPECT_EQ(rt().SceneNumber, 1);
  EXPECT_EQ(rt().HistoryCount, 0);

  GotoScene(rt(), 3, 0);
  sim->Run(1000);
  EXPECT_EQ(rt().SceneNumber, 4);
  EXPECT_EQ(rt().HistoryCount, 2);  // 1, then 3

  // A return delay brings the panel back however long the scene's own is.
  GotoScene(rt(), 2, 150);
  sim->Run(1490);
  EXPECT_EQ(rt().SceneNumber, 2);
  sim->Run(10);
  EXPECT_EQ(rt().SceneNumber, 4);
}

TEST_F(Scenes, Word163SwitchesTheScene)
{
  AddScene(1);
  AddScene(5);
  CompileAndRun(10);
  RegisterWrite(rt(), 3, Word16(rtWordScene), 5);
  EXPECT_EQ(rt().SceneNumber, 5);
  EXPECT_EQ(rt().HistoryCount, 1);
  RegisterWrite(rt(), 3, Word16(rtWordScene), 9);  // no such scene
  EXPECT_EQ(rt().SceneNumber, 5);
  EXPECT_EQ(Word(rt(), rtWordScene), 5);
  // Not while a value is being entered.
  rt().Input.EditedObject = 1;
  RegisterWrite(rt(), 3, Word16(rtWordScene), 1);
  EXPECT_EQ(rt().SceneNumber, 5);
  EXPECT_EQ(Word(rt(), rtWordScene), 5);
}

TEST_F(Scenes, ScreenSaver)
{
  AddScene(1);
  AddScene(2);
  AddScene(230);
  root->Configuration->BackLightTime = 3;
  root->Configuration->SaveScreenID = 2;
  root->Configuration->SaveScreenBright = 10;
  CompileAndRun(10);
  sim->Run(1000);
  EXPECT_EQ(Word(rt(), rtWordSaverLeft), 2);
  sim->Run(1000);
  EXPECT_TRUE(rt().Status & rtSaverActive);
  EXPECT_EQ(rt().SceneNumber, 2);
  sim->Run(1000);  // the backlight fades one step a tick
  EXPECT_EQ(sim->Host.Backlight, 10);

  // A key ends it: the previous scene, the backlight back, a click.
  const uint32_t beeps = sim->Host.Beeps;
  EXPECT_TRUE(ScreenSaverKey(rt()));
  EXPECT_FALSE(rt().Status & rtSaverActive);
  EXPECT_EQ(rt().SceneNumber, 1);
  EXPECT_EQ(rt().BacklightTarget, 100);
  EXPECT_EQ(sim->Host.Beeps, beeps + 1);
  EXPECT_EQ(sim->Host.BeepHz, 1000);
  EXPECT_FALSE(ScreenSaverKey(rt()));

  // System scenes keep it off.
  GotoScene(rt(), 230, 0);
  sim->Run(10000);
  EXPECT_FALSE(rt().Status & rtSaverActive);
}

TEST_F(Scenes, ScreenSaverDelay0xFFFFNeverActivates)
{
  AddScene(1);
  root->Configuration->BackLightTime = 0xFFFF;
  CompileAndRun(10);
  sim->Run(70000);
  EXPECT_FALSE(rt().Status & rtSaverActive);
  EXPECT_EQ(rt().SaverCountdown, 0xFFFF);
}

TEST_F(Scenes, AlarmsShowTheirSceneAndReturn)
{
  AddScene(1);
  AddScene(2);
  AddScene(6);
  root->Alarms->StartTime = 500;
  root->Alarms->IntervalTime = 1000;
  TZmAlarm* alarm = TZmAlarm::Create(root->Alarms);
  alarm->Condition->ReadValue->Expression = "LW10";
  alarm->ScreenID = 2;
  TZmAlarm* plain = TZmAlarm::Create(root->Alarms);
  plain->Condition->ReadValue->Expression = "LW11";
  plain->ScreenID = 6;
  plain->ExternFlag = 1;
  CompileAndRun(10);
  SetWord(rt(), 10, 1);
  sim->Run(490);  // the start delay runs from power-up
  EXPECT_EQ(rt().SceneNumber, 1);
  sim->Run(10);
  EXPECT_EQ(rt().SceneNumber, 2);
  EXPECT_TRUE(sim->Host.AlarmLamp);
  EXPECT_EQ(sim->Host.BeepHz, 3600);
  SetWord(rt(), 10, 0);
  sim->Run(2000);  // back after two seconds, the lamp off
  EXPECT_EQ(rt().SceneNumber, 1);
  EXPECT_FALSE(sim->Host.AlarmLamp);

  // The second kind switches without history or sound.
  const uint32_t beeps = sim->Host.Beeps;
  SetWord(rt(), 11, 1);
  sim->Run(1000);
  EXPECT_EQ(rt().SceneNumber, 6);
  EXPECT_EQ(rt().HistoryCount, 0);
  EXPECT_EQ(sim->Host.Beeps, beeps);
}

TEST_F(Scenes, PowerLampTellsTheState)
{
  AddScene(1);
  CompileAndRun(10);
  // Running: indicator 1 blinks 0xAA, indicator 2 stays off; a step every 260 ms.
  std::vector<int32_t> seen;
  for (int i = 0; i < 4; ++i) {
    sim->Run(260);
    seen.push_back(sim->Host.PowerLamp);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 0, 2, 0}));
}
