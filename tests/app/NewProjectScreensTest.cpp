// A new user builds the demo's screens in a new project with the editor
// alone: places the objects with the palette's tools, sets their addresses,
// formats, texts and actions on their pages, and the project compiles
// without an error, in this process and through the command line.
#include <QAction>
#include <QProcess>
#include <QTest>

#include "ObjectPagesFixture.h"
#include "app/pages/FrameBar.h"
#include "app/pages/FrameButton.h"
#include "app/pages/FrameDevice.h"
#include "app/pages/FrameEditNum.h"
#include "app/pages/FrameFunButton.h"
#include "app/pages/FrameKeyButton.h"
#include "app/pages/FrameLabel.h"
#include "app/pages/FrameLamp.h"
#include "app/pages/FrameMutilStatus.h"
#include "app/pages/FrameNum.h"
#include "app/pages/FramePageButton.h"
#include "app/pages/FramePicture.h"
#include "app/pages/FramePoint.h"
#include "app/pages/FrameRectangle.h"
#include "app/pages/FrameScale.h"
#include "app/pages/FrameScene.h"
#include "app/pages/FrameSetButton.h"
#include "app/pages/FrameStatus.h"
#include "app/pages/FrameStatusSetButton.h"
#include "app/pages/FrameSystemButton.h"
#include "app/pages/FrameTable.h"
#include "app/pages/FrameText.h"
#include "app/pages/NumberSettings.h"
#include "app/pages/PictureChooser.h"
#include "app/pages/CellGrid.h"
#include "app/pages/TextSettings.h"
#include "devices/Bindings.h"
#include "devices/Model.h"
#include "devices/Protocols.h"
#include "graphics/Bitmap.h"
#include "graphics/Text.h"
#include "model/Buttons.h"
#include "model/Controls.h"
#include "model/Displays.h"
#include "model/Inputs.h"
#include "model/StatusInf.h"

namespace {

// Adds to the ObjectPages fixture the two steps this test repeats: placing an object through a
// scene editor's mouse handlers, and filling the texts of a state list.
class NewScreens : public ObjectPages {
protected:
  // Places an object with a palette tool by dragging from a to b (scene
  // pixels); its page shows at once.
  template <typename P>
  P* Place(TZmScene* s, int32_t tool, QPoint a, QPoint b)
  {
    // The tool is set before the press, so the press, move and release that follow are taken as a
    // placement with that tool.
    TFrameEditScene* e = Editor(s);
    e->SetTool(tool);
    e->MouseDown(a, Qt::LeftButton, Qt::NoModifier);
    // A press and release at one point (a == b) sends no move, so a point tool gets a plain click.
    // Otherwise the move to b gives the dragged rectangle, for example {8, 8} to {64, 32} for the
    // lamp.
    if (a != b) e->MouseMove(b, Qt::LeftButton, Qt::NoModifier);
    e->MouseUp(b, Qt::LeftButton, Qt::NoModifier);
    // Posted events run first, so W->BottomPage is read after the placement has been handled.
    QApplication::processEvents();
    auto* page = dynamic_cast<P*>(W->BottomPage);
    // On failure the tool is printed in hex, as the test writes its tool codes.
    EXPECT_NE(page, nullptr) << std::hex << tool;
    if (page) {
      // The new object is the last member of the scene's component group, so the page must be
      // bound to it and not to an object selected earlier.
      EXPECT_EQ(page->Bound, s->ComponentGroup->Members.back()) << "the new object's page";
    }
    // Null comes back when the shown page is not a P, after the failed expectation has been
    // recorded.
    return page;
  }
  // The looks of a state list, one text each.
  static void Looks(TFrameStatus* s, std::initializer_list<const char*> texts)
  {
    // Select(i) makes state i current before its quick text is retyped. So {"STOP", "RUN"} puts
    // STOP on state 0 and RUN on state 1.
    int i = 0;
    for (const char* t : texts) {
      s->Select(i++);
      Retype(s->edtQuickText, t);
    }
  }
};

}  // namespace

// A new KP240 project gets a port with a station and three scenes, then objects on each scene. The
// bindings are checked, the project is compiled in this process, each screen is grabbed, and the
// command line compiles the saved file.
TEST_F(NewScreens, TheDemosScreensBuiltInTheEditorCompileWithoutErrors)
{
  const TZmModel* model = TZmModels::Global().FindByName("KP240");
  ASSERT_NE(model, nullptr);
  W->ChooseModel = [model] { return model; };
  ASSERT_TRUE(W->NewProject());
  // Snapping to objects is turned off so each object keeps the exact pixel corners given to Place.
  W->EditOptions.SnapToObjects = 0;

  // A Modbus RTU port with the pump controller.
  const TZmProtocol* rtu = nullptr;
  // The protocol is looked up by name in the global controller database, and the last match is
  // kept.
  for (size_t i = 0; i < TZmControllerDB::Global().ProtocolCount(); ++i)
    if (TZmControllerDB::Global().Protocol(i)->Name == "Modbus RTU") rtu = TZmControllerDB::Global().Protocol(i);
  ASSERT_NE(rtu, nullptr);
  // The protocol is chosen before the station is added, so the station is made on a port that
  // already has it.
  auto* port = Show<TFrameDevice>(Port(0));
  Choose(port->cbxUartProtocol, rtu->UID);
  port->actAddStation->trigger();
  // Overview, Pumps and Controls.
  TZmScene* overview = Group(0)->Item(0);
  auto* sp = Show<TFrameScene>(overview);
  Type(sp->edtDescription, "Overview");
  sp->actAddScene->trigger();
  TZmScene* pumps = Group(0)->Item(1);
  Type(Show<TFrameScene>(pumps)->edtDescription, "Pumps");
  Show<TFrameScene>(pumps)->actAddScene->trigger();
  TZmScene* controls = Group(0)->Item(2);
  Type(Show<TFrameScene>(controls)->edtDescription, "Controls");

  // The overview: a frame, a tank with its liquid hatched, a pump, a pipe and status points.
  Place<TFrameRectangle>(overview, 3, {0, 0}, {239, 127});
  auto* tank = Place<TFrameRectangle>(overview, 4, {16, 24}, {64, 112});
  tank->dgPenStyle->Pick(2);
  // The liquid takes x 16 to 64 and y 72 to 112 inside the tank's y 24 to 112, so its hatch fills
  // only the lower part of the tank.
  auto* liquid = Place<TFrameRectangle>(overview, 0x40005, {16, 72}, {64, 112});
  liquid->dgBrushStyle->Pick(2);
  Place<TFrameRectangle>(overview, 0x40002, {104, 72}, {128, 96});
  // A gauge: an arc takes its rectangle, then where it starts and ends.
  TFrameEditScene* e = Editor(overview);
  // Each point is a press and release at one place with no move. The comma operator keeps both
  // calls in one loop statement.
  e->SetTool(5);
  for (QPoint p : {QPoint(152, 24), QPoint(184, 56), QPoint(184, 40), QPoint(152, 40)})
    e->MouseDown(p, Qt::LeftButton, Qt::NoModifier), e->MouseUp(p, Qt::LeftButton, Qt::NoModifier);
  // The arc is found as the last member by its class name, and its page is a TFrameRectangle like
  // the shapes before it.
  ASSERT_TRUE(IsClass(overview->ComponentGroup->Members.back(), "TZmArc"));
  ASSERT_NE(dynamic_cast<TFrameRectangle*>(W->BottomPage), nullptr);
  // Tool 8 takes one vertex per left click: from the tank's edge at x 64 to the pump at x 104,
  // across to x 226 and up to y 40. The right click at the last vertex comes before the polyline
  // is checked.
  e->SetTool(8);
  for (QPoint p : {QPoint(64, 84), QPoint(104, 84), QPoint(226, 84), QPoint(226, 40)})
    e->MouseDown(p, Qt::LeftButton, Qt::NoModifier), e->MouseUp(p, Qt::LeftButton, Qt::NoModifier);
  e->MouseDown({226, 40}, Qt::RightButton, Qt::NoModifier);
  e->MouseUp({226, 40}, Qt::RightButton, Qt::NoModifier);
  ASSERT_TRUE(IsClass(overview->ComponentGroup->Members.back(), "TZmPolyline"));
  e->SetTool(-1);
  for (int i = 0; i < 4; ++i) {
    // The point tool is set again for each point, so each click places one point. The points go at
    // x 92, 104, 116 and 128 on y 114 and get patterns 1 to 4.
    e->SetTool(0);
    e->MouseDown({92 + 12 * i, 114}, Qt::LeftButton, Qt::NoModifier);
    e->MouseUp({92 + 12 * i, 114}, Qt::LeftButton, Qt::NoModifier);
    auto* point = dynamic_cast<TFramePoint*>(W->BottomPage);
    ASSERT_NE(point, nullptr);
    point->dgPattern->Pick(i + 1);
  }

  // The pumps screen: the value displays.
  auto* lamp = Place<TFrameLamp>(pumps, 0x10000, {8, 8}, {64, 32});
  Retype(lamp->edtRead->Edit, "0:HR10");
  Looks(lamp->Status, {"STOP", "RUN"});
  Tick(lamp->Status->TextTab->ckbInverse, true);
  auto* num = Place<TFrameNum>(pumps, 0x10001, {72, 8}, {136, 32});
  Retype(num->edtRead->Edit, "0:HR11");
  Type(num->Number->cbxIntWidth, "3");
  Type(num->Number->cbxFloatWidth, "1");
  auto* text = Place<TFrameText>(pumps, 0x10002, {144, 8}, {232, 32});
  Choose(text->cbxStrLen, 8);
  Retype(text->edtRead->Edit, "0:HR20");
  auto* level = Place<TFrameBar>(pumps, 0x10007, {8, 40}, {24, 120});
  Retype(level->edtRead->Edit, "0:HR12");
  Retype(level->edtMax->Edit, "100");
  // The slider is placed with its own tool code but is edited on the same bar page as the level.
  auto* slider = Place<TFrameBar>(pumps, 0x40014, {32, 40}, {128, 48});
  Retype(slider->edtRead->Edit, "0:HR13");
  Choose(slider->cbxDirection, 2);
  // The buttons and their actions.
  auto* start = Place<TFrameButton>(pumps, 0x4000E, {32, 56}, {80, 72});
  Retype(start->edtReadAddr->Edit, "0:C1");
  EXPECT_EQ(start->edtWriteAddr->Edit->text(), "0:C1") << "the write address follows";
  // Both states get the same text, so the button reads the same whether it is on or off.
  Looks(start->Status, {"Start", "Start"});
  auto* set = Place<TFrameSetButton>(pumps, 0x20000, {88, 56}, {136, 72});
  Retype(set->edtAddress->Edit, "0:HR11");
  Retype(set->edtMaxValue->Edit, "1000");
  Looks(set->Status, {"Set", "Set"});
  auto* home = Place<TFramePageButton>(pumps, 0x20001, {144, 56}, {192, 72});
  // The page button's target is chosen by the overview's scene ID, not by its place in the group.
  Choose(home->cbxScene, overview->ID);
  Looks(home->Status, {"Home", "Home"});
  auto* light = Place<TFrameFunButton>(pumps, 0x20002, {192, 56}, {236, 72});
  Choose(light->cbxFun, 3);
  auto* enter = Place<TFrameKeyButton>(pumps, 0x20003, {32, 80}, {80, 96});
  Choose(enter->cbxNormal, 8);
  auto* jog = Place<TFrameStatusSetButton>(pumps, 0x20004, {88, 80}, {136, 96});
  // The jog button writes 1 to HR14 when pressed and 0 to the same register when released.
  Retype(jog->edtPressWriteAddr->Edit, "0:HR14");
  Retype(jog->edtPressWriteValue->Edit, "1");
  Retype(jog->edtReleaseWriteAddr->Edit, "0:HR14");
  Retype(jog->edtReleaseWriteValue->Edit, "0");
  Looks(jog->Status, {"Jog", "Jog"});
  // A panel key stops the pumps on this screen.
  const TZmModelKey* key = nullptr;
  // The key with code 1 is looked up among the model's keys. The pointer points into model->Keys,
  // which lives as long as the model.
  for (const auto& [name, k] : model->Keys)
    if (k.Code == 1) key = &k;
  ASSERT_NE(key, nullptr);
  // Clicking a panel key in the scene's editor shows a system-button page for that key on this
  // scene.
  Editor(pumps)->KeyClicked(*key);
  auto* stop = dynamic_cast<TFrameSystemButton*>(W->BottomPage);
  ASSERT_NE(stop, nullptr);
  Choose(stop->cbxType, 2);
  // The key uses coil C1, the same coil the start button reads and writes.
  Retype(stop->edtSetONAddress->Edit, "0:C1");

  // The controls screen: a title, a scale beside a level, a table, a picture and the inputs.
  auto* title = Place<TFrameLabel>(controls, 9, {8, 8}, {120, 24});
  // The label's text is set straight on its text widget rather than typed key by key.
  title->Texts->moText->setPlainText("Tank level");
  auto* scale = Place<TFrameScale>(controls, 10, {8, 24}, {56, 120});
  ChooseText(scale->cbxSuffix, "%");
  auto* tankLevel = Place<TFrameBar>(controls, 0x10007, {64, 24}, {72, 120});
  Retype(tankLevel->edtRead->Edit, "0:HR12");
  auto* readings = Place<TFrameTable>(controls, 11, {128, 8}, {232, 48});
  // Gives the table 2 columns and 3 rows.
  Type(readings->cbxColumnCnt, "2");
  Type(readings->cbxRowCnt, "3");
  auto* picture = Place<TFramePicture>(controls, 12, {80, 24}, {120, 72});
  picture->Pictures->dgPictures->Pick(1);
  auto* mode = Place<TFrameMutilStatus>(controls, 0x30001, {80, 80}, {120, 96});
  Retype(mode->edtRead->Edit, "0:HR15");
  Looks(mode->Status, {"HAND", "AUTO"});
  auto* entry = Place<TFrameEditNum>(controls, 0x30002, {128, 96}, {200, 120});
  Retype(entry->edtRead->Edit, "0:HR16");
  Retype(entry->edtMinValue->Edit, "0");
  Retype(entry->edtMaxValue->Edit, "1000");
  Type(entry->Number->cbxIntWidth, "3");
  Type(entry->Number->cbxFloatWidth, "1");
  // The value scale is kept as text, and below it is checked as the stored string "0.1".
  Retype(entry->edtValueScale, "0.1");

  // What was built: the bindings are where the demo has them.
  ASSERT_EQ(pumps->ComponentGroup->Count(), 11u);
  EXPECT_EQ(static_cast<TZmLamp*>(pumps->ComponentGroup->Item(0))->ReadValue->ReadValue->Expression, "0:HR10");
  // Item(5) is the start button, whose write address followed its read address C1.
  EXPECT_EQ(static_cast<TZmButton*>(pumps->ComponentGroup->Item(5))->WriteValue->WriteValue->Expression, "0:C1");
  EXPECT_EQ(static_cast<TZmButton*>(pumps->ComponentGroup->Item(5))->Type, 3u) << "a hold button is momentary";
  // Item(7) is the home page button, so its Page must equal the overview's ID.
  EXPECT_EQ(static_cast<TZmButtonPage*>(pumps->ComponentGroup->Item(7))->Page, static_cast<uint32_t>(overview->ID));
  // On controls, in placement order: title 0, scale 1, tank level 2, table 3, picture 4, mode 5,
  // entry 6.
  EXPECT_EQ(static_cast<TZmEditNum*>(controls->ComponentGroup->Item(6))->ValueScaleString, "0.1");
  EXPECT_TRUE(static_cast<TZmPicture*>(controls->ComponentGroup->Item(4))->Image->HasImage());
  // Compile works on the unsaved project in this process.
  const Compiled image = Compile();
  EXPECT_EQ(image.Errors, 0);
  // The screens as the editor shows them, for a person to compare with the demo's.
  for (TZmScene* s : {overview, pumps, controls}) {
    TFrameEditScene* shown = Editor(s);
    // The selection is cleared and the pointer is put on the panel before each grab, and each file
    // is named by its scene's ID.
    shown->Selection.Clear();
    shown->SetPointerOnPanel(true);
    shown->Refresh();
    EXPECT_TRUE(shown->ccEdit->grab().save(QStringLiteral(KESTRAVA_BUILD_DIR "/pages/new-screen-%1.png").arg(s->ID)));
  }

  // Saved, and compiled by the command line.
  const QString path = Dir.filePath("pumps.ksv");
  // The script answers the file-name request with path, so Save writes there with no dialog.
  Script->FileNames = {path};
  ASSERT_TRUE(W->Save());
  QProcess cli;
  // The command-line tool runs from the build folder with a 60-second limit.
  cli.start(QStringLiteral(KESTRAVA_BUILD_DIR "/kestrava-cli"), {"compile", path, "-o", Dir.filePath("pumps.img")});
  ASSERT_TRUE(cli.waitForFinished(60000));
  // Standard output and standard error are joined, so the "0 error(s)" line is found in either.
  const QString out = QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError());
  EXPECT_EQ(cli.exitCode(), 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("0 error(s)"))) << out.toStdString();
  EXPECT_TRUE(QFile::exists(Dir.filePath("pumps.img")));
}
