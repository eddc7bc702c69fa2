// The simulation page and window: the panel's display against the headless
// simulator, keys from clicks, the resize rule, the caption, the ports, and
// stopping while a tick runs.
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTest>
#include <QTimer>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <chrono>
#include <filesystem>
#include <thread>

#include "SimFixture.h"
#include "app/shell/DynamicPanel.h"
#include "app/sim/Beeper.h"
#include "app/sim/FormHMI.h"
#include "app/sim/FrameSimulation.h"
#include "app/sim/PortBox.h"
#include "compiler/CompilerMan.h"
#include "devices/Bindings.h"
#include "devices/Model.h"
#include "sim/Simulator.h"

namespace fs = std::filesystem;

namespace {

// A pair of pseudo-terminals made by socat, stopped by its process id.
struct SocatPair {
  SocatPair()
  {
    static int made = 0;  // several pairs may live at once
    dir = fs::temp_directory_path() / ("kestrava-simpty-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
    fs::create_directories(dir);
    a = (dir / "a").string();
    b = (dir / "b").string();
    pid = fork();
    if (pid == 0) {
      std::string left = "pty,raw,echo=0,link=" + a, right = "pty,raw,echo=0,link=" + b;
      execlp("socat", "socat", left.c_str(), right.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 500 && !(fs::exists(a) && fs::exists(b)); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~SocatPair()
  {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    fs::remove_all(dir);
  }
  bool Ready() const { return pid > 0 && fs::exists(a) && fs::exists(b); }
  fs::path dir;
  std::string a, b;
  pid_t pid = -1;
};

// Pixels that differ, with the first of them described.
int Differences(const QImage& a, const QImage& b, std::string& first)
{
  int n = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF) && n++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "at %d,%d: %06X against %06X", x, y, a.pixel(x, y) & 0xFFFFFF, b.pixel(x, y) & 0xFFFFFF);
        first = text;
      }
  return n;
}

// An image without the bytes that only the random seed changes (the
// header's first 32 bytes and the two checksums).
std::vector<uint8_t> Content(std::vector<uint8_t> image)
{
  if (image.size() < 258) return image;
  std::fill_n(image.begin(), 32, 0);
  image[254] = image[255] = 0;
  image.resize(image.size() - 2);
  return image;
}

// Pictures for people to look at, beside the build's programs.
void SaveShot(QWidget* w, const QString& name)
{
  QDir().mkpath(QStringLiteral(KESTRAVA_BUILD_DIR "/shots"));
  w->grab().save(QStringLiteral(KESTRAVA_BUILD_DIR "/shots/") + name);
}

class Simulation : public SimPages {
protected:
  // The display kestrava-cli simulate shows for a file after `ms`.
  QImage CliScreen(const QString& file, int ms)
  {
    const QString png = Dir.filePath(QString("cli-%1.png").arg(ms));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KESTRAVA_DATA", DataRoot());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KESTRAVA_BUILD_DIR "/kestrava-cli"),
            {"simulate", file, "--for", QString::number(ms), "--screen", png});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QImage(png).convertToFormat(QImage::Format_RGB32);
  }
};

}  // namespace

TEST_F(Simulation, TheWindowShowsWhatTheHeadlessSimulatorShowsAfterTheSameTime)
{
  // Both pixel layouts: the demo's rows (KP240) and the pages of KP192.
  struct Case {
    QString file;
    int ms;
  } cases[] = {{Demo, 0}, {Demo, 2000}, {DataRoot() + "/1033/KP192.ksv", 1500}, {DataRoot() + "/1033/KP320.ksv", 700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString() + " at " + std::to_string(c.ms));
    const QString copy = Dir.filePath(QFileInfo(c.file).fileName());
    if (copy != c.file) {
      QFile::remove(copy);
      ASSERT_TRUE(QFile::copy(c.file, copy));
    }
    ASSERT_TRUE(W->ConfirmClose());
    ASSERT_TRUE(W->OpenFile(copy, false));
    TFormHMI* form = Simulate();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Session.Image(), Man().Image());
    form->Session.Advance(uint64_t(c.ms));
    form->WindowTick();
    const QImage cli = CliScreen(copy, c.ms);
    ASSERT_FALSE(cli.isNull());
    ASSERT_EQ(form->Display.size(), cli.size());
    std::string first;
    EXPECT_EQ(Differences(form->Display, cli, first), 0) << first;
    // Shown at EditLoc, each panel pixel z / 100 window pixels wide.
    const TZmRectValue& e = form->Model->EditRect;
    EXPECT_EQ(form->DisplayRect(), QRect(e.Left * 2, e.Top * 2, (e.Right - e.Left) * 2, (e.Bottom - e.Top) * 2));
    const QImage shown = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = form->DisplayRect().topLeft();
    for (QPoint p : {QPoint(0, 0), QPoint(cli.width() - 1, cli.height() - 1), QPoint(cli.width() / 2, cli.height() / 3)})
      EXPECT_EQ(shown.pixel(at + 2 * p + QPoint(1, 1)), cli.pixel(p));
    SaveShot(form, QStringLiteral("simulation-%1-%2.png").arg(form->Model->Name.c_str()).arg(c.ms));
  }
}

TEST_F(Simulation, ClicksOnKeyRectanglesPressKeysWithBothEdgesInside)
{
  TFormHMI* form = Simulate();
  ASSERT_NE(form, nullptr);
  const TZmModelKey& k0 = form->Model->Keys[0].second;  // KP240: 24,170 28 x 18
  const TZmModelKey& k1 = form->Model->Keys[1].second;
  ASSERT_LT(k0.Left + k0.Width + 1, k1.Left) << "a gap between the first two keys";
  struct Case {
    int zoom;
    QPoint at;  // in location units (half-size picture pixels)
    uint32_t mask;
  } cases[] = {
      {200, {k0.Left, k0.Top}, 1},                                 // top-left corner
      {200, {k0.Left + k0.Width, k0.Top + k0.Height}, 1},          // bottom-right corner
      {200, {k0.Left + k0.Width + 1, k0.Top}, 0},                  // one past the right edge
      {200, {k0.Left - 1, k0.Top + 5}, 0},                         // one before the left edge
      {200, {k1.Left, k1.Top + k1.Height}, 2},
      {100, {k0.Left + k0.Width, k0.Top + k0.Height / 2}, 1},
      {100, {k0.Left + k0.Width + 1, k0.Top + k0.Height / 2}, 0},
      {300, {k1.Left + k1.Width, k1.Top}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.zoom) + " " + std::to_string(c.at.x()) + "," + std::to_string(c.at.y()));
    form->SetZoom(c.zoom);
    // The window pixels that convert to the point: its first and its last.
    for (int extra : {0, c.zoom / 100 - 1}) {
      const QPoint px = c.at * c.zoom / 100 + QPoint(extra, extra);
      QWidget* panel = form->pnlPanel;
      QMouseEvent move(QEvent::MouseMove, QPointF(px), panel->mapToGlobal(QPointF(px)), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
      QApplication::sendEvent(panel, &move);
      EXPECT_EQ(panel->cursor().shape(), c.mask ? Qt::PointingHandCursor : Qt::ArrowCursor);
      QTest::mousePress(panel, Qt::LeftButton, {}, px);
      EXPECT_EQ(form->KeyMask, c.mask);
      EXPECT_EQ(form->Session.KeyMask(), c.mask) << "the panel sees the key";
      QTest::mouseRelease(panel, Qt::LeftButton, {}, px);
      EXPECT_EQ(form->KeyMask, 0u);
      // A quick click holds the key for two of the panel's samples.
      EXPECT_EQ(form->Session.KeyMask(), c.mask) << "still held";
      form->Session.Advance(TZmSimSession::kMinHoldMs);
      EXPECT_EQ(form->Session.KeyMask(), 0u);
    }
  }
}

TEST_F(Simulation, AClickedKeyActsAsTheSameKeyInAKeyScript)
{
  TFormHMI* form = Simulate();
  ASSERT_NE(form, nullptr);
  // F2 pages to the next screen of the group.
  const int32_t f2 = FindModelKey(*form->Model, "F2");
  ASSERT_GE(f2, 0);
  const TZmRectValue r = form->Model->Keys[static_cast<size_t>(f2)].second.Rect();
  const QPoint at((r.Left + r.Right) / 2 * form->Zoom / 100, (r.Top + r.Bottom) / 2 * form->Zoom / 100);
  form->Session.Advance(500);
  QTest::mousePress(form->pnlPanel, Qt::LeftButton, {}, at);
  form->Session.Advance(100);
  QTest::mouseRelease(form->pnlPanel, Qt::LeftButton, {}, at);
  form->Session.Advance(400);
  form->WindowTick();
  EXPECT_EQ(form->windowTitle(), "2 : Pumps");
  // The same key held over the same milliseconds in the headless simulator.
  const QString png = Dir.filePath("f2.png");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("KESTRAVA_DATA", DataRoot());
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(KESTRAVA_BUILD_DIR "/kestrava-cli"),
          {"simulate", Demo, "--for", "1000", "--keys", "500:F2+ 600:F2-", "--screen", png});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  std::string first;
  EXPECT_EQ(Differences(form->Display, QImage(png).convertToFormat(QImage::Format_RGB32), first), 0) << first;
  SaveShot(form, "simulation-after-F2.png");
}

TEST_F(Simulation, TheLampsShowTheFramesOfTheirStrips)
{
  TFormHMI* form = Simulate();
  ASSERT_NE(form, nullptr);
  const TZmModel& m = *form->Model;
  ASSERT_FALSE(m.Power.Empty());
  // The pixel of frame `state` at the middle of a lamp, in the strip and on
  // the front picture.
  auto lamp = [&](const TZmPictureData& strip, const TZmRectValue& loc, int state, QRgb& inStrip) {
    const int w = (loc.Right - loc.Left) * 2, h = (loc.Bottom - loc.Top) * 2;
    inStrip = strip.At(state * w + w / 2, h / 2);
    return form->Front.pixel(loc.Left * 2 + w / 2, loc.Top * 2 + h / 2);
  };
  std::set<int> seen;
  // The running panel blinks its power lamp (states 2 and 0 by turns).
  for (int step = 0; step < 12; ++step) {
    form->Session.Advance(130);
    form->WindowTick();
    TZmSimView v;
    form->Session.Read(v, 0);
    seen.insert(v.PowerLamp);
    QRgb want;
    EXPECT_EQ(lamp(m.Power, m.PowerRect, v.PowerLamp, want), want) << "state " << v.PowerLamp;
    EXPECT_EQ(lamp(m.Link, m.LinkRect, 0, want), want) << "no traffic off-line";
    EXPECT_EQ(lamp(m.Alarm, m.AlarmRect, v.AlarmLamp ? 1 : 0, want), want);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 2}));
}

TEST_F(Simulation, TheWindowTakesWholeStepsOfZoomAndKeepsItsSizeOtherwise)
{
  TFormHMI* form = Simulate();
  ASSERT_NE(form, nullptr);
  const int hw = form->HalfWidth, hh = form->HalfHeight;
  EXPECT_EQ(hw, form->Model->Edit.Width / 2);
  EXPECT_EQ(form->Zoom, 200) << "the start shows the picture 1:1";
  EXPECT_EQ(form->pnlPanel->size(), QSize(2 * hw, 2 * hh));
  // The status line sits under the picture, across the window.
  const int status = form->lblStatus->height();
  EXPECT_GT(status, 8);
  EXPECT_EQ(form->size(), QSize(2 * hw, 2 * hh + status));
  EXPECT_EQ(form->lblStatus->geometry(), QRect(0, 2 * hh, 2 * hw, status));
  struct Case {
    QSize asked;
    int zoom;  // expected afterwards
  } cases[] = {
      {{3 * hw + 10, 3 * hh + 3}, 300},   // grows to three steps
      {{3 * hw + 40, 4 * hh}, 300},       // the same zoom: refused
      {{hw - 1, hh * 5}, 300},            // not even one step fits: refused
      {{hw, hh}, 100},                    // exactly one step
      {{12 * hw + 500, 13 * hh}, 1200},   // at most twelve
      {{2 * hw, 9 * hh}, 200},            // the smaller side decides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.asked.width()) + "x" + std::to_string(c.asked.height()));
    // The picture gets what the status line leaves of the window.
    form->resize(c.asked + QSize(0, status));
    QApplication::processEvents();
    EXPECT_EQ(form->Zoom, c.zoom);
    EXPECT_EQ(form->pnlPanel->size(), QSize(hw * c.zoom / 100, hh * c.zoom / 100));
    EXPECT_EQ(form->size(), QSize(hw * c.zoom / 100, hh * c.zoom / 100 + status));
  }
  EXPECT_FALSE(form->RequestSize(QSize(hw * 2, hh * 2 + 7))) << "the current zoom";
}

TEST_F(Simulation, TheCaptionFollowsTheShownScene)
{
  // Scene 1 jumps to scene 2 after a second by itself.
  W->EditProject([&] {
    Scene(1)->DelayJumpScene = 1;
    Scene(1)->JumpSceneID = 2;
  });
  TFormHMI* form = Simulate();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), "1 : Overview") << "the first scene shows at power-up";
  form->Session.Advance(500);
  form->WindowTick();
  EXPECT_EQ(form->windowTitle(), "1 : Overview");
  // A scene the project does not name shows its number.
  form->SceneNames.erase(2);
  form->Session.Advance(1000);
  form->WindowTick();
  EXPECT_EQ(form->windowTitle(), "2");
}

TEST_F(Simulation, AChangedProjectIsCompiledBeforeItRuns)
{
  TFormHMI* form = Simulate();
  ASSERT_NE(form, nullptr);
  const std::vector<uint8_t> before = form->Session.Image();
  // An edit elsewhere: the image is out of date, its run nodes are gone.
  Show(Scene(2));
  W->PageEdit("test", [&] { Scene(2)->FDescription = "Pumps and valves"; });
  ASSERT_TRUE(Man().Dirty);
  // The page's start compiles first. (Its node went with the change, so
  // only a page left showing could ask; it is bound here as if it were.)
  ASSERT_TRUE(SimPage()->Attach(W->dplBottom, &Man().Simulation, nullptr));
  ASSERT_TRUE(SimPage()->StartSimulation());
  SimPage()->Detach();
  EXPECT_FALSE(Man().Dirty);
  EXPECT_NE(form->Session.Image(), before);
  EXPECT_EQ(form->Session.Image(), Man().Image());
  form->SceneNames.clear();
  // So does F9: the project as it was gives the image it gave.
  W->PageEdit("test", [&] { Scene(2)->FDescription = "Pumps"; });
  ASSERT_TRUE(Man().Dirty);
  EXPECT_NE(Simulate(), nullptr);
  EXPECT_EQ(Content(form->Session.Image()), Content(before));
  // A project with errors does not run: the compile page shows why.
  W->PageEdit("test", [&] { Alarm(0)->Condition->ReadValue->Expression = "NOSUCH1"; });
  SimPage()->RunTimers = false;
  EXPECT_FALSE(W->Simulate());
  EXPECT_EQ(W->tvProject->currentItem(), W->tvProject->CompilerNode());
  EXPECT_EQ(Content(form->Session.Image()), Content(before)) << "nothing new was loaded";
}

TEST_F(Simulation, ClosingWhileATickRunsWaitsForIt)
{
  TFrameSimulation* page = SimPage();
  page->RunTimers = true;
  ASSERT_TRUE(W->Simulate());
  TFormHMI* form = page->FormHMI;
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->Session.Timer.Active());
  std::atomic<int> inside{0}, calls{0};
  std::atomic<bool> slow{true};
  // Calls that take a while, so the close comes in the middle of one.
  form->Session.SetDuringTick([&] {
    ++calls;
    if (slow) {
      inside = 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  for (int i = 0; i < 500 && !inside; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(inside, 1);
  form->close();
  EXPECT_EQ(form->Session.CallsInProgress(), 0);
  EXPECT_FALSE(form->Session.Running());
  EXPECT_FALSE(form->Session.Timer.Active());
  EXPECT_FALSE(form->TimerWindow->isActive());
  const int after = calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(calls, after) << "no call after the close";
  slow = false;
  form->Session.SetDuringTick(nullptr);
}

TEST_F(Simulation, PortsOpenOnlyOnLineAndAPortThatFailsIsReported)
{
  SocatPair pty;
  ASSERT_TRUE(pty.Ready());
  TZmHMISimulation& s = Man().Simulation;
  s.Com1 = pty.a;
  s.OffLine = true;
  TFormHMI* form = Simulate();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->Session.PortOpen(0)) << "off-line never opens a PC port";
  form->Session.Advance(50);
  EXPECT_FALSE(form->Session.PortOpen(0));

  // On-line the panel's first port opens at start-up (the panel link).
  s.OffLine = false;
  form = Simulate();
  EXPECT_TRUE(form->Session.PortOpen(0));
  EXPECT_FALSE(form->Session.PortOpen(1)) << "no PC port for the second";
  form->close();
  EXPECT_FALSE(form->Session.PortOpen(0)) << "closed with the window";

  // A port that cannot be opened is said at once, with the system's reason.
  s.Com1 = "/dev/kestrava-no-such-port";
  Messages();
  form = Simulate();
  QApplication::processEvents();
  const QStringList shown = Messages();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains("The port /dev/kestrava-no-such-port cannot be used: ")) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains("No such file")) << shown[0].toStdString();
  EXPECT_TRUE(form->Session.Running()) << "the panel runs on without that port";

  // A port that vanishes while the panel runs (the far end closes) is said
  // once, in the words `kestrava-cli simulate` prints.
  auto vanishing = std::make_unique<SocatPair>();
  ASSERT_TRUE(vanishing->Ready());
  const std::string name = vanishing->a;
  s.Com1 = name;
  form = Simulate();
  form->Session.Advance(50);
  ASSERT_TRUE(form->Session.PortOpen(0));
  EXPECT_TRUE(Messages().isEmpty());
  vanishing.reset();
  for (int i = 0; i < 3; ++i) {
    form->Session.Advance(100);
    form->WindowTick();
    QApplication::processEvents();
  }
  const QStringList lost = Messages();
  ASSERT_EQ(lost.size(), 1);
  const std::string said = lost[0].toStdString(), start = "The port " + name + " cannot be used: ";
  const size_t at = said.find(start);
  ASSERT_NE(at, std::string::npos) << said;
  EXPECT_GT(said.size(), at + start.size()) << "the system's reason follows: " << said;
  EXPECT_TRUE(form->Session.Running());
}

TEST_F(Simulation, ThePageEditsTheSettingsAndShowsTheSecondPortOnlyForTwoPortModels)
{
  W->Compile();
  ASSERT_TRUE(W->tvProject->NodeOf(&Man().Simulation));
  Man().Simulation.OffLine = true;
  auto* page = Show<TFrameSimulation>(&Man().Simulation);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(NodeOf(&Man().Simulation)->icon(0).cacheKey(), ProjectImage(8).cacheKey());
  EXPECT_FALSE(page->ckbOnLine->isChecked());
  EXPECT_FALSE(page->cbxCom1->isEnabled());
  EXPECT_EQ(page->cbxCom1->itemText(0), Text(3701));
  EXPECT_FALSE(page->lblCom2->isHidden());
  EXPECT_EQ(page->DesignHeight, 112);
  page->ckbOnLine->click();
  EXPECT_FALSE(Man().Simulation.OffLine);
  EXPECT_TRUE(page->cbxCom1->isEnabled());
  EXPECT_EQ(NodeOf(&Man().Simulation)->icon(0).cacheKey(), ProjectImage(7).cacheKey());
  // A typed path is kept as typed; the first entry means no port.
  Type(page->cbxCom1, "/dev/pts/77");
  EXPECT_EQ(Man().Simulation.Com1, "/dev/pts/77");
  page->actRefresh->trigger();
  EXPECT_EQ(page->cbxCom1->currentText(), "/dev/pts/77");
  page->cbxCom2->setCurrentIndex(0);
  EXPECT_EQ(Man().Simulation.Com2, "");
  page->ckbMute->click();
  EXPECT_TRUE(Man().Simulation.Mute);
  SaveShot(W.get(), "simulation-page.png");

  // A model with one port: the second port's controls are hidden.
  const TZmModel* kp240 = TZmModels::Global().Find(1002);
  ASSERT_NE(kp240, nullptr);
  auto one = std::make_unique<TZmModel>();
  one->ID = 1099;
  one->Name = "KP1";
  one->COMCnt = 1;
  one->EditRect = kp240->EditRect;
  one->ROMSize = kp240->ROMSize;
  one->Edit = kp240->Edit;
  one->Valid = true;
  const TZmModel* model = one.get();
  TZmModels::Global().Add(std::move(one));
  ASSERT_TRUE(W->ConfirmClose());
  ASSERT_TRUE(W->NewProjectFor(model));
  W->Compile();
  page = Show<TFrameSimulation>(&Man().Simulation);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->lblCom2->isHidden());
  EXPECT_TRUE(page->cbxCom2->isHidden());
  EXPECT_EQ(page->DesignHeight, 80);
  EXPECT_EQ(W->dplBottom->height(), page->HostHeight() + 8);
}

TEST_F(Simulation, TheBuzzerSoundsThroughTheWindowUnlessMuted)
{
  TFormHMI* form = Simulate();
  ASSERT_NE(form, nullptr);
  QApplication::processEvents();
  EXPECT_GE(form->Beeper->Requests, 1) << "the panel beeps at power-up";
  Man().Simulation.Mute = true;
  form = Simulate();
  const int played = form->Beeper->Played;
  QApplication::processEvents();
  EXPECT_TRUE(form->Beeper->Muted);
  EXPECT_EQ(form->Beeper->Played, played);

  // The tone: a square wave of the frequency, for the duration.
  const QByteArray wave = TZmBeeper::Tone(1000, 100, 22050);
  ASSERT_EQ(wave.size(), 2205 * 2);
  int flips = 0;
  auto sample = [&](int i) { return int16_t(uint8_t(wave[2 * i]) | uint8_t(wave[2 * i + 1]) << 8); };
  for (int i = 1; i < 2205; ++i)
    if ((sample(i) > 0) != (sample(i - 1) > 0) && sample(i) != 0 && sample(i - 1) != 0) ++flips;
  EXPECT_NEAR(flips, 199, 2) << "two flips per period";
  EXPECT_EQ(sample(0), 0) << "no click at the start";
}

// On-line in the window: the demo's first port on a socat pseudo-terminal
// with a pymodbus slave on the other end. With the 1 ms timer running, the
// panel polls the slave and its values come onto the window's display.
TEST_F(Simulation, OnLineTheWindowShowsTheSlavesValues)
{
  SocatPair pty;
  ASSERT_TRUE(pty.Ready());
  QProcess slave;
  slave.start(QStringLiteral("/usr/bin/python3"),
              {KESTRAVA_SOURCE_DIR "/tests/peers/modbus_slave.py", "--port", QString::fromStdString(pty.b), "--parity", "E",
               "--hr", "10=123,11=456"});
  ASSERT_TRUE(slave.waitForStarted(10000));
  for (int i = 0; i < 200 && !slave.readAllStandardOutput().contains("ready"); ++i) slave.waitForReadyRead(50);
  TZmHMISimulation& s = Man().Simulation;
  s.Com1 = pty.a;
  s.OffLine = false;
  SimPage()->RunTimers = true;
  ASSERT_TRUE(W->Simulate());
  TFormHMI* form = SimPage()->FormHMI;
  ASSERT_NE(form, nullptr);
  const QImage offline = CliScreen(Demo, 2500);
  // Wall-clock time: the slave answers as a real peer does.
  QElapsedTimer clock;
  clock.start();
  bool lit = false;
  while (clock.elapsed() < 2500) {
    QApplication::processEvents();
    QThread::msleep(5);
    TZmSimView v;
    form->Session.Read(v, 0);
    lit = lit || v.LinkCounter > 0;
  }
  form->WindowTick();
  EXPECT_TRUE(lit) << "the link lamp shows the traffic";
  EXPECT_TRUE(form->Session.PortOpen(0));
  std::string first;
  EXPECT_GT(Differences(form->Display, offline, first), 0) << "the slave's values are on the display";
  SaveShot(form, "simulation-online.png");
  // The status line: on-line, the port's counters, everyone answering.
  const QString status = form->lblStatus->text();
  EXPECT_TRUE(status.startsWith("On-line")) << status.toStdString();
  EXPECT_TRUE(status.contains(QRegularExpression("COM1: requests [1-9][0-9]*, replies [1-9][0-9]*, timeouts 0")))
      << status.toStdString();
  EXPECT_FALSE(status.contains("No answer")) << status.toStdString();
  // The controller goes: the values stay on the panel, the status line says
  // they are stale and whose they are.
  slave.kill();
  slave.waitForFinished(5000);
  clock.restart();
  while (clock.elapsed() < 8000 && !form->lblStatus->text().contains("No answer from")) {
    QApplication::processEvents();
    QThread::msleep(5);
  }
  const QString silent = form->lblStatus->text();
  EXPECT_TRUE(silent.contains("No answer from " + NodeOf(Port(0)->Stations.front())->text(0))) << silent.toStdString();
  EXPECT_FALSE(silent.contains("timeouts 0")) << silent.toStdString();
  SaveShot(form, "simulation-online-no-answer.png");
  form->close();
}
