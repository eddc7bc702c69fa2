// A station's new ID taken along by the project's addresses: in every kind
// of binding, inside expressions, and for station 0 also the addresses
// that name no station but land on it.
#include <gtest/gtest.h>

#include <memory>

#include "base/Texts.h"
#include "compiler/Renumber.h"
#include "devices/Bindings.h"
#include "devices/Devices.h"
#include "devices/Protocols.h"
#include "devices/RegRule.h"
#include "model/Alarms.h"
#include "model/Buttons.h"
#include "model/Displays.h"
#include "model/Inputs.h"
#include "model/Project.h"
#include "model/Scenes.h"
#include "model/StatusInf.h"

namespace {

// Stations 0 and 2 on a controller with D (words) and X (bits); the
// internal station has LW.
class Renumbering : public ::testing::Test {
protected:
  // Builds the internal controller with LW. It then builds controller 20 with D and X rules and
  // links it to protocol UID 10. Finally it creates one device with stations 0 and 2 on that
  // controller, and one scene with ID 1.
  void SetUp() override
  {
    db.ClearAll();
    SetTextLookup([](int n) -> std::string {
      switch (n) {
        case 3904: return "1";
        case 3911: return "4\"LW\"d0-255";
        default: return "";
      }
    });
    db.BuildInternalController();
    auto p = std::make_unique<TZmProtocol>();
    p->UID = 10;
    bool created;
    // The created flag is required by the call but is not checked here.
    TZmController* c = db.ControllerFor(20, created);
    for (const char* rule : {"4\"D\"d0-9999", "0\"X\"d0-999"}) TZmRegRule::Create(&c->RegRules, rule);
    p->ControllerRefs.push_back(c);
    // After the move, p is empty, and the database holds the protocol with its reference to
    // controller c.
    db.Protocols.push_back(std::move(p));
    root.reset(NewObject<TZmHMI>());
    TZmDevice* d = TZmDevice::Create(root->Devices);
    d->Type = 15;
    d->ProtocolRefUID = 10;
    for (int32_t id : {0, 2}) {
      TZmStation* st = TZmStation::Create(d);
      // Both stations share controller c, so D and X addresses are valid on either one. Their IDs
      // are the From values used in the tables.
      st->SetController(c);
      st->ID = id;
    }
    scene = TZmScene::Create(TZmSceneGroup::Create(root->SceneGroups));
    scene->ID = 1;
  }
  void TearDown() override
  {
    SetTextLookup(nullptr);
    // root is released before the database is cleared, so the stations are gone while the
    // controller they were given still exists.
    root.reset();
    db.ClearAll();
  }
  // This reference binds to the global database when the fixture is constructed, before SetUp
  // runs.
  TZmControllerDB& db = TZmControllerDB::Global();
  std::unique_ptr<TZmHMI> root;
  TZmScene* scene = nullptr;
};

}  // namespace

// Each row adds one number with the expression Before and renumbers From to To across the whole
// project. It then checks the returned Count, which is the number of addresses rewritten. In the
// third row, two 2: addresses change and 12:D3 is left alone, so Count is 2.
TEST_F(Renumbering, ExpressionsAsATable)
{
  struct Case {
    const char* Before;
    int32_t From, To;
    const char* After;
    int32_t Count;
  };
  const Case cases[] = {
      {"2:D100", 2, 5, "5:D100", 1},
      {"02:D100", 2, 5, "5:D100", 1},
      {"2:D100 + 2:D101 * 12:D3", 2, 7, "7:D100 + 7:D101 * 12:D3", 2},
      {"(INT32S)2:D100 > 0 && 2:X3", 2, 3, "(INT32S)3:D100 > 0 && 3:X3", 2},
      {"2:D100.4", 2, 3, "3:D100.4", 1},
      {"\"2:D100\" + 1", 2, 5, "\"5:D100\" + 1", 1},  // a quoted name
      {"12:D100", 2, 5, "12:D100", 0},
      {"D100", 2, 5, "D100", 0},
      {"D100 + 0:D1", 0, 4, "4:D100 + 4:D1", 2},  // station 0 is where D100 lands
      {"LW3 + 1", 0, 4, "LW3 + 1", 0},           // the panel's own memory is no station's
      {"1234", 0, 4, "1234", 0},
      {"2:%weird", 2, 3, "3:%weird", 1},  // not an expression: the whole text is one address
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Before);
    auto* n = CreateComponent<TZmNum>(scene->ComponentGroup);
    n->ReadValue->ReadValue->Expression = c.Before;
    // In the row "D100 + 0:D1", D100 names no station but lands on station 0, so both addresses
    // move to 4 and Count is 2.
    EXPECT_EQ(RenumberStationAddresses(*root, c.From, c.To), c.Count);
    EXPECT_EQ(n->ReadValue->ReadValue->Expression, c.After);
    // Deleting the number keeps the next row's project down to its own expression. Otherwise the
    // leftover D100 from the 2→5 row would also be rewritten by the 0→4 row that follows, and
    // Count would become 3.
    delete n;
  }
}

// Puts one station-2 address into each kind of binding the project has. There are 13 in all: the
// lamp 2, its status 1, the text 1, the entry 4, the jog 2, the key 1, the number nested in a
// group 1 and the alarm 1.
TEST_F(Renumbering, EveryKindOfBindingFollows)
{
  auto* lamp = CreateComponent<TZmLamp>(scene->ComponentGroup);
  lamp->ReadValue->ReadValue->Expression = "2:X1";
  lamp->DisplayFlag->ReadValue->Expression = "2:X2";
  TZmStatusInf* look = lamp->StatusInfs->Add();
  look->CmpValue->ReadValue->Expression = "2:D9";
  auto* text = CreateComponent<TZmText>(scene->ComponentGroup);
  // ReadAddr is an address field, not an expression, and it is counted too.
  text->ReadText->ReadAddr = "2:D20";
  auto* entry = CreateComponent<TZmEditNum>(scene->ComponentGroup);
  entry->WriteValue->ReadValue->Expression = "2:D30";
  entry->WriteValue->WriteValue->Expression = "2:D30";
  entry->WriteValue->MaxValue->Expression = "2:D31";
  entry->SafeControl->Condition->ReadValue->Expression = "2:X5";
  auto* jog = CreateComponent<TZmBtnStatusSet>(scene->ComponentGroup);
  jog->PressValue->WriteValue->Expression = "2:D40";
  jog->ReleaseValue->WriteValue->Expression = "2:D40";
  auto* key = CreateComponent<TZmBtnSystem>(scene->ComponentGroupEx);
  key->Type = 1;
  key->ONWriteValue->WriteValue->Expression = "2:X7";
  auto* grouped = CreateComponent<TZmComponentGroup>(scene->ComponentGroup);
  // This number sits inside a component group, one level below the scene's own group.
  auto* inner = CreateComponent<TZmNum>(grouped);
  inner->ReadValue->ReadValue->Expression = "2:D50";
  // The alarm belongs to the project and not to the scene.
  TZmAlarm* alarm = TZmAlarm::Create(root->Alarms);
  alarm->Condition->ReadValue->Expression = "2:X9";

  // The count of 13 equals the number of pointers in the loop below.
  EXPECT_EQ(RenumberStationAddresses(*root, 2, 6), 13);
  for (const std::string* s :
       {&lamp->ReadValue->ReadValue->Expression, &lamp->DisplayFlag->ReadValue->Expression,
        &look->CmpValue->ReadValue->Expression, &text->ReadText->ReadAddr, &entry->WriteValue->ReadValue->Expression,
        &entry->WriteValue->WriteValue->Expression, &entry->WriteValue->MaxValue->Expression,
        &entry->SafeControl->Condition->ReadValue->Expression, &jog->PressValue->WriteValue->Expression,
        &jog->ReleaseValue->WriteValue->Expression, &key->ONWriteValue->WriteValue->Expression,
        &inner->ReadValue->ReadValue->Expression, &alarm->Condition->ReadValue->Expression})
    EXPECT_EQ(s->substr(0, 2), "6:") << *s;
  // Nothing names station 2 any more.
  EXPECT_EQ(RenumberStationAddresses(*root, 2, 6), 0);
}
