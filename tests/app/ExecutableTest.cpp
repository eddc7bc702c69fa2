// The editor as a user starts it: the real executable, offscreen, through its
// own main and nothing else. Its canvas must show each demo scene exactly as
// `kestrava-cli render` paints it, so a step that only a test program takes
// can never again hide an editor that shows opened scenes blank.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <set>

#include "ProgramRun.h"
#include "devices/Model.h"
#include "model/Project.h"
#include "model/Scenes.h"

namespace {

QString DataRoot() { return BuildDataRoot(); }

// "scene 1 canvas 339,117 240x128 zoom 100"
struct CanvasPlace {
  int Scene = 0, X = 0, Y = 0, W = 0, H = 0, Zoom = 0;
};
bool ParsePlace(const QString& out, CanvasPlace& c)
{
  static const QRegularExpression re(QStringLiteral(R"(scene (\d+) canvas (\d+),(\d+) (\d+)x(\d+) zoom (\d+))"));
  const auto m = re.match(out);
  if (!m.hasMatch()) return false;
  c = {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
       m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()};
  return true;
}

class Executable : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Home.isValid());
    Demo = Home.filePath("demo.ksv");
    ASSERT_TRUE(QFile::copy(DataRoot() + "/demo/demo.ksv", Demo));
  }
  // The demo's scene IDs, read the way every program reads a project.
  std::vector<int32_t> SceneIds()
  {
    std::unique_ptr<TZmHMI> root(NewObject<TZmHMI>());
    std::string error;
    EXPECT_TRUE(LoadProject(*root, Demo.toStdString(), error)) << error;
    std::vector<int32_t> ids;
    for (TZmSceneGroup* g : root->SceneGroups->Groups)
      for (TZmScene* s : g->Scenes) ids.push_back(s->ID);
    return ids;
  }
  // The editor's canvas against the command line's picture of the same scene:
  // every scene pixel is a zoom x zoom square of the canvas; the editor adds
  // only its dot grid (visible where nothing covers it).
  // Returns how many scene pixels differ from the background.
  int ExpectSameScene(const QImage& canvas, const QImage& render, int zoom, int sceneId)
  {
    EXPECT_FALSE(render.isNull());
    EXPECT_EQ(canvas.width(), render.width() * zoom / 100) << "scene " << sceneId;
    EXPECT_EQ(canvas.height(), render.height() * zoom / 100) << "scene " << sceneId;
    if (render.isNull() || canvas.size() != render.size() * zoom / 100) return 0;
    const QRgb grid = qRgb(0, 130, 0);  // 0x0400 as the canvas shows it
    const QRgb back = render.pixel(render.width() - 1, render.height() - 1);
    int wrong = 0, drawn = 0;
    for (int y = 0; y < render.height(); ++y)
      for (int x = 0; x < render.width(); ++x) {
        const QRgb want = render.pixel(x, y) | 0xFF000000u;
        if (want != back) ++drawn;
        for (int dy = 0; dy < zoom / 100; ++dy)
          for (int dx = 0; dx < zoom / 100; ++dx) {
            const QRgb got = canvas.pixel(x * zoom / 100 + dx, y * zoom / 100 + dy) | 0xFF000000u;
            const bool gridDot = x % 8 == 0 && y % 8 == 0 && got == grid;
            if (got == want || gridDot) continue;
            if (++wrong <= 3)
              ADD_FAILURE() << "scene " << sceneId << " pixel " << x << "," << y << ": canvas " << std::hex << got
                            << ", render " << want;
          }
      }
    EXPECT_EQ(wrong, 0) << "scene " << sceneId;
    return drawn;
  }
  QTemporaryDir Home;
  QString Demo;
};

TEST_F(Executable, EveryDemoSceneOnTheCanvasAsTheCommandLinePaintsIt)
{
  const std::vector<int32_t> ids = SceneIds();
  ASSERT_GE(ids.size(), 4u);
  int busy = 0;
  for (int32_t id : ids) {
    const QString win = Home.filePath(QStringLiteral("win-%1.png").arg(id));
    const QString canvas = Home.filePath(QStringLiteral("canvas-%1.png").arg(id));
    const QString render = Home.filePath(QStringLiteral("render-%1.png").arg(id));
    const ProgramRun editor = Start("kestrava", {"--screenshot", win, "--canvas", canvas, "--scene", QString::number(id), Demo},
                             Home.path());
    ASSERT_EQ(editor.Code, 0) << editor.Err.toStdString();
    CanvasPlace place;
    ASSERT_TRUE(ParsePlace(editor.Out, place)) << editor.Out.toStdString();
    EXPECT_EQ(place.Scene, id);
    const ProgramRun cli = Start("kestrava-cli", {"render", Demo, "--scene", QString::number(id), "-o", render}, Home.path());
    ASSERT_EQ(cli.Code, 0) << cli.Err.toStdString();
    const QImage shot(canvas), painted(render), window(win);
    // A blank canvas must not pass as equal to a blank picture: the demo's
    // first screens are full of objects.
    if (ExpectSameScene(shot, painted, place.Zoom, id) > 100) ++busy;
    // The canvas sits inside the front picture of the window as grabbed.
    ASSERT_FALSE(window.isNull());
    ASSERT_LE(place.X + place.W, window.width());
    ASSERT_LE(place.Y + place.H, window.height());
    EXPECT_EQ(window.copy(place.X, place.Y, place.W, place.H).convertToFormat(QImage::Format_RGB32),
              shot.convertToFormat(QImage::Format_RGB32))
        << "scene " << id;
  }
  EXPECT_GE(busy, 3);
}

TEST_F(Executable, TheScenesPropertyPageShowsBelowTheCanvas)
{
  const QString win = Home.filePath("page.png");
  const ProgramRun editor = Start("kestrava", {"--screenshot", win, "--scene", "2", Demo}, Home.path());
  ASSERT_EQ(editor.Code, 0) << editor.Err.toStdString();
  static const QRegularExpression re(QStringLiteral(R"(page (\w+) (\d+),(\d+) (\d+)x(\d+))"));
  const auto m = re.match(editor.Out);
  ASSERT_TRUE(m.hasMatch()) << editor.Out.toStdString();
  EXPECT_EQ(m.captured(1), "FrameScene");
  const QRect page(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt());
  CanvasPlace place;
  ASSERT_TRUE(ParsePlace(editor.Out, place));
  EXPECT_GE(page.top(), place.Y + place.H) << "below the canvas";
  EXPECT_GE(page.height(), 118) << "its design height";
  const QImage window(win);
  ASSERT_TRUE(QRect(QPoint(0, 0), window.size()).contains(page));
  // Not an empty grey area: its labels, boxes and buttons are drawn.
  std::set<QRgb> colours;
  const QImage area = window.copy(page);
  for (int y = 0; y < area.height(); y += 2)
    for (int x = 0; x < area.width(); x += 2) colours.insert(area.pixel(x, y));
  EXPECT_GT(colours.size(), 8u);
}

TEST_F(Executable, ASelectedObjectsPropertyPageShows)
{
  // Scene 2's first object is the lamp, its fifth the button that starts the pumps.
  struct Case {
    const char* index;
    const char* page;
  } cases[] = {{"0", "FrameLamp"}, {"5", "FrameButton"}};
  for (const Case& c : cases) {
    const QString win = Home.filePath(QStringLiteral("object-%1.png").arg(c.index));
    const QString alone = Home.filePath(QStringLiteral("object-page-%1.png").arg(c.index));
    const ProgramRun editor =
        Start("kestrava", {"--screenshot", win, "--scene", "2", "--select", c.index, "--page", alone, Demo}, Home.path());
    ASSERT_EQ(editor.Code, 0) << editor.Err.toStdString();
    static const QRegularExpression re(QStringLiteral(R"(page (\w+) (\d+),(\d+) (\d+)x(\d+))"));
    const auto m = re.match(editor.Out);
    ASSERT_TRUE(m.hasMatch()) << editor.Out.toStdString();
    EXPECT_EQ(m.captured(1), c.page);
    // The page alone is the part of the window where it shows.
    const QImage page(alone), window(win);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), QSize(m.captured(4).toInt(), m.captured(5).toInt()));
    const QRect at(m.captured(2).toInt(), m.captured(3).toInt(), page.width(), page.height());
    EXPECT_EQ(window.copy(at).convertToFormat(QImage::Format_RGB32), page.convertToFormat(QImage::Format_RGB32));
  }
  const ProgramRun bad = Start("kestrava", {"--screenshot", Home.filePath("z.png"), "--scene", "2", "--select", "99", Demo}, Home.path());
  EXPECT_EQ(bad.Code, 1);
  EXPECT_TRUE(bad.Err.contains("scene 2 has no object 99 (its objects are numbered from 0 to 11)")) << bad.Err.toStdString();
}

TEST_F(Executable, WithoutAnArgumentTheMostRecentProjectOpens)
{
  {
    // The settings file the editor reads in that home: "v1.0/RecentProject",
    // paths ended by CR LF.
    QSettings s(Home.filePath("config/Zm/Kestrava.conf"), QSettings::IniFormat);
    s.setValue("v1.0/RecentProject", Demo + "\r\n");
  }
  const QString win = Home.filePath("recent.png"), canvas = Home.filePath("recent-canvas.png");
  const ProgramRun editor = Start("kestrava", {"--screenshot", win, "--canvas", canvas}, Home.path());
  ASSERT_EQ(editor.Code, 0) << editor.Err.toStdString();
  CanvasPlace place;
  ASSERT_TRUE(ParsePlace(editor.Out, place)) << editor.Out.toStdString();
  const QString render = Home.filePath("recent-render.png");
  ASSERT_EQ(Start("kestrava-cli", {"render", Demo, "--scene", QString::number(place.Scene), "-o", render}, Home.path()).Code, 0);
  EXPECT_GT(ExpectSameScene(QImage(canvas), QImage(render), place.Zoom, place.Scene), 100);
}

TEST_F(Executable, AScreenshotOfNothingSaysWhy)
{
  const ProgramRun none = Start("kestrava", {"--screenshot", Home.filePath("x.png")}, Home.path());
  EXPECT_EQ(none.Code, 1);
  EXPECT_TRUE(none.Err.contains("no project")) << none.Err.toStdString();
  const ProgramRun missing = Start("kestrava", {"--screenshot", Home.filePath("y.png"), "--scene", "200", Demo}, Home.path());
  EXPECT_EQ(missing.Code, 1);
  EXPECT_TRUE(missing.Err.contains("no scene 200")) << missing.Err.toStdString();
  // A project that was named but cannot be opened: the reason, as the
  // interactive open says it, for the picture of the editor and of a run.
  QFile demo(Demo);
  ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
  const QByteArray bytes = demo.readAll();
  const QString cut = Home.filePath("BAD.ksv");
  QFile bad(cut);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(bytes.left(bytes.size() / 2));
  bad.close();
  const QString gone = Home.filePath("gone.ksv");
  const struct {
    QString File, Reason;
  } cases[] = {{cut, ": Compressed data is truncated"}, {gone, ": No such file or directory"}};
  for (const auto& c : cases)
    for (const QStringList& mode : {QStringList{}, QStringList{"--simulate", "500"}}) {
      const ProgramRun run = Start("kestrava", QStringList{"--screenshot", Home.filePath("z.png")} + mode + QStringList{c.File},
                                   Home.path());
      EXPECT_EQ(run.Code, 1);
      EXPECT_TRUE(run.Err.contains("kestrava: " + c.File + c.Reason)) << run.Err.toStdString();
    }
}

}  // namespace

TEST_F(Executable, F9RunsTheDemoInTheSimulationWindowAsTheCommandLineDoes)
{
  const QString win = Home.filePath("sim.png");
  const ProgramRun editor = Start("kestrava", {"--screenshot", win, "--simulate", "1500", Demo}, Home.path());
  ASSERT_EQ(editor.Code, 0) << editor.Err.toStdString();
  static const QRegularExpression re(QStringLiteral(R"(simulation scene (\d+) time (\d+) zoom (\d+) caption (.*)\n)"));
  const auto m = re.match(editor.Out);
  ASSERT_TRUE(m.hasMatch()) << editor.Out.toStdString();
  EXPECT_EQ(m.captured(1), "1");
  EXPECT_EQ(m.captured(3), "200");
  EXPECT_EQ(m.captured(4), "1 : Overview") << "the caption names the shown scene";
  const int ms = m.captured(2).toInt();
  EXPECT_GT(ms, 0) << "the panel's time ran";
  // The window at zoom 200 shows each panel pixel as 2 x 2 at twice EditLoc.
  const QString screen = Home.filePath("cli-screen.png");
  const ProgramRun cli = Start("kestrava-cli", {"simulate", Demo, "--for", QString::number(ms), "--screen", screen}, Home.path());
  ASSERT_EQ(cli.Code, 0) << cli.Err.toStdString();
  const QImage window(win), panel(screen);
  ASSERT_FALSE(window.isNull());
  ASSERT_FALSE(panel.isNull());
  const TZmModel* model = nullptr;
  std::unique_ptr<TZmHMI> root(NewObject<TZmHMI>());
  std::string error;
  ASSERT_TRUE(LoadProject(*root, Demo.toStdString(), error)) << error;
  TZmModels models;
  ASSERT_TRUE(models.LoadModelFolder((DataRoot() + "/model").toStdString(), ""));
  model = models.Find(root->ModelID);
  ASSERT_NE(model, nullptr);
  // The front picture 1:1, the status line under it.
  EXPECT_EQ(window.width(), model->Edit.Width);
  EXPECT_GT(window.height(), model->Edit.Height);
  const QPoint at(model->EditRect.Left * 2, model->EditRect.Top * 2);
  int wrong = 0;
  for (int y = 0; y < panel.height(); ++y)
    for (int x = 0; x < panel.width(); ++x)
      for (int d = 0; d < 4; ++d)
        if ((window.pixel(at + QPoint(2 * x + d % 2, 2 * y + d / 2)) & 0xFFFFFF) != (panel.pixel(x, y) & 0xFFFFFF)) ++wrong;
  EXPECT_EQ(wrong, 0);
}

TEST_F(Executable, AClickOnAPanelKeyChangesTheSimulatedScreen)
{
  const QString win = Home.filePath("sim-f2.png");
  const ProgramRun editor =
      Start("kestrava", {"--screenshot", win, "--simulate", "1200", "--click", "300:F2", Demo}, Home.path());
  ASSERT_EQ(editor.Code, 0) << editor.Err.toStdString();
  EXPECT_TRUE(editor.Out.contains("simulation scene 2 ")) << editor.Out.toStdString();
  EXPECT_TRUE(editor.Out.contains("caption 2 : Pumps")) << editor.Out.toStdString();
}

// "Types 75 into the level register": the real editor simulates the demo
// with simulated controllers and types 75 into the register table at 1000
// ms of the panel's time; one polling cycle later (the command line's trace
// tells how long one is) its display is the command line's with 0:HR12 set
// to 75 from the start.
TEST_F(Executable, AValueTypedIntoTheRegisterTableReachesThePanelWithinOnePollingCycle)
{
  const QString trace = Home.filePath("trace.txt");
  const ProgramRun traced =
      Start("kestrava-cli", {"simulate", Demo, "--controllers", "--for", "1000", "--trace", trace}, Home.path());
  ASSERT_EQ(traced.Code, 0) << traced.Err.toStdString();
  QFile f(trace);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The longest time between two sends of the same request, and the
  // longest wait for a reply.
  struct Line {
    int Time;
    bool Out;
    QString Bytes;
  };
  std::vector<Line> lines;
  static const QRegularExpression re(QStringLiteral(R"(^\s*(\d+)\s+COM1\s+([<>])\s+\S+\s+\S+\s+\S+\s+([0-9A-F ]+?)\s+\|)"));
  for (const QString& text : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
    const auto m = re.match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    lines.push_back({m.captured(1).toInt(), m.captured(2) == ">", m.captured(3)});
  }
  int cycle = 0, answer = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].Out) continue;
    if (i + 1 < lines.size() && !lines[i + 1].Out) answer = std::max(answer, lines[i + 1].Time - lines[i].Time);
    for (size_t j = i + 1; j < lines.size(); ++j)
      if (lines[j].Out && lines[j].Bytes == lines[i].Bytes) {
        cycle = std::max(cycle, lines[j].Time - lines[i].Time);
        break;
      }
  }
  ASSERT_GT(cycle, 0);
  const int within = cycle + answer + 10;  // and the next paint

  const QString win = Home.filePath("sim-75.png"), panel = Home.filePath("panel-75.png"), tools = Home.filePath("tools-75.png");
  const ProgramRun editor = Start("kestrava",
                                  {"--screenshot", win, "--simulate", QString::number(1000 + within), "--controllers", "--edit",
                                   "1000:0:HR12=75", "--panel", panel, "--tools", tools, Demo},
                                  Home.path());
  ASSERT_EQ(editor.Code, 0) << editor.Err.toStdString();
  static const QRegularExpression edited(QStringLiteral(R"(edit 0:HR12 at (\d+)\n)"));
  static const QRegularExpression shot(QStringLiteral(R"(simulation scene 1 time (\d+) )"));
  const auto e = edited.match(editor.Out), s = shot.match(editor.Out);
  ASSERT_TRUE(e.hasMatch() && s.hasMatch()) << editor.Out.toStdString();
  const int distance = s.captured(1).toInt() - e.captured(1).toInt();
  // The window's panel runs on its own clock: the picture comes a little
  // after the time asked (the exact distance is the in-process test's).
  EXPECT_GE(distance, within);
  EXPECT_LE(distance, within + 300) << "the picture was taken late";
  // The values typed are kept beside the project.
  EXPECT_TRUE(QFile::exists(Demo + ".sim.json"));
  QFile::remove(Demo + ".sim.json");

  const QString expected = Home.filePath("cli-75.png"), unset = Home.filePath("cli-0.png");
  for (const auto& [png, set] : {std::pair{expected, QStringLiteral("0:HR12=75")}, std::pair{unset, QStringLiteral("0:HR12=0")}}) {
    const ProgramRun cli = Start("kestrava-cli",
                                 {"simulate", Demo, "--controllers", "--set", set, "--for", s.captured(1), "--screen", png},
                                 Home.path());
    ASSERT_EQ(cli.Code, 0) << cli.Err.toStdString();
  }
  const QImage shown = QImage(panel).convertToFormat(QImage::Format_RGB32),
               want = QImage(expected).convertToFormat(QImage::Format_RGB32),
               zero = QImage(unset).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(shown.isNull());
  ASSERT_EQ(shown.size(), want.size());
  auto differ = [&](const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return n;
  };
  EXPECT_EQ(differ(shown, want), 0) << "the panel does not show 75";
  EXPECT_GT(differ(shown, zero), 0);
  EXPECT_FALSE(QImage(tools).isNull());
}
