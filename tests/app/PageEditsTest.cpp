// What the project pages create, copy and delete, with the tree following
// and every change one undo step; numbers and addresses they refuse; the
// tree's context menus.
#include <QAction>
#include <QDir>
#include <cctype>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "PagesFixture.h"
#include "app/editor/SceneEditor.h"
#include "app/pages/FrameAlarm.h"
#include "app/pages/FrameAlarms.h"
#include "app/pages/FrameDevice.h"
#include "app/pages/FrameHMI.h"
#include "app/pages/FrameScene.h"
#include "app/pages/FrameSceneGroup.h"
#include "app/pages/FrameStation.h"
#include "app/pages/PageSupport.h"
#include "app/shell/DynamicPanel.h"
#include "devices/Bindings.h"
#include "devices/Protocols.h"
#include "model/Buttons.h"
#include "model/AddressTexts.h"
#include "model/Component.h"
#include "model/Displays.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Each command below is followed by a check that the undo stack grew by exactly one, so a command
// that pushes no entry or two entries fails right where it ran.
TEST_F(Pages, ScenesAndGroupsAreAddedCopiedAndDeletedOneUndoStepEach)
{
  // Taken before any edit; undoing every command at the end must reproduce it exactly.
  const TZmSnapshot start = W->ProjectSnapshot();
  auto* page = Show<TFrameScene>(Scene(2));
  ASSERT_NE(page, nullptr);
  // Baseline count; the expectations below raise it by one for each command.
  size_t steps = W->UndoStack.Count();

  page->actAddScene->trigger();  // after the group's last scene (4): 5
  // Scene looks a scene up by its ID, not its position, so this finds the new scene only if it was
  // numbered 5.
  TZmScene* added = Scene(5);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Owner, Group(0));
  EXPECT_EQ(W->tvProject->currentItem(), NodeOf(added)) << "the new scene is selected";
  EXPECT_EQ(NodeOf(added)->parent(), NodeOf(Group(0)));
  // Index 4 is the fifth child, so the new node sits right after the group's four existing scene
  // nodes.
  EXPECT_EQ(NodeOf(Group(0))->indexOfChild(NodeOf(added)), 4);
  // Adding a scene also opens it in the scene editor of the client area, not only on the bottom
  // page.
  EXPECT_EQ(W->ClientPage->EditedScene(), added);
  EXPECT_EQ(W->UndoStack.Count(), ++steps);

  // Shown again because the add moved the selection and the bottom page to scene 5; the copy must
  // start from scene 2's page.
  page = Show<TFrameScene>(Scene(2));
  page->actCopyScene->trigger();
  // The copy takes the next free number, 6, since 5 was just used. It keeps the source's
  // description and component count.
  TZmScene* copy = Scene(6);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->FDescription, "Pumps");
  EXPECT_EQ(copy->ComponentGroup->Count(), Scene(2)->ComponentGroup->Count());
  // Scene nodes are captioned "ID : description", so the copy's caption carries its own number and
  // the source's text.
  EXPECT_EQ(NodeOf(copy)->text(0), "6 : Pumps");
  EXPECT_EQ(W->UndoStack.Count(), ++steps);

  page = Show<TFrameScene>(copy);
  page->actDeleteScene->trigger();
  EXPECT_EQ(Scene(6), nullptr);
  EXPECT_EQ(NodeOf(copy), nullptr);
  // After a delete the tree still has a current item, so some page stays bound instead of an empty
  // host.
  ASSERT_NE(W->tvProject->currentItem(), nullptr);
  EXPECT_NE(W->BottomPage, nullptr) << "the neighbour's page shows";
  EXPECT_EQ(W->UndoStack.Count(), ++steps);

  auto* group = Show<TFrameSceneGroup>(Group(1));
  ASSERT_NE(group, nullptr);
  group->actAddScreen->trigger();  // Service ends with 10: 11
  ASSERT_NE(Scene(11), nullptr);
  EXPECT_EQ(Scene(11)->Owner, Group(1));
  // Adding into a group expands its node, so the new scene's node is visible.
  EXPECT_TRUE(NodeOf(Group(1))->isExpanded());
  // Shown again because the add moved the selection to the new scene; the group commands need the
  // group's page.
  group = Show<TFrameSceneGroup>(Group(1));
  const size_t groups = Root().SceneGroups->Count();  // the demo's, its system screens among them
  group->actAddSceneGroup->trigger();
  ASSERT_EQ(Root().SceneGroups->Count(), groups + 1);
  // The new group is appended to the list, so its position equals the old count, even though its
  // tree node is not the last one.
  TZmSceneGroup* fresh = Group(groups);
  // A fresh group gets a generated default name rather than an empty one.
  EXPECT_EQ(fresh->Name, "ScreenGroup0");
  QTreeWidgetItem* top = NodeOf(&Root());
  // One position above the Alarms node among the root's children, so scene groups stay together in
  // the tree.
  EXPECT_EQ(top->indexOfChild(NodeOf(fresh)) + 1, top->indexOfChild(NodeOf(Root().Alarms))) << "just before the alarms";
  EXPECT_EQ(W->tvProject->currentItem(), NodeOf(fresh));
  // Two commands ran since the last check: the scene added to Service and the new group.
  steps += 2;
  EXPECT_EQ(W->UndoStack.Count(), steps);
  group = Show<TFrameSceneGroup>(fresh);
  // The delete command is enabled here because more than one group exists; the end of the test
  // checks the opposite case.
  EXPECT_TRUE(group->actDeleteSceneGroup->isEnabled());
  group->actDeleteSceneGroup->trigger();
  EXPECT_EQ(Root().SceneGroups->Count(), groups);
  EXPECT_EQ(W->UndoStack.Count(), ++steps);

  // Undo takes back one command at a time, tree and all; redo repeats it.
  W->Undo();
  // One undo reverses only the group deletion, restoring the group in the model and its node in
  // the tree.
  ASSERT_EQ(Root().SceneGroups->Count(), groups + 1);
  EXPECT_NE(NodeOf(Group(groups)), nullptr);
  W->Redo();
  EXPECT_EQ(Root().SceneGroups->Count(), groups);
  while (W->UndoStack.CanUndo()) W->Undo();
  // Undoing every step, including the adds and copies made before the group work, must give back
  // the very first snapshot.
  EXPECT_EQ(W->ProjectSnapshot(), start);
  EXPECT_FALSE(W->Modified) << "back to what the file holds";
  // Scene 5, made by the first command, is gone again after undoing everything.
  EXPECT_EQ(Scene(5), nullptr);
  // The caption of the source of the copy is unchanged by the whole sequence.
  EXPECT_EQ(NodeOf(Scene(2))->text(0), "2 : Pumps");

  // The last group cannot go.
  while (Root().SceneGroups->Count() > 1) {
    // The group at position 1 is deleted each time, so group 0 survives the loop and is the last
    // one left.
    auto* g = Show<TFrameSceneGroup>(Group(1));
    g->actDeleteSceneGroup->trigger();
  }
  // With a single group left, the page disables its delete command.
  EXPECT_FALSE(Show<TFrameSceneGroup>(Group(0))->actDeleteSceneGroup->isEnabled());
}

// Deleting a scene resets every reference to its number to 0. A later scene that reuses the number
// inherits none of them, and undo restores the original 2s.
TEST_F(Pages, ADeletedSceneLeavesNothingPointingAtItsNumber)
{
  // Scene 2 is the target of a screen button, a jump, an alarm and the sleep screen.
  auto* button = CreateComponent<TZmButtonPage>(Scene(1)->ComponentGroup);
  // A screen button's Page field holds the ID of the scene it opens.
  button->Page = 2;
  Scene(1)->JumpSceneID = 2;
  Alarm(0)->ScreenID = 2;
  Root().Configuration->SaveScreenID = 2;
  // Taken after the four references are set, so undoing everything brings them back to 2, not to
  // the demo's values.
  const TZmSnapshot start = W->ProjectSnapshot();
  Show<TFrameScene>(Scene(2))->actDeleteScene->trigger();
  ASSERT_EQ(Scene(2), nullptr);
  // Reads the four references in a fixed order. If scene 1's last member is not a page button, the
  // first entry is 99, so a lost button cannot pass as a cleared reference.
  auto refs = [&] {
    auto* b = dynamic_cast<TZmButtonPage*>(Scene(1)->ComponentGroup->Members.back());
    return std::vector<uint32_t>{b ? b->Page : 99, Scene(1)->JumpSceneID, Alarm(0)->ScreenID, Root().Configuration->SaveScreenID};
  };
  // 0 is the value for "no target" in all four places.
  EXPECT_EQ(refs(), (std::vector<uint32_t>{0, 0, 0, 0}));
  // A new scene that takes the number later is no one's target.
  auto* page = Show<TFrameScene>(Scene(4));
  // Adds scene 5 after scene 4 so that it can then be renumbered into the freed 2.
  page->actAddScene->trigger();
  page = Show<TFrameScene>(Scene(5));
  // Typing 2 into the new scene's ID field renumbers it; the number is free again after the
  // delete.
  Type(page->cbxID, "2");
  ASSERT_NE(Scene(2), nullptr);
  // Still all 0: a reference cleared by the delete is not rewired to whatever scene later takes
  // its number.
  EXPECT_EQ(refs(), (std::vector<uint32_t>{0, 0, 0, 0}));
  while (W->UndoStack.CanUndo()) W->Undo();
  EXPECT_EQ(W->ProjectSnapshot(), start);
  // Undoing the renumber, the add and the delete restores all four references to 2, so the
  // delete's undo carries them.
  EXPECT_EQ(refs(), (std::vector<uint32_t>{2, 2, 2, 2}));
}

// The alarm list and alarm pages create, copy and delete alarms, and both adding and copying are
// switched off at sixteen alarms.
TEST_F(Pages, AlarmsAreAddedCopiedAndDeletedUpToSixteen)
{
  auto* list = Show<TFrameAlarms>(Root().Alarms);
  ASSERT_NE(list, nullptr);
  list->actAddAlarm->trigger();
  // The demo holds two alarms, so one add gives three.
  ASSERT_EQ(Root().Alarms->Count(), 3u);
  TZmAlarm* added = Alarm(2);
  EXPECT_EQ(W->tvProject->currentItem(), NodeOf(added));
  EXPECT_EQ(NodeOf(added)->text(0), "Alarm 3 (no condition)") << "named by its place, not like the list";
  // The add selected the new alarm, so the bottom host now holds an alarm page bound to it.
  auto* page = dynamic_cast<TFrameAlarm*>(W->BottomPage);
  ASSERT_NE(page, nullptr);
  // The condition is set before copying, so the copy can be recognised by its expression.
  Type(page->edtCondition, "0:HR5");
  page->actCopyAlarm->trigger();
  ASSERT_EQ(Root().Alarms->Count(), 4u);
  EXPECT_EQ(Alarm(3)->Condition->ReadValue->Expression, "0:HR5");
  // An alarm with a condition is captioned by its expression instead of by its position.
  EXPECT_EQ(NodeOf(Alarm(3))->text(0), "0:HR5");
  // Index, not Count, is recorded: undoing back to this index removes the filling and the delete
  // below, and keeps the four alarms made above.
  const size_t steps = W->UndoStack.Index();
  // Sixteen at most: adding and copying stop there; deleting one frees a place.
  while (Root().Alarms->Count() < 16) Show<TFrameAlarms>(Root().Alarms)->actAddAlarm->trigger();
  // At sixteen alarms, the list page disables its add command.
  EXPECT_FALSE(Show<TFrameAlarms>(Root().Alarms)->actAddAlarm->isEnabled());
  page = Show<TFrameAlarm>(Alarm(3));
  EXPECT_FALSE(page->actCopyAlarm->isEnabled());
  // Triggered even though it is disabled; the count must still be sixteen afterwards.
  page->actCopyAlarm->trigger();
  EXPECT_EQ(Root().Alarms->Count(), 16u);
  // Deleting brings the count to fifteen, below the limit, so copying is enabled again, as checked
  // below for alarm 0.
  page->actDeleteAlarm->trigger();
  EXPECT_EQ(Root().Alarms->Count(), 15u);
  EXPECT_EQ(NodeOf(Root().Alarms)->childCount(), 15);
  EXPECT_TRUE(Show<TFrameAlarm>(Alarm(0))->actCopyAlarm->isEnabled());
  while (W->UndoStack.Index() > steps) W->Undo();
  EXPECT_EQ(Root().Alarms->Count(), 4u);
  EXPECT_EQ(NodeOf(Root().Alarms)->childCount(), 4);
}

// A port's page adds one station or eight. Picking another protocol or none removes every station
// and resets the port settings. The add commands switch off near the station limit.
TEST_F(Pages, StationsComeAndGoWithThePortsProtocol)
{
  TZmDevice* port = Port(0);
  auto* page = Show<TFrameDevice>(port);
  ASSERT_NE(page, nullptr);
  const TZmSnapshot start = W->ProjectSnapshot();
  // The demo port has one station, station 0, so one add gives two.
  page->actAddStation->trigger();
  ASSERT_EQ(port->StationCount(), 2u);
  TZmStation* s = port->Station(1);
  // ID 1 is the next number after the existing station's 0.
  EXPECT_EQ(s->ID, 1);
  EXPECT_EQ(s->StationNum, 2u) << "the protocol's preferred number is taken";
  // The new station's controller is the one the port's protocol offers.
  EXPECT_EQ(s->Controller()->Name, "Modbus device");
  EXPECT_EQ(W->tvProject->currentItem(), NodeOf(s));
  EXPECT_EQ(NodeOf(s)->parent(), NodeOf(port));

  page = Show<TFrameDevice>(port);
  // Adds eight stations in one command: 2 + 8 = 10.
  page->actAddStation8->trigger();
  ASSERT_EQ(port->StationCount(), 10u);
  EXPECT_EQ(NodeOf(port)->childCount(), 10);
  // Selection ends on the last of the eight, position 9.
  EXPECT_EQ(W->tvProject->currentItem(), NodeOf(port->Station(9))) << "the last one made";
  EXPECT_TRUE(NodeOf(port)->isExpanded());

  auto* st = Show<TFrameStation>(port->Station(9));
  // The station page deletes the station it is bound to; the port node loses one child.
  st->actDelStation->trigger();
  EXPECT_EQ(port->StationCount(), 9u);
  EXPECT_EQ(NodeOf(port)->childCount(), 9);

  // Another protocol: every station goes, the settings become its defaults.
  page = Show<TFrameDevice>(port);
  // Looks the protocol up by its name in the global controller database; if no protocol has that
  // name, it stays null and the assertion stops the test.
  const TZmProtocol* other = nullptr;
  for (size_t i = 0; i < TZmControllerDB::Global().ProtocolCount(); ++i)
    if (TZmControllerDB::Global().Protocol(i)->Name == "Modbus ASCII") other = TZmControllerDB::Global().Protocol(i);
  ASSERT_NE(other, nullptr);
  // The protocol box's entries carry the protocol UID as their data, so Choose selects by UID.
  Choose(page->cbxUartProtocol, other->UID);
  EXPECT_EQ(port->Protocol(), other);
  EXPECT_EQ(port->StationCount(), 0u);
  EXPECT_EQ(NodeOf(port)->childCount(), 0);
  // SetupByte(1) is the data-bits byte, as the port test in the other file shows; it takes the new
  // protocol's DataBit default.
  EXPECT_EQ(port->SetupByte(1), other->DataBit);
  EXPECT_EQ(NodeOf(port)->text(0), Q(port->DisplayText()));
  // No protocol: the page shrinks to the protocol box.
  Choose(page->cbxUartProtocol, 0);
  // The entry with data 0 stands for no protocol.
  EXPECT_EQ(port->Protocol(), nullptr);
  // 50 is the same design height as the page for the demo's second port, which the other file
  // shows with no protocol.
  EXPECT_EQ(page->DesignHeight, 50);
  EXPECT_TRUE(page->dplBottom->isHidden());
  // The bottom host resizes at once to the page's new height plus its border.
  EXPECT_EQ(W->dplBottom->height(), page->HostHeight() + 8);
  EXPECT_EQ(NodeOf(port)->text(0), "COM1");
  while (W->UndoStack.CanUndo()) W->Undo();
  EXPECT_EQ(W->ProjectSnapshot(), start);
  // Undoing everything brings back the single demo station and its tree node.
  EXPECT_EQ(NodeOf(Port(0))->childCount(), 1);

  // 248 stations: one more fits, eight do not; 256: none.
  port = Port(0);
  // Stations are pushed straight into the port's list, with no command, so no undo step is made.
  // IDs start at 1 because station 0 already exists; the loop stops at 248.
  for (int id = 1; port->StationCount() < 248; ++id) {
    auto* extra = NewObject<TZmStation>();
    extra->Owner = port;
    extra->ID = id;
    port->Stations.push_back(extra);
  }
  page = Show<TFrameDevice>(port);
  // 248 + 1 = 249 stations is accepted, but 248 + 8 = 256 is not, so only the single add stays
  // enabled.
  EXPECT_TRUE(page->actAddStation->isEnabled());
  EXPECT_FALSE(page->actAddStation8->isEnabled());
  // IDs continue from 248 until there are 256 stations.
  for (int id = 248; port->StationCount() < 256; ++id) {
    auto* extra = NewObject<TZmStation>();
    extra->Owner = port;
    extra->ID = id;
    port->Stations.push_back(extra);
  }
  // Shown again so the page recomputes its enabled commands from the new station count.
  page = Show<TFrameDevice>(port);
  EXPECT_FALSE(page->actAddStation->isEnabled());
  EXPECT_FALSE(page->actAddStation8->isEnabled());
}

// Renumbering a station rewrites every address that names it, plus the addresses that name no
// station and so land on station 0. It is one undo step, and undo restores every text.
TEST_F(Pages, ANewStationIDTakesItsAddressesAlongInOneUndoStep)
{
  // An object of the overview reads station 0 without naming it: the
  // controller's own area, which lands on station 0.
  auto* implicit = CreateComponent<TZmNum>(Scene(1)->ComponentGroup);
  // HR5 carries no station prefix and so reads station 0; 0:HR6 names station 0 explicitly.
  implicit->ReadValue->ReadValue->Expression = "HR5 + 0:HR6";
  // Joins every address text in the project into one string, each followed by a newline, so one
  // search covers them all.
  auto texts = [&] {
    std::string all;
    ForEachAddressText(Root(), [&](std::string& t) { all += t + "\n"; });
    return all;
  };
  // Counts the places where the prefix starts and is not preceded by a digit. In "10:HR1\n0:HR2",
  // the match inside "10:" is skipped and the one after the newline counts, giving 1.
  auto count = [](const std::string& all, const std::string& prefix) {
    int32_t n = 0;
    for (size_t at = all.find(prefix); at != std::string::npos; at = all.find(prefix, at + 1))
      if (at == 0 || !std::isdigit(static_cast<unsigned char>(all[at - 1]))) ++n;
    return n;
  };
  const std::string before = texts();
  // Counts only explicit "0:" prefixes, so the 0:HR6 above is included but the bare HR5 is not.
  const int32_t named = count(before, "0:");
  ASSERT_GT(named, 10) << "the demo names its station in every address";
  // No address names station 7 beforehand, so every "7:" found later comes from the renumbering.
  EXPECT_EQ(count(before, "7:"), 0);
  const TZmSnapshot start = W->ProjectSnapshot();
  const size_t steps = W->UndoStack.Index();

  TZmStation* st = Port(0)->Station(0);
  auto* page = Show<TFrameStation>(st);
  Type(page->cbxID, "7");
  EXPECT_EQ(st->ID, 7);
  const std::string after = texts();
  EXPECT_EQ(count(after, "0:"), 0);
  // Each explicit "0:" becomes "7:", and the bare HR5 gains a "7:" prefix as well, hence one more
  // than before.
  EXPECT_EQ(count(after, "7:"), named + 1);
  EXPECT_EQ(implicit->ReadValue->ReadValue->Expression, "7:HR5 + 7:HR6");
  EXPECT_FALSE(page->lblFollowed->isHidden());
  // The label reports the same count, named + 1.
  EXPECT_EQ(page->lblFollowed->text(), QString("%1 address(es) took the new ID").arg(named + 1));
  QDir().mkpath(QStringLiteral(KESTRAVA_BUILD_DIR "/shots"));
  // The picture is saved for a person to look at; whether the save worked is not checked.
  page->grab().save(QStringLiteral(KESTRAVA_BUILD_DIR "/shots/station-renumbered.png"));
  // Changing the ID and rewriting all the addresses together make a single undo step.
  EXPECT_EQ(W->UndoStack.Index(), steps + 1);
  // Still compiles without errors: every address found its station.
  W->Undo();
  EXPECT_EQ(W->ProjectSnapshot(), start);
  EXPECT_EQ(Port(0)->Station(0)->ID, 0);
  // Undo restores every text exactly, including HR5 without a prefix.
  EXPECT_EQ(texts(), before);
}

// Each case types a bad value into a number field. It must give exactly one message, put the
// stored value back into the field, and leave both the project and the undo stack untouched.
TEST_F(Pages, NumbersOutOfRangeOrInUseAreRefusedAndNothingChanges)
{
  // A second station, so that numbers can be in use.
  Show<TFrameDevice>(Port(0))->actAddStation->trigger();
  TZmScene* s = Scene(3);
  TZmStation* st = Port(0)->Station(0);
  TZmDevice* port = Port(0);
  // The box is fetched through a function so that each case shows its page again first; stored
  // reads the model value that must not change.
  struct Case {
    const char* field;
    std::function<QComboBox*()> box;
    QString text;
    const char* message;  // what the user is told
    std::function<int64_t()> stored;
  } cases[] = {
      {"scene ID", [&] { return Show<TFrameScene>(s)->cbxID; }, "abc", "\"abc\" is not a whole number from 1 to 255. The value was not changed.", [&] { return int64_t(s->ID); }},
      {"scene ID", [&] { return Show<TFrameScene>(s)->cbxID; }, "0", "\"0\" is not a whole number from 1 to 255. The value was not changed.", [&] { return int64_t(s->ID); }},
      {"scene ID", [&] { return Show<TFrameScene>(s)->cbxID; }, "256", "\"256\" is not a whole number from 1 to 255. The value was not changed.", [&] { return int64_t(s->ID); }},
      {"scene ID", [&] { return Show<TFrameScene>(s)->cbxID; }, "3 4", "\"3 4\" is not a whole number from 1 to 255. The value was not changed.", [&] { return int64_t(s->ID); }},
      {"scene ID", [&] { return Show<TFrameScene>(s)->cbxID; }, "10", "The number 10 is already in use. The value was not changed.", [&] { return int64_t(s->ID); }},
      {"station ID", [&] { return Show<TFrameStation>(st)->cbxID; }, "x1", "\"x1\" is not a whole number from 0 to 254. The value was not changed.", [&] { return int64_t(st->ID); }},
      {"station ID", [&] { return Show<TFrameStation>(st)->cbxID; }, "255", "\"255\" is not a whole number from 0 to 254. The value was not changed.", [&] { return int64_t(st->ID); }},
      {"station ID", [&] { return Show<TFrameStation>(st)->cbxID; }, "1", "The number 1 is already in use. The value was not changed.", [&] { return int64_t(st->ID); }},
      {"bus number", [&] { return Show<TFrameStation>(st)->cbxStationNum; }, "0", "\"0\" is not a whole number from 1 to 247. The value was not changed.", [&] { return int64_t(st->StationNum); }},
      {"bus number", [&] { return Show<TFrameStation>(st)->cbxStationNum; }, "248", "\"248\" is not a whole number from 1 to 247. The value was not changed.", [&] { return int64_t(st->StationNum); }},
      {"bus number", [&] { return Show<TFrameStation>(st)->cbxStationNum; }, "2", "The number 2 is already in use. The value was not changed.", [&] { return int64_t(st->StationNum); }},
      {"baud rate", [&] { return Show<TFrameDevice>(port)->cbxBaudRate; }, "fast", "\"fast\" is not a whole number from 300 to 921600. The value was not changed.", [&] { return int64_t(port->CommSetup.setup0); }},
      {"baud rate", [&] { return Show<TFrameDevice>(port)->cbxBaudRate; }, "100", "\"100\" is not a whole number from 300 to 921600. The value was not changed.", [&] { return int64_t(port->CommSetup.setup0); }},
      {"baud rate", [&] { return Show<TFrameDevice>(port)->cbxBaudRate; }, "99999999999999", "\"99999999999999\" is not a whole number from 300 to 921600. The value was not changed.", [&] { return int64_t(port->CommSetup.setup0); }},
  };
  // This first call throws away messages shown earlier, so each case below sees only its own.
  Messages();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text.toStdString());
    // Calling box shows the bound page again, so the box reflects the model as it stands now.
    QComboBox* box = c.box();
    const int64_t before = c.stored();
    const TZmSnapshot project = W->ProjectSnapshot();
    const size_t steps = W->UndoStack.Count();
    Type(box, c.text);
    const QStringList shown = Messages();
    ASSERT_EQ(shown.size(), 1) << "one message, however the typing ended";
    // The expected message is the language resource's text 1000, a bar, then the case's message.
    EXPECT_EQ(shown[0], Text(1000) + "|" + c.message);
    EXPECT_EQ(c.stored(), before);
    // QString::number of the stored value, for example "3" for scene 3, must be back in the field
    // after the refusal.
    EXPECT_EQ(box->currentText(), QString::number(before)) << "the field shows the stored value again";
    // Neither the project nor the undo stack may change on a refusal.
    EXPECT_EQ(W->ProjectSnapshot(), project);
    EXPECT_EQ(W->UndoStack.Count(), steps);
    // Leaving the field afterwards asks nothing more.
    emit box->lineEdit()->editingFinished();
    EXPECT_TRUE(Messages().isEmpty());
  }
}

// The condition field stores whatever is typed, even text that will not compile. Failing text is
// marked and gets a tooltip that quotes something; compiling text is unmarked with no tooltip.
TEST_F(Pages, AnAddressFieldKeepsWhatIsTypedAndSaysWhenItWillNotCompile)
{
  auto* page = Show<TFrameAlarm>(Alarm(0));
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(AddressFieldMarked(page->edtCondition)) << "the demo's condition compiles";
  struct Case {
    const char* text;
    bool marked;
  } cases[] = {
      {"0:HR5", false}, {"LW3 + 0:HR5 * 2", false}, {"0:HR5 +", true}, {"9:HR5", true},
      {"0:XX5", true},  {"", false},                {"12", false},
  };
  for (const Case& c : cases) {
    Type(page->edtCondition, c.text);
    // The expression is stored unchanged even when it fails to compile.
    EXPECT_EQ(Alarm(0)->Condition->ReadValue->Expression, c.text) << "kept as typed";
    EXPECT_EQ(AddressFieldMarked(page->edtCondition), c.marked) << c.text;
    if (c.marked) EXPECT_TRUE(page->edtCondition->toolTip().contains("\"")) << c.text;
    else EXPECT_TRUE(page->edtCondition->toolTip().isEmpty()) << c.text;
  }
}

// Keystrokes in one field merge into one undo step. A second field starts a new step. Typing a
// field back to its starting text leaves no step at all.
TEST_F(Pages, TypingInOneFieldIsOneUndoStep)
{
  auto* hmi = Show<TFrameHMI>(&Root());
  const size_t steps = W->UndoStack.Count();
  hmi->edtTitle->selectAll();
  // Six keystrokes, yet the stack grows by only one.
  QTest::keyClicks(hmi->edtTitle, "Line 3");
  EXPECT_EQ(W->UndoStack.Count(), steps + 1);
  EXPECT_EQ(Root().Title, "Line 3");
  // Another field is another step.
  hmi->moDescription->setPlainText("x");
  EXPECT_EQ(W->UndoStack.Count(), steps + 2);
  W->Undo();
  W->Undo();
  EXPECT_EQ(Root().Title, "Pump station");
  EXPECT_EQ(NodeOf(&Root())->text(0), "KP240 : Pump station");
  // Cast again from BottomPage because the undo makes the page read the project anew.
  hmi = dynamic_cast<TFrameHMI*>(W->BottomPage);
  ASSERT_NE(hmi, nullptr);
  EXPECT_EQ(hmi->edtTitle->text(), "Pump station") << "the page shows the project read anew";
  // Undoing both steps returns to the state the file holds, so Modified clears.
  EXPECT_FALSE(W->Modified);
  W->Redo();
  EXPECT_EQ(Root().Title, "Line 3");

  // A scene's description is a step of that scene: the page and the node follow its undo.
  auto* page = Show<TFrameScene>(Scene(2));
  // Index rather than Count, because the undos above left a step that can be redone on the stack.
  const size_t before = W->UndoStack.Index();
  page->edtDescription->selectAll();
  QTest::keyClicks(page->edtDescription, "Motors");
  EXPECT_EQ(W->UndoStack.Index(), before + 1);
  // The step at the top is not a project-level step.
  EXPECT_FALSE(W->UndoStack.UndoIsProject());
  EXPECT_EQ(NodeOf(Scene(2))->text(0), "2 : Motors");
  W->Undo();
  EXPECT_EQ(Scene(2)->FDescription, "Pumps");
  EXPECT_EQ(NodeOf(Scene(2))->text(0), "2 : Pumps");
  // Fetched again after the undo, like the HMI page above.
  page = dynamic_cast<TFrameScene*>(W->BottomPage);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->edtDescription->text(), "Pumps");
  // Typed back to where it started: no step at all.
  page->edtDescription->selectAll();
  QTest::keyClicks(page->edtDescription, "Pumpsx");
  // "Pumpsx" followed by Backspace leaves "Pumps", the text before typing, so the index must not
  // move.
  QTest::keyClick(page->edtDescription, Qt::Key_Backspace);
  EXPECT_EQ(W->UndoStack.Index(), before);
}

TEST_F(Pages, TheTreesContextMenusOfferThePagesCommands)
{
  // Selects the object's node, or the compile node for null, and returns the object names of the
  // commands the tree offers for it.
  auto names = [&](TZmPersistent* o) {
    W->tvProject->setCurrentItem(o ? NodeOf(o) : W->tvProject->CompilerNode());
    QStringList out;
    for (QAction* a : W->NodeCommands(W->tvProject->currentItem())) out << a->objectName();
    return out;
  };
  // The root offers only rename; a port offers only its two station adds and no rename.
  EXPECT_EQ(names(&Root()), QStringList({"actRenameNode"}));
  EXPECT_EQ(names(Port(0)), QStringList({"actAddStation", "actAddStation8"}));
  EXPECT_EQ(names(Port(0)->Station(0)), QStringList({"actRenameNode", "actDelStation"}));
  EXPECT_EQ(names(Group(0)), QStringList({"actRenameNode", "actAddScreen", "actAddSceneGroup", "actDeleteSceneGroup"}));
  EXPECT_EQ(names(Scene(1)), QStringList({"actRenameNode", "actAddScene", "actCopyScene", "actDeleteScene"}));
  EXPECT_EQ(names(Root().Alarms), QStringList({"actAddAlarm"}));
  EXPECT_EQ(names(Alarm(0)), QStringList({"actCopyAlarm", "actDeleteAlarm"}));
  // The configuration node offers no commands at all.
  EXPECT_TRUE(names(Root().Configuration).isEmpty());
  EXPECT_EQ(names(nullptr), QStringList({"actCompiler", "actSimulation", "actDownload"})) << "the compile node";
  // Captions come from the language, and the menu's commands work.
  names(Scene(1));
  QList<QAction*> commands = W->NodeCommands(NodeOf(Scene(1)));
  // The "&" in the caption marks the menu accelerator.
  EXPECT_EQ(commands[0]->text(), "&Rename");
  EXPECT_EQ(commands[1]->text(), "Add Screen");
  // Rename shows the scene's page, focuses its description field and selects its text; scene 1's
  // description is "Overview".
  commands[0]->trigger();
  auto* page = dynamic_cast<TFrameScene*>(W->BottomPage);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->edtDescription->hasFocus() || QApplication::focusWidget() == page->edtDescription);
  EXPECT_EQ(page->edtDescription->selectedText(), "Overview");
  // Add Screen from scene 1 adds scene 5 after its group's last scene, 4, and selects it.
  commands[1]->trigger();
  EXPECT_NE(Scene(5), nullptr);
  EXPECT_EQ(W->tvProject->currentItem(), NodeOf(Scene(5)));
}
