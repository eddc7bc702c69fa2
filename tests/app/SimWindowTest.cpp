// The simulation window as a user works it: the PC keyboard on the panel's
// keys (a key held on the PC is held on the panel), the key map, the status
// line, and where the window opens and whether it has the focus, also after
// a message about a port.
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include "SimFixture.h"
#include "app/editor/SceneEditor.h"
#include "app/sim/FormHMI.h"
#include "app/sim/FrameSimulation.h"
#include "app/sim/PanelKeys.h"
#include "app/sim/SimStatus.h"
#include "compiler/CompilerMan.h"
#include "devices/Model.h"
#include "sim/Simulator.h"

namespace {

void SaveShot(QWidget* w, const QString& name)
{
  QDir().mkpath(QStringLiteral(KESTRAVA_BUILD_DIR "/shots"));
  w->grab().save(QStringLiteral(KESTRAVA_BUILD_DIR "/shots/") + name);
}

QRect Global(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// Pixels whose colours differ.
int Differences(const QImage& a, const QImage& b)
{
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  return n;
}

class SimWindow : public SimPages {
protected:
  // What kestrava-cli simulate shows of the demo with a key script.
  QImage CliScreen(const QString& keys, int ms, int32_t* scene = nullptr)
  {
    const QString png = Dir.filePath("cli-keys.png"), state = Dir.filePath("cli-keys.json");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KESTRAVA_DATA", DataRoot());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KESTRAVA_BUILD_DIR "/kestrava-cli"),
            {"simulate", Demo, "--for", QString::number(ms), "--keys", keys, "--screen", png, "--state", state});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    if (scene) {
      QFile f(state);
      f.open(QIODevice::ReadOnly);
      const QString json = QString::fromUtf8(f.readAll());
      const QRegularExpressionMatch m = QRegularExpression("\"scene\": (\\d+)").match(json);
      *scene = m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    return QImage(png).convertToFormat(QImage::Format_RGB32);
  }
  static int32_t Key(const TFormHMI* form, const char* caption) { return FindModelKey(*form->Model, caption); }
};

}  // namespace

TEST_F(SimWindow, PcKeysWorkThePanelKeysOfTheirNames)
{
  TFormHMI* form = Simulate();
  ASSERT_NE(form, nullptr);
  const TZmModel& m = *form->Model;
  struct Case {
    int qtKey;
    const char* panelKey;  // nullptr: no panel key
  } cases[] = {
      {Qt::Key_0, "0"},      {Qt::Key_5, "5"},         {Qt::Key_9, "9"},          {Qt::Key_Minus, "-"},
      {Qt::Key_Period, "."}, {Qt::Key_Return, "Enter"}, {Qt::Key_Enter, "Enter"}, {Qt::Key_Backspace, "Back"},
      {Qt::Key_Escape, "Back"}, {Qt::Key_F1, "F1"},    {Qt::Key_F2, "F2"},        {Qt::Key_F3, nullptr},
      {Qt::Key_A, nullptr},  {Qt::Key_Space, nullptr}, {Qt::Key_Comma, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PanelKeyFor(m, c.qtKey), c.panelKey ? FindModelKey(m, c.panelKey) : -1) << c.qtKey;
  // A model whose keys have other names: each PC key of its caption.
  TZmModel other;
  other.Keys = m.Keys;
  other.Keys[0].second.Caption = "Up";
  other.Keys[1].second.Caption = "F5";
  other.Keys[2].second.Caption = "esc";
  EXPECT_EQ(PanelKeyFor(other, Qt::Key_Up), 0);
  EXPECT_EQ(PanelKeyFor(other, Qt::Key_F5), 1);
  EXPECT_EQ(PanelKeyFor(other, Qt::Key_Escape), 2) << "its own Esc key comes first";

  // The key map shows where the pointer is.
  const QString map = "PC keyboard: 0-9, -, ., Enter, F1, F2; Backspace or Esc = Back";
  EXPECT_EQ(PanelKeyMap(m), map);
  EXPECT_EQ(form->pnlPanel->toolTip(), map);
  EXPECT_EQ(form->lblStatus->toolTip(), map);
  EXPECT_EQ(form->lblStatus->text(), "Off-line  |  " + map) << "off-line the status line shows it too";
}

TEST_F(SimWindow, APcKeyPressReachesThePanelAsTheSameKeyInAKeyScript)
{
  TFormHMI* form = Simulate();
  ASSERT_NE(form, nullptr);
  QWidget* panel = form->pnlPanel;
  EXPECT_EQ(QApplication::focusWidget(), panel) << "the window opens with the keyboard on the panel";
  // F2 tapped at 500 ms: press and release at once; the panel holds it for
  // two samples, as a key script does with 500:F2+ 600:F2-.
  form->Session.Advance(500);
  QTest::keyClick(panel, Qt::Key_F2);
  form->Session.Advance(500);
  form->WindowTick();
  EXPECT_EQ(form->windowTitle(), "2 : Pumps");
  int32_t scene = 0;
  const QImage cli = CliScreen("500:F2+ 600:F2-", 1000, &scene);
  EXPECT_EQ(scene, 2);
  EXPECT_EQ(Differences(form->Display, cli), 0);
  SaveShot(form, "simulation-pc-key-F2.png");
}

TEST_F(SimWindow, AKeyHeldOnThePcIsHeldOnThePanel)
{
  TFormHMI* form = Simulate();
  ASSERT_NE(form, nullptr);
  QWidget* panel = form->pnlPanel;
  const uint32_t back = 1u << Key(form, "Back");
  form->Session.Advance(500);
  // Esc held for 3.5 s, with the PC's repeats on the way: Back held for 3 s
  // opens the system setup.
  QTest::keyPress(panel, Qt::Key_Escape);
  for (int i = 0; i < 35; ++i) {
    form->Session.Advance(100);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(panel, &repeat);
    EXPECT_EQ(form->Session.KeyMask(), back) << "held at " << 500 + 100 * (i + 1);
  }
  QTest::keyRelease(panel, Qt::Key_Escape);
  EXPECT_EQ(form->Session.KeyMask(), 0u) << "held long enough: up at once";
  form->Session.Advance(500);
  form->WindowTick();
  int32_t scene = 0;
  const QImage cli = CliScreen("500:Back+ 4000:Back-", 4500, &scene);
  EXPECT_EQ(scene, 224);
  EXPECT_EQ(form->SceneShown, 224);
  EXPECT_EQ(Differences(form->Display, cli), 0);
  // Keys that are no panel key go on to the window (none is taken).
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QApplication::sendEvent(panel, &space);
  EXPECT_FALSE(space.isAccepted());
  // A key held while the focus goes comes up.
  QTest::keyPress(panel, Qt::Key_5);
  EXPECT_NE(form->Session.KeyMask(), 0u);
  panel->clearFocus();
  form->Session.Advance(TZmSimSession::kMinHoldMs);
  EXPECT_EQ(form->Session.KeyMask(), 0u);
}

TEST_F(SimWindow, TheStatusLineNamesThePortsCountersAndTheStationThatDoesNotAnswer)
{
  TZmSimView view;
  TZmSimStatusSource source;
  source.PortNames = {"COM1", "COM2"};
  source.KeyMap = "PC keyboard: 0-9";
  source.Frames = {{0, 1, {1, 3, 0, 10}}, {0, 1, {1, 3, 0, 20}}, {0, 2, {2, 3, 0, 10}}, {1, 3, {3, 3}}};
  source.Stations = {{{0, 1}, "1 : Pump [1]"}, {{0, 2}, "2 : Valve [2]"}, {{1, 3}, "3 : Drive [3]"}};
  EXPECT_EQ(SimStatusText(view, source), "Off-line  |  PC keyboard: 0-9");
  view.Online = true;
  view.Ports[0].Active = true;
  view.PortOpen[0] = true;
  view.Ports[0].Count.Sent = 40;
  view.Ports[0].Count.Replies = 30;
  view.Ports[0].Count.Timeouts = 3;
  // Station 1's latest request was answered, station 2's was not.
  view.Ports[0].Requests = {{{1, 3, 0, 10}, false, 1}, {{2, 3, 0, 10}, false, 2}, {{1, 3, 0, 20}, true, 3}};
  view.PortFailed[1] = true;  // its PC port could not be opened
  EXPECT_EQ(SimStatusText(view, source),
            "On-line  |  COM1: requests 40, replies 30, timeouts 3  |  COM2: the PC port is not open  |  No answer from 2 : Valve [2]");
  view.Ports[0].Requests.push_back({{2, 3, 0, 10}, true, 4});
  view.PortFailed[1] = false;
  view.PortOpen[1] = true;
  view.Ports[1].Active = true;
  view.Ports[1].Slave = true;
  view.Ports[1].Count.Answers = 7;
  EXPECT_EQ(SimStatusText(view, source),
            "On-line  |  COM1: requests 40, replies 30, timeouts 3  |  COM2: answers a PC, answers 7");
  EXPECT_EQ(SilentStations(view.Ports[0], 0, source.Frames), std::vector<int32_t>{});
}

TEST_F(SimWindow, TheWindowOpensBesideTheCanvasWithTheFocusAlsoAfterAPortError)
{
  // A port that cannot be opened: the message, then the window in front.
  Man().Simulation.OffLine = false;
  Man().Simulation.Com1 = "/dev/kestrava-no-such-port";
  ASSERT_TRUE(W->SelectSceneNode(Scene(1)));
  W->activateWindow();
  QApplication::processEvents();
  TFormHMI* form = Simulate();
  ASSERT_NE(form, nullptr);
  QApplication::processEvents();
  ASSERT_EQ(Script->Asked.size(), 1);
  EXPECT_TRUE(Script->Asked[0].contains("/dev/kestrava-no-such-port")) << Script->Asked[0].toStdString();
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form; }, 2000)) << "in front after the message";
  EXPECT_EQ(QApplication::focusWidget(), form->pnlPanel);
  EXPECT_EQ(form->lblStatus->text(), "On-line  |  COM1: the PC port is not open") << "said from the start";
  // Never over the editor's menu and tool bar; beside the canvas.
  const QRect bars = Global(W->menuBar()) | Global(W->tbMain);
  const QRect placed = form->frameGeometry();
  EXPECT_FALSE(placed.intersects(bars)) << "window " << placed.x() << "," << placed.y() << " bars bottom " << bars.bottom();
  SaveShot(form, "simulation-after-port-error.png");

  // Beside the editor where the screen has room, else beside the canvas,
  // level with the canvas and below the bars; on the screen in any case.
  const QRect screen = form->screen()->availableGeometry();
  const QSize size = form->frameGeometry().size();
  const int level = std::min(100, screen.bottom() + 1 - size.height());  // level with the canvas, if the screen allows
  struct Case {
    const char* name;
    QRect canvas, bars;
    QPoint at;
  } cases[] = {
      {"right of the editor", {0, 100, 100, 100}, {0, 0, 150, 60}, {158, level}},
      {"right of the canvas", {100, 100, 50, 100}, {0, 0, screen.width(), 60}, {158, level}},
      {"at the screen's edge, below the bars", {0, 10, screen.width(), 100}, {0, 0, screen.width(), 60},
       {screen.width() - size.width(), 60}},
  };
  for (const Case& c : cases) {
    form->Place(c.canvas, c.bars);
    EXPECT_EQ(form->pos(), c.at) << c.name;
    EXPECT_FALSE(QRect(form->pos(), size).intersects(c.bars)) << c.name;
  }

  // Where the user puts it is kept for the next opening.
  const QPoint moved = placed.topLeft() + QPoint(30, 40);
  form->move(moved);
  form->close();
  int32_t x = 0, y = 0;
  ASSERT_TRUE(ReadWindowPlace("SimulationPlace", x, y));
  EXPECT_EQ(QPoint(x, y), moved);
  Man().Simulation.OffLine = true;
  form = Simulate();
  EXPECT_EQ(form->pos(), moved);
  EXPECT_EQ(QApplication::focusWidget(), form->pnlPanel);
  // A place on no screen any more (a monitor gone) is not used.
  form->close();
  WriteWindowPlace("SimulationPlace", 90000, 90000);
  form = Simulate();
  EXPECT_NE(form->pos(), QPoint(90000, 90000));
  EXPECT_FALSE(form->frameGeometry().intersects(bars));
}
