// The project property pages in their hosts: which page shows for which
// node, and what each control writes into the project.
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <functional>

#include "PagesFixture.h"
#include "model/SystemScenes.h"
#include "app/editor/SceneEditor.h"
#include "app/pages/FrameAlarm.h"
#include "app/pages/FrameAlarms.h"
#include "app/pages/FrameConfiguration.h"
#include "app/pages/FrameDevice.h"
#include "app/pages/FrameHMI.h"
#include "app/pages/FrameScene.h"
#include "app/pages/FrameSceneGroup.h"
#include "app/pages/FrameSceneList.h"
#include "app/pages/FrameStation.h"
#include "app/shell/DynamicPanel.h"
#include "devices/Bindings.h"
#include "devices/Model.h"
#include "devices/Protocols.h"

namespace {

// One row of a page's table: do something with a control, then the stored
// value it must have written.
struct Row {
  // Label printed with a failed expectation.
  const char* What;
  // Drives a control; it may be empty when a row only checks the effect of earlier rows.
  std::function<void()> Act;
  // Reads the model or the widget state; booleans and string comparisons are returned as 0 or 1.
  std::function<int64_t()> Stored;
  int64_t Want;
};

// Rows run in order, so each row sees what the rows before it did. Events are processed between
// acting and reading, so queued updates land before the check.
void RunTable(const std::vector<Row>& rows)
{
  for (const Row& r : rows) {
    r.Act();
    QApplication::processEvents();
    EXPECT_EQ(r.Stored(), r.Want) << r.What;
  }
}

}  // namespace

// Each node shows its page in the bottom host, at the page's design height, captioned like the
// node. The second round must get back the same page object, and the scene editor and scene list
// appear only for their nodes.
TEST_F(Pages, EveryNodeShowsItsPageInItsHostAndPagesAreMadeOnce)
{
  // The height is the page's design height; the client entry names the extra page shown in the
  // client area.
  struct Case {
    TZmPersistent* object;
    const char* page;  // bottom host
    int height;
    const char* client;  // besides the scene editor
  } cases[] = {
      {&Root(), "FrameHMI", 178, nullptr},
      {Port(0), "FrameDevice", 288, nullptr},
      {Port(1), "FrameDevice", 50, nullptr},
      {Port(0)->Station(0), "FrameStation", 270, nullptr},
      {Group(0), "FrameSceneGroup", 118, "FrameSceneList"},
      {Scene(2), "FrameScene", 118, nullptr},
      {Root().Alarms, "FrameAlarms", 56, nullptr},
      {Alarm(0), "FrameAlarm", 89, nullptr},
      {Root().Configuration, "FrameConfiguration", 111, nullptr},
  };
  // Keyed by object name, so both ports share one "FrameDevice" entry and must reuse one page
  // object.
  std::map<QString, TFrameBase*> seen;
  // Two rounds: the second must get back every page made in the first.
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      SCOPED_TRACE(c.page);
      TFrameBase* page = Show(c.object);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->objectName(), c.page);
      EXPECT_EQ(page->Bound, c.object);
      EXPECT_EQ(page->Node, NodeOf(c.object));
      EXPECT_EQ(page->DesignHeight, c.height);
      EXPECT_FALSE(page->isHidden());
      EXPECT_EQ(page->parentWidget(), W->dplBottom);
      // The host is the page's design height plus 8 for its border.
      EXPECT_EQ(W->dplBottom->height(), page->HostHeight() + 8) << "design height and the host's border";
      EXPECT_EQ(page->gbxCaption->title(), NodeOf(c.object)->text(0));
      if (seen.count(c.page) && seen[c.page] != page) ADD_FAILURE() << "made twice";
      seen[c.page] = page;
      // The scene editor is visible only while the scene node is selected.
      const bool scene = c.object == Scene(2);
      EXPECT_EQ(W->ClientPage && !W->ClientPage->isHidden(), scene);
      if (c.client) {
        ASSERT_NE(W->ClientList, nullptr);
        EXPECT_EQ(W->ClientList->objectName(), c.client);
        EXPECT_FALSE(W->ClientList->isHidden());
      } else {
        EXPECT_TRUE(!W->ClientList || W->ClientList->isHidden());
      }
    }
  // The group's scene list opens a scene with a double click.
  Show(Group(0));
  auto* list = dynamic_cast<TFrameSceneList*>(W->ClientList);
  ASSERT_NE(list, nullptr);
  // The list holds one entry per scene in the group; entry 1 is scene 2.
  ASSERT_EQ(list->lvScenes->count(), static_cast<int>(Group(0)->Count()));
  EXPECT_EQ(list->lvScenes->item(1)->text(), "2 : Pumps");
  // A double click on the entry selects that scene's node and opens the scene in the editor.
  emit list->lvScenes->itemDoubleClicked(list->lvScenes->item(1));
  EXPECT_EQ(W->tvProject->currentItem(), NodeOf(Scene(2)));
  EXPECT_EQ(W->ClientPage->EditedScene(), Scene(2));
  // The compile node shows the compile page, and the scene editor goes.
  W->tvProject->setCurrentItem(W->tvProject->CompilerNode());
  ASSERT_NE(W->BottomPage, nullptr);
  EXPECT_EQ(W->BottomPage->objectName(), "FrameCompiler");
  EXPECT_FALSE(W->dplBottom->isHidden());
  EXPECT_TRUE(W->ClientPage->isHidden());
  // The scene editor's selection goes through the same host: the scene's page
  // for the scene, an object's page for one object, none for several.
  Show(Scene(1));
  // Selecting one object in the editor shows that object's page in the same bottom host.
  W->ShowObjectPage(Scene(1)->ComponentGroup->Item(0));
  ASSERT_NE(W->BottomPage, nullptr);
  EXPECT_EQ(W->BottomPage->objectName(), "FrameRectangle");
  // Null, standing for several selected objects or none, hides the host entirely.
  W->ShowObjectPage(nullptr);
  EXPECT_TRUE(W->dplBottom->isHidden());
  // A scene passed as the selection gets the scene's page, bound to the scene's tree node.
  W->ShowObjectPage(Scene(1));
  ASSERT_NE(W->BottomPage, nullptr);
  EXPECT_EQ(W->BottomPage->Node, NodeOf(Scene(1))) << "a scene's page renames its node";
}

TEST_F(Pages, RootAndConfigurationWriteWhatTheirControlsShow)
{
  auto* hmi = Show<TFrameHMI>(&Root());
  ASSERT_NE(hmi, nullptr);
  // The model box is disabled; it shows the model but cannot change it.
  EXPECT_FALSE(hmi->cbxModel->isEnabled());
  EXPECT_EQ(hmi->cbxModel->currentText(), "KP240");
  EXPECT_EQ(hmi->edtTitle->text(), "Pump station");
  // The QLineEdit form of Type presses no Return, so the title is written while typing.
  Type(hmi->edtTitle, "Line 3");
  EXPECT_EQ(Root().Title, "Line 3");
  EXPECT_EQ(NodeOf(&Root())->text(0), "KP240 : Line 3") << "the node follows the title";
  EXPECT_EQ(hmi->gbxCaption->title(), "KP240 : Line 3");
  // setPlainText writes the description at once, with no further event needed.
  hmi->moDescription->setPlainText("First line\nSecond line");
  EXPECT_EQ(Root().Description, "First line\nSecond line");
  EXPECT_TRUE(W->Modified);

  auto* cfg = Show<TFrameConfiguration>(Root().Configuration);
  ASSERT_NE(cfg, nullptr);
  TZmConfiguration* c = Root().Configuration;
  // The sleep scene list uses the "ID : description" form of the scene nodes.
  EXPECT_EQ(cfg->cbxSleepSceneID->currentText(), "1 : Overview");
  // The first entry is the language resource's text 642, not a scene.
  EXPECT_EQ(cfg->cbxSleepSceneID->itemText(0), Text(642));
  // The backlight value 65535 hides the sleep settings and 300 shows them. The decimal sign is
  // stored as its character code: "," gives 44 and "." gives 46. A character beyond ASCII gives
  // 46, not the 44 stored just before it.
  RunTable({
      {"back light never", [&] { Choose(cfg->cbxBacklightTimer, 65535); }, [&] { return int64_t(c->BackLightTime); }, 65535},
      {"sleep settings hidden", [] {}, [&] { return int64_t(cfg->cbxSleepSceneID->isHidden() && cfg->lblSleepScreenBright->isHidden()); }, 1},
      {"back light 5 minutes", [&] { Choose(cfg->cbxBacklightTimer, 300); }, [&] { return int64_t(c->BackLightTime); }, 300},
      {"sleep settings shown", [] {}, [&] { return int64_t(cfg->cbxSleepSceneID->isHidden()); }, 0},
      {"sleep screen", [&] { Choose(cfg->cbxSleepSceneID, 4); }, [&] { return int64_t(c->SaveScreenID); }, 4},
      {"sleep screen none", [&] { Choose(cfg->cbxSleepSceneID, 0); }, [&] { return int64_t(c->SaveScreenID); }, 0},
      {"sleep brightness", [&] { Choose(cfg->cbxSleepScreenBright, 50); }, [&] { return int64_t(c->SaveScreenBright); }, 50},
      {"comma", [&] { Type(cfg->cbxSdecimal, ","); }, [&] { return int64_t(c->Sdecimal); }, 44},
      {"beyond ASCII", [&] { cfg->cbxSdecimal->setEditText(QString(QChar(0xE9))); }, [&] { return int64_t(c->Sdecimal); }, 46},
      {"point", [&] { Type(cfg->cbxSdecimal, "."); }, [&] { return int64_t(c->Sdecimal); }, 46},
  });
  // A value the list lacks (from another program) shows and stays.
  c->BackLightTime = 42;
  // Showing another node first and then the configuration makes the page read the value 42 set
  // directly on the model.
  Show(&Root());
  cfg = Show<TFrameConfiguration>(c);
  EXPECT_EQ(cfg->cbxBacklightTimer->currentText(), "42");
  // Changing another control must not overwrite a backlight value that the list has no entry for.
  Choose(cfg->cbxSleepScreenBright, 10);
  EXPECT_EQ(c->BackLightTime, 42);
}

TEST_F(Pages, AlarmPagesWriteWhatTheirControlsShow)
{
  auto* list = Show<TFrameAlarms>(Root().Alarms);
  ASSERT_NE(list, nullptr);
  TZmAlarms* alarms = Root().Alarms;
  // Choose selects by entry data, so 2000 and 3000 are the stored values themselves.
  RunTable({
      {"start", [&] { Choose(list->cbxStartTime, 2000); }, [&] { return int64_t(alarms->StartTime); }, 2000},
      {"interval", [&] { Choose(list->cbxIntervalTime, 3000); }, [&] { return int64_t(alarms->IntervalTime); }, 3000},
  });
  TZmAlarm* a = Alarm(0);
  auto* page = Show<TFrameAlarm>(a);
  ASSERT_NE(page, nullptr);
  // The short scene list: no none entry, no system scenes.
  EXPECT_EQ(page->cbxAlarmSceneID->findData(0), -1);
  RunTable({
      {"condition", [&] { Type(page->edtCondition, "LW7"); }, [&] { return int64_t(a->Condition->ReadValue->Expression == "LW7"); }, 1},
      {"screen", [&] { Choose(page->cbxAlarmSceneID, 10); }, [&] { return int64_t(a->ScreenID); }, 10},
      {"type", [&] { Choose(page->cbxAlarmType, 1); }, [&] { return int64_t(a->ExternFlag); }, 1},
  });
  EXPECT_EQ(NodeOf(a)->text(0), "LW7") << "the node shows the condition";
  // The empty case of Type presses Delete over the selection, leaving the condition empty.
  Type(page->edtCondition, "");
  EXPECT_EQ(NodeOf(a)->text(0), "Alarm 1 (no condition)") << "or its place without one";
}

// Scene, group and ID controls write to the model, and a renumbered scene carries its references
// along. A scene's node caption follows its ID and description, and a group's node and scene list
// follow its name.
TEST_F(Pages, SceneAndGroupPagesWriteWhatTheirControlsShow)
{
  TZmScene* s = Scene(3);
  auto* page = Show<TFrameScene>(s);
  ASSERT_NE(page, nullptr);
  // Its own ID first, then every free one.
  EXPECT_EQ(page->cbxID->itemText(0), "3");
  EXPECT_EQ(page->cbxID->itemText(1), "5");
  // Scene 3's own ID, plus the numbers 1 to 255 minus the five the formula counts as taken, minus
  // the system scene IDs.
  EXPECT_EQ(page->cbxID->count(), 1 + 255 - 5 - static_cast<int>(SystemSceneIDs().size()));
  EXPECT_TRUE(page->cbxJumpSceneID->isHidden()) << "no automatic jump: no target";
  // The option box is shown only when the model's SceneOption is 1.
  EXPECT_EQ(page->cbxSceneOption->isHidden(), s->Model()->SceneOption != 1);
  // Points the sleep screen at scene 3, so the renumbering row below can check that the reference
  // follows.
  Root().Configuration->SaveScreenID = 3;
  // Picking a delay of 10 reveals the jump target box. Renumbering 3 to 7 moves SaveScreenID to 7,
  // and a typed 42 is accepted as well.
  RunTable({
      {"description", [&] { Type(page->edtDescription, "Setpoints"); }, [&] { return int64_t(s->FDescription == "Setpoints"); }, 1},
      {"delay", [&] { Choose(page->cbxDelayJumpScene, 10); }, [&] { return int64_t(s->DelayJumpScene); }, 10},
      {"jump target shown", [] {}, [&] { return int64_t(page->cbxJumpSceneID->isHidden()); }, 0},
      {"jump target", [&] { Choose(page->cbxJumpSceneID, 10); }, [&] { return int64_t(s->JumpSceneID); }, 10},
      {"jump none", [&] { Choose(page->cbxJumpSceneID, 0); }, [&] { return int64_t(s->JumpSceneID); }, 0},
      {"ID from the list", [&] { ChooseText(page->cbxID, "7"); }, [&] { return int64_t(s->ID); }, 7},
      {"references follow", [] {}, [&] { return int64_t(Root().Configuration->SaveScreenID); }, 7},
      {"ID typed", [&] { Type(page->cbxID, "42"); }, [&] { return int64_t(s->ID); }, 42},
  });
  // The option is tested only where the model shows its box.
  if (!page->cbxSceneOption->isHidden()) {
    Choose(page->cbxSceneOption, 1);
    EXPECT_EQ(s->Option, 1);
  }
  EXPECT_EQ(NodeOf(s)->text(0), "42 : Setpoints");

  auto* group = Show<TFrameSceneGroup>(Group(1));
  ASSERT_NE(group, nullptr);
  Type(group->edtName, "Maintenance");
  EXPECT_EQ(Group(1)->Name, "Maintenance");
  EXPECT_EQ(NodeOf(Group(1))->text(0), "Maintenance");
  // The client area's scene list is captioned with the group name too.
  EXPECT_EQ(W->ClientList->gbxCaption->title(), "Maintenance") << "the scene list's caption too";
  Type(group->edtName, "");
  // An empty name shows "[Untitled]" in the tree.
  EXPECT_EQ(NodeOf(Group(1))->text(0), "[Untitled]");
}

// Port and station pages write their choices to the model and caption the nodes from them. The
// station's rule hint takes a prefix only once the station ID is not 0.
TEST_F(Pages, PortAndStationPagesWriteWhatTheirControlsShow)
{
  TZmDevice* d = Port(0);
  auto* page = Show<TFrameDevice>(d);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->cbxUartProtocol->currentText(), "Modbus RTU");
  // The first protocol entry is the language resource's text 1201, not a protocol.
  EXPECT_EQ(page->cbxUartProtocol->itemText(0), Text(1201));
  ASSERT_GT(page->lvUartController->topLevelItemCount(), 0);
  EXPECT_EQ(page->lvUartController->topLevelItem(0)->text(1), "Modbus device");
  EXPECT_EQ(page->cbxBaudRate->currentText(), "9600");
  // The interface, data bits, stop bits and parity go into SetupByte 0 to 3 by entry data; baud
  // rate, delay, time-out and retries go into CommSetup. A typed baud rate is accepted like a
  // listed one.
  RunTable({
      {"interface", [&] { Choose(page->cbxUart, 1); }, [&] { return int64_t(d->SetupByte(0)); }, 1},
      {"baud rate", [&] { ChooseText(page->cbxBaudRate, "19200"); }, [&] { return int64_t(d->CommSetup.setup0); }, 19200},
      {"baud rate typed", [&] { Type(page->cbxBaudRate, "14400"); }, [&] { return int64_t(d->CommSetup.setup0); }, 14400},
      {"data bits", [&] { Choose(page->cbxDataBit, 2); }, [&] { return int64_t(d->SetupByte(1)); }, 2},
      {"stop bits", [&] { Choose(page->cbxStopBit, 1); }, [&] { return int64_t(d->SetupByte(2)); }, 1},
      {"parity", [&] { Choose(page->cbxParity, 1); }, [&] { return int64_t(d->SetupByte(3)); }, 1},
      {"delay", [&] { Choose(page->cbxDelay, 50); }, [&] { return int64_t(d->CommSetup.delay); }, 50},
      {"time-out", [&] { Choose(page->cbxTimeout, 2000); }, [&] { return int64_t(d->CommSetup.timeout); }, 2000},
      {"retries", [&] { Choose(page->cbxRetryCnt, 5); }, [&] { return int64_t(d->CommSetup.reTryCnt); }, 5},
  });
  // The caption sums up the choices above: the typed 14400 baud, then parity, data bits and stop
  // bits.
  EXPECT_EQ(NodeOf(d)->text(0), "COM1 : Modbus RTU [14400,O,7,2]") << "the node shows the settings";

  TZmStation* s = d->Station(0);
  auto* st = Show<TFrameStation>(s);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->cbxController->currentText(), "Modbus device");
  // The Modbus device offers six address rules; row 3 is the HR rule with its range.
  ASSERT_EQ(st->lvVariable->topLevelItemCount(), 6);
  EXPECT_EQ(st->lvVariable->topLevelItem(3)->text(1), "HRnnnnn");
  EXPECT_EQ(st->lvVariable->topLevelItem(3)->text(2), "1 - 65536");
  EXPECT_TRUE(st->lblVariableHint->isHidden()) << "no rule selected: no example";
  st->lvVariable->setCurrentItem(st->lvVariable->topLevelItem(3));
  EXPECT_FALSE(st->lblVariableHint->isHidden());
  // With station ID 0, the example addresses have no prefix; after the ID changes to 3, they read
  // "3:HR1" and so on.
  EXPECT_EQ(st->lblVariableHint->text(), "HR1 , HR2 , HR3 ... ") << "station 0 takes no prefix";
  EXPECT_EQ(st->cbxID->itemText(0), "0");
  // Sixteen IDs are offered, starting at 0.
  EXPECT_EQ(st->cbxID->count(), 16);
  RunTable({
      {"ID", [&] { ChooseText(st->cbxID, "3"); }, [&] { return int64_t(s->ID); }, 3},
      {"hint with the station", [] {}, [&] { return int64_t(st->lblVariableHint->text() == "3:HR1 , 3:HR2 , 3:HR3 ... "); }, 1},
      {"bus number", [&] { ChooseText(st->cbxStationNum, "17"); }, [&] { return int64_t(s->StationNum); }, 17},
      {"bus number typed", [&] { Type(st->cbxStationNum, "200"); }, [&] { return int64_t(s->StationNum); }, 200},
      {"description", [&] { Type(st->edtDescription, "Boiler"); }, [&] { return int64_t(s->Description == "Boiler"); }, 1},
  });
  // The station caption combines the ID, the description and the bus number in brackets.
  EXPECT_EQ(NodeOf(s)->text(0), "3 : Boiler [200]");
}

TEST_F(Pages, EveryPageAsAPicture)
{
  // One picture of every page, bound to the demo, for a person to look at.
  const QString folder = QStringLiteral(KESTRAVA_BUILD_DIR "/pages");
  ASSERT_TRUE(QDir().mkpath(folder));
  Port(0)->Station(0)->Description.clear();
  struct Shot {
    TZmPersistent* object;
    const char* name;
  } shots[] = {
      {&Root(), "FrameHMI"},         {Root().Configuration, "FrameConfiguration"}, {Root().Alarms, "FrameAlarms"},
      {Alarm(0), "FrameAlarm"},      {Scene(1), "FrameScene"},                      {Group(0), "FrameSceneGroup"},
      {Port(0), "FrameDevice"},      {Port(1), "FrameDevice-none"},                 {Port(0)->Station(0), "FrameStation"},
  };
  for (const Shot& s : shots) {
    TFrameBase* page = Show(s.object);
    ASSERT_NE(page, nullptr) << s.name;
    // Selects the HR rule so that the station picture includes the example hint.
    if (auto* st = dynamic_cast<TFrameStation*>(page)) st->lvVariable->setCurrentItem(st->lvVariable->topLevelItem(3));
    QApplication::processEvents();
    // The result of save is checked, unlike the picture in the other file.
    EXPECT_TRUE(page->grab().save(folder + "/" + s.name + ".png")) << s.name;
  }
  Show(Group(0));
  ASSERT_NE(W->ClientList, nullptr);
  EXPECT_TRUE(W->ClientList->grab().save(folder + "/FrameSceneList.png"));
  Show(Port(0));
  // The whole window is grabbed with the port selected, with the tree and the host together.
  EXPECT_TRUE(W->grab().save(folder + "/window-port.png"));
}
