// A new user builds a whole project on the pages alone, saves it, and the
// file opens again and compiles through the command line.
#include <QProcess>

#include "PagesFixture.h"
#include "base/Texts.h"
#include "model/SystemScenes.h"
#include "app/pages/FrameAlarm.h"
#include "app/pages/FrameAlarms.h"
#include "app/pages/FrameConfiguration.h"
#include "app/pages/FrameDevice.h"
#include "app/pages/FrameHMI.h"
#include "app/pages/FrameScene.h"
#include "app/pages/FrameSceneGroup.h"
#include "app/pages/FrameStation.h"
#include "devices/Bindings.h"
#include "devices/Model.h"
#include "devices/Protocols.h"

TEST_F(Pages, ANewUserBuildsAWholeProjectOnThePagesAndSavesIt)
{
  const TZmModel* model = TZmModels::Global().FindByName("KP320");
  ASSERT_NE(model, nullptr);
  W->ChooseModel = [model] { return model; };
  ASSERT_TRUE(W->NewProject());

  Type(Show<TFrameHMI>(&Root())->edtTitle, "Boiler house");
  Choose(Show<TFrameConfiguration>(Root().Configuration)->cbxBacklightTimer, 600);

  // A group of two named scenes, and a second group with one.
  auto* group = Show<TFrameSceneGroup>(Group(0));
  ASSERT_NE(group, nullptr);
  Type(group->edtName, "Main");
  auto* scene = Show<TFrameScene>(Group(0)->Item(0));
  ASSERT_NE(scene, nullptr);
  Type(scene->edtDescription, "Start");
  scene->actAddScene->trigger();
  scene = dynamic_cast<TFrameScene*>(W->BottomPage);
  ASSERT_NE(scene, nullptr);
  Type(scene->edtDescription, "Burner");
  group = Show<TFrameSceneGroup>(Group(0));
  group->actAddSceneGroup->trigger();
  group = dynamic_cast<TFrameSceneGroup*>(W->BottomPage);
  ASSERT_NE(group, nullptr);
  Type(group->edtName, "Service");
  group->actAddScreen->trigger();
  Choose(Show<TFrameConfiguration>(Root().Configuration)->cbxSleepSceneID, 1);

  // The port's protocol and a station with its controller.
  const TZmProtocol* rtu = nullptr;
  for (size_t i = 0; i < TZmControllerDB::Global().ProtocolCount(); ++i)
    if (TZmControllerDB::Global().Protocol(i)->Name == "Modbus RTU") rtu = TZmControllerDB::Global().Protocol(i);
  ASSERT_NE(rtu, nullptr);
  auto* port = Show<TFrameDevice>(Port(0));
  Choose(port->cbxUartProtocol, rtu->UID);
  port->actAddStation->trigger();
  auto* station = dynamic_cast<TFrameStation*>(W->BottomPage);
  ASSERT_NE(station, nullptr);
  Type(station->edtDescription, "Burner control");

  // An alarm on a coil of that station that shows the burner scene.
  Show<TFrameAlarms>(Root().Alarms)->actAddAlarm->trigger();
  auto* alarm = dynamic_cast<TFrameAlarm*>(W->BottomPage);
  ASSERT_NE(alarm, nullptr);
  Type(alarm->edtCondition, "0:C5");
  Choose(alarm->cbxAlarmSceneID, 2);

  // Saved through Save As, opened again: everything is there.
  const QString path = Dir.filePath("boiler.ksv");
  Script->FileNames = {path};
  ASSERT_TRUE(W->Save());
  EXPECT_FALSE(W->Modified);
  ASSERT_TRUE(W->ConfirmClose());
  ASSERT_TRUE(W->OpenFile(path, false));
  EXPECT_EQ(Root().Title, "Boiler house");
  EXPECT_EQ(Root().Configuration->BackLightTime, 600);
  EXPECT_EQ(Root().Configuration->SaveScreenID, 1);
  // The template's system screens come as a group of their own.
  ASSERT_EQ(Root().SceneGroups->Count(), 3u);
  EXPECT_EQ(Group(0)->Name, "Main");
  EXPECT_EQ(Group(1)->Name, GetText(9100));
  EXPECT_EQ(Group(2)->Name, "Service");
  ASSERT_EQ(Group(0)->Count(), 2u);
  EXPECT_EQ(Group(0)->Item(0)->GetDisplayName(), "1 : Start");
  EXPECT_EQ(Group(0)->Item(1)->GetDisplayName(), "2 : Burner");
  EXPECT_EQ(Group(1)->Count(), SystemSceneIDs().size());
  ASSERT_EQ(Group(2)->Count(), 1u);
  EXPECT_EQ(Group(2)->Item(0)->ID, 3);
  ASSERT_EQ(Port(0)->Protocol(), rtu);
  ASSERT_EQ(Port(0)->StationCount(), 1u);
  EXPECT_EQ(Port(0)->Station(0)->Description, "Burner control");
  EXPECT_EQ(Port(0)->Station(0)->Controller()->Name, "Modbus device");
  ASSERT_EQ(Root().Alarms->Count(), 1u);
  EXPECT_EQ(Alarm(0)->Condition->ReadValue->Expression, "0:C5");
  EXPECT_EQ(Alarm(0)->ScreenID, 2u);
  EXPECT_EQ(NodeOf(&Root())->text(0), "KP320 : Boiler house");

  // The project compiles without errors.
  QProcess cli;
  cli.start(QStringLiteral(KESTRAVA_BUILD_DIR "/kestrava-cli"), {"compile", path, "-o", Dir.filePath("boiler.img")});
  ASSERT_TRUE(cli.waitForFinished(60000));
  EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString() << cli.readAllStandardOutput().toStdString();
  EXPECT_TRUE(QFile::exists(Dir.filePath("boiler.img")));
}
