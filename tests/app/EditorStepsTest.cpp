// The scene editor as a user works it: the real executable, offscreen,
// playing steps (--play) whose clicks and keys go in through Qt's own input
// path, so menus, shortcuts, focus and modal dialogs behave as for a person.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>
#include <utility>
#include <vector>

#include "devices/Bindings.h"
#include "devices/Devices.h"
#include "model/Buttons.h"
#include "model/Component.h"
#include "model/Displays.h"
#include "model/Project.h"
#include "model/Scenes.h"

namespace {

const QString kBuild = QStringLiteral(KESTRAVA_BUILD_DIR);

QString DataRoot()
{
  QString env = qEnvironmentVariable("KESTRAVA_DATA");
  return env.isEmpty() ? kBuild + "/data" : env;
}

// What a played run printed: "what: value" lines in order.
struct Played {
  int Code = -1;
  std::vector<std::pair<QString, QString>> Lines;
  QString Err;
  // Every value printed for `what`, in order.
  QStringList All(const QString& what) const
  {
    QStringList out;
    for (const auto& [w, v] : Lines)
      if (w == what) out << v;
    return out;
  }
};

class EditorSteps : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Home.isValid());
    Demo = Home.filePath("demo.ksv");
    ASSERT_TRUE(QFile::copy(DataRoot() + "/demo/demo.ksv", Demo));
    QFile::setPermissions(Demo, QFile::ReadOwner | QFile::WriteOwner);
  }
  // Runs the editor on a project with the steps; its settings live in a home of its own.
  Played Play(const QStringList& steps, const QString& project)
  {
    const QString file = Home.filePath(QStringLiteral("steps-%1.txt").arg(++Runs));
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream(&f) << steps.join('\n') << '\n';
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", Home.path());
    env.insert("XDG_CONFIG_HOME", Home.filePath(Config));
    env.insert("KESTRAVA_DATA", DataRoot());
    p.setProcessEnvironment(env);
    p.start(kBuild + "/kestrava", {"--play", file, project});
    Played r;
    if (!p.waitForFinished(180000)) {
      p.kill();
      p.waitForFinished();
      r.Err = "did not finish";
      return r;
    }
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Err = QString::fromUtf8(p.readAllStandardError());
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
      r.Lines.emplace_back(line.section(": ", 0, 0), line.section(": ", 1));
    return r;
  }
  std::unique_ptr<TZmHMI> Load(const QString& path)
  {
    std::unique_ptr<TZmHMI> root(NewObject<TZmHMI>());
    std::string error;
    EXPECT_TRUE(LoadProject(*root, path.toStdString(), error)) << error;
    return root;
  }
  void Save(TZmHMI& root, const QString& path)
  {
    std::string error;
    ASSERT_TRUE(SaveProject(root, path.toStdString(), error)) << error;
  }
  QTemporaryDir Home;
  QString Demo;
  QString Config = QStringLiteral("config");  // the settings a run starts with and leaves
  int Runs = 0;
};

}  // namespace

TEST_F(EditorSteps, TheZoomStaysPutWhateverIsSelected)
{
  // Every object of the screens that hold every kind (shapes, displays,
  // buttons, controls and inputs), one after the other, several at once and
  // none; on a maximised window as on the default one.
  std::unique_ptr<TZmHMI> root = Load(Demo);
  for (const char* size : {"1600 1000", "944 582"}) {
    SCOPED_TRACE(size);
    Config = QStringLiteral("config-%1").arg(QString(size).replace(' ', 'x'));  // no zoom remembered from the other size
    QStringList steps = {QStringLiteral("size %1").arg(size), "wait 300"};
    int clicks = 0;
    for (int id : {1, 2, 4}) {
      TZmScene* scene = root->SceneGroups->FindScene(id);
      ASSERT_NE(scene, nullptr);
      steps << QStringLiteral("scene %1").arg(id) << "print zoom";
      for (size_t i = 0; i < scene->ComponentGroup->Count(); ++i, ++clicks)
        steps << QStringLiteral("click object:%1").arg(i) << "print zoom" << "print page";
      steps << "click object:0" << "click object:1 shift" << "print zoom" << "print page";
      steps << "click canvas:0,0" << "print zoom" << "key Escape" << "print zoom";
    }
    // The user's own zoom stays just the same.
    steps << "key Ctrl++" << "print zoom" << "click object:0" << "print zoom" << "click object:1" << "print zoom"
          << "scene 2" << "print zoom" << "click object:5" << "print zoom";
    const Played run = Play(steps, Demo);
    ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
    const QStringList zooms = run.All("zoom");
    ASSERT_EQ(zooms.size(), clicks + 3 * 4 + 5);
    const QString first = zooms.front();
    EXPECT_GE(first.toInt(), 100);
    for (int i = 0; i < zooms.size() - 5; ++i) EXPECT_EQ(zooms[i], first) << "zoom " << i;
    for (int i = zooms.size() - 5; i < zooms.size(); ++i) EXPECT_EQ(zooms[i].toInt(), first.toInt() + 100) << "zoom " << i;
    // Every kind of page showed below in the meantime, and none for several
    // (at 100 % a click in the middle of a small object may find the one
    // drawn over it: there the kinds are fewer).
    QStringList pages = run.All("page");
    const bool large = first.toInt() > 100;
    for (const char* page : {"FrameRectangle", "FrameLine", "FrameLamp", "FrameNum", "FrameButton", "FrameEditNum", "none"})
      if (large) {
        EXPECT_TRUE(pages.contains(page)) << page << " in " << pages.join(' ').toStdString();
      }
    pages.removeDuplicates();
    EXPECT_GE(pages.size(), 12) << pages.join(' ').toStdString();
  }
}

TEST_F(EditorSteps, CopyAndPasteFollowTheSelectionWhereverTheFocusWent)
{
  // After a menu was opened and closed (the focus is left on the menu bar),
  // after a click on the tree and after a page's button: Ctrl+C and Ctrl+V
  // work on the selected objects.
  struct Case {
    const char* what;
    QStringList away;
  } cases[] = {
      {"the Edit menu opened and closed", {"click menubar:miEdit", "key Escape"}},
      {"the View menu opened and closed", {"click menubar:miView", "key Escape"}},
      {"a click on the tree", {"click \"node:2 : Pumps\""}},
      {"a page's choice box opened and closed", {"click widget:cbxAction", "key Escape"}},
  };
  QStringList steps = {"scene 2"};
  for (const Case& c : cases)
    steps << "click object:5" << c.away << "print focus" << "print actions" << "key Ctrl+C" << "key Ctrl+V" << "print count"
          << "print selection" << "print page" << "key Ctrl+Z" << "print selection";
  const Played run = Play(steps, Demo);
  ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
  const QStringList focus = run.All("focus"), actions = run.All("actions"), counts = run.All("count"),
                    selections = run.All("selection"), pages = run.All("page");
  ASSERT_EQ(counts.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_NE(focus[i], "ccEdit") << "the focus really went elsewhere";
    EXPECT_TRUE(actions[i].startsWith("cut=1 copy=1")) << actions[i].toStdString();
    EXPECT_EQ(counts[i], "13");
    // The copy lands a grid step off the original, selected, its page
    // below; undoing the paste selects the original again.
    EXPECT_EQ(selections[2 * i], "1 12=40,60,88,79");
    EXPECT_EQ(selections[2 * i + 1], "1 5=32,52,80,71");
    EXPECT_EQ(pages[i], "FrameButton");
  }
}

TEST_F(EditorSteps, ARightClickSelectsAndOffersTheCommandsOfWhatIsUnderIt)
{
  const Played run = Play({"scene 2",
                           // On an object: it alone is selected, the object's commands.
                           "click object:6 right", "print menu", "print selection", "key Escape",
                           // On an object of the selection: the selection stays.
                           "click object:5", "click object:6 shift", "click object:5 right", "print selection", "print menu",
                           "key Escape",
                           // On empty canvas: nothing selected, the screen's commands.
                           "click canvas:230,120 right", "print selection", "print menu", "key Escape",
                           // Properties goes to the first field of the object's page.
                           "click object:0 right", "click menuitem:actProperties", "print page", "print focus",
                           // Paste where the menu was opened.
                           "click object:5", "key Ctrl+C", "click canvas:150,100 right", "click menuitem:actPasteHere",
                           "print selection", "print page"},
                          Demo);
  ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
  const QStringList menus = run.All("menu"), selections = run.All("selection");
  ASSERT_EQ(menus.size(), 3);
  EXPECT_EQ(menus[0], "Cut|Copy|[Paste]|Delete|-|Bring to Front|Send to Back|Bring Forward|Send Backward|-|[Group]|"
                      "[Ungroup]|-|[Arrange>]|-|Properties");
  EXPECT_EQ(menus[1], "Cut|Copy|[Paste]|Delete|-|Bring to Front|Send to Back|Bring Forward|Send Backward|-|Group|"
                      "[Ungroup]|-|Arrange>|-|[Properties]");
  EXPECT_EQ(menus[2], "[Paste]|Select All|-|Screen Properties");
  ASSERT_EQ(selections.size(), 4);
  EXPECT_EQ(selections[0], "1 6=84,52,132,71");
  EXPECT_EQ(selections[1], "2 5=32,52,80,71 6=84,52,132,71");
  EXPECT_EQ(selections[2], "0");
  EXPECT_EQ(selections[3], "1 12=150,100,198,119") << "pasted at the pointer";
  EXPECT_EQ(run.All("page"), QStringList({"FrameLamp", "FrameButton"}));
  EXPECT_EQ(run.All("focus"), QStringList({"cbxFormat"}));
}

TEST_F(EditorSteps, ARowOfButtonsIsAlignedAndSpacedInThreeCommands)
{
  // Four buttons of three widths, out of line, on a new empty screen of the demo.
  std::unique_ptr<TZmHMI> root = Load(Demo);
  ASSERT_EQ(root->SceneGroups->FindScene(9), nullptr);
  TZmScene* scene = TZmScene::Create(root->SceneGroups->Groups.front());
  scene->ID = 9;
  const TZmRectValue start[] = {{10, 40, 49, 59}, {60, 45, 109, 64}, {130, 38, 169, 57}, {190, 50, 219, 69}};
  for (const TZmRectValue& r : start) CreateComponent<TZmButton>(scene->ComponentGroup)->SetBounds(r.Left, r.Top, r.Right, r.Bottom);
  const QString project = Home.filePath("row.ksv");
  Save(*root, project);
  // Each command by another way in; the positions after each.
  struct Case {
    const char* what;
    QStringList steps;
    const char* rects;
  } cases[] = {
      {"select all", {"click canvas:5,5", "key Ctrl+A"}, "10,40,49,59 60,45,109,64 130,38,169,57 190,50,219,69"},
      {"align top from the tool bar", {"click widget:btnAlign+10,10"}, "10,38,49,57 60,38,109,57 130,38,169,57 190,38,219,57"},
      {"distribute from the Edit menu",
       {"click menubar:miEdit", "click menuitem:miArrange", "click menuitem:actDistributeH"},
       "10,38,49,57 67,38,116,57 133,38,172,57 190,38,219,57"},
      {"same width from the context menu",
       {"click object:1 right", "click menuitem:miArrange", "click menuitem:actSameWidth"},
       "10,38,39,57 67,38,96,57 133,38,162,57 190,38,219,57"},
      {"undo", {"key Ctrl+Z"}, "10,38,49,57 67,38,116,57 133,38,172,57 190,38,219,57"},
      {"undo", {"key Ctrl+Z"}, "10,38,49,57 60,38,109,57 130,38,169,57 190,38,219,57"},
      {"undo", {"key Ctrl+Z"}, "10,40,49,59 60,45,109,64 130,38,169,57 190,50,219,69"},
      {"redo", {"key Ctrl+Y"}, "10,38,49,57 60,38,109,57 130,38,169,57 190,38,219,57"},
  };
  QStringList steps = {"size 1600 1000", "scene 9"};
  for (const Case& c : cases) steps << c.steps << "print rects 0 1 2 3" << "print selection";
  const Played run = Play(steps, project);
  ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
  const QStringList rects = run.All("rects 0 1 2 3"), selections = run.All("selection");
  ASSERT_EQ(rects.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(rects[i], cases[i].rects) << i << ": " << cases[i].what;
    // The four stay selected through every command, undo and redo.
    EXPECT_TRUE(selections[i].startsWith("4 ")) << i << ": " << cases[i].what << ": " << selections[i].toStdString();
  }
}

TEST_F(EditorSteps, ThePickerOpensOnTheFieldsAddressAndTakesTypedDigits)
{
  // The start button writes a holding register of a second station, the
  // lamp reads a word of the panel's own memory.
  std::unique_ptr<TZmHMI> root = Load(Demo);
  TZmDevice* port = root->Devices->Devices.at(0);
  TZmStation* first = port->Station(0);
  ASSERT_NE(first, nullptr);
  auto* second = NewObject<TZmStation>();
  second->Owner = port;
  second->ID = 2;
  second->StationNum = 2;
  second->ControllerUID = first->ControllerUID;
  port->Stations.push_back(second);
  TZmScene* pumps = root->SceneGroups->FindScene(2);
  static_cast<TZmButton*>(pumps->ComponentGroup->Item(5))->WriteValue->WriteValue->Expression = "2:HR7";
  static_cast<TZmLamp*>(pumps->ComponentGroup->Item(0))->ReadValue->ReadValue->Expression = "LW12";
  const QString project = Home.filePath("picker.ksv");
  Save(*root, project);
  const Played run = Play({"scene 2", "click object:5",
                           // Opens on 2:HR7; digits typed join, Backspace takes one back, Enter takes it.
                           "click widget:btnWriteAddr", "print picker", "type 3", "print picker", "key Backspace", "type 45",
                           "print picker", "shot " + Home.filePath("picker.png"), "key Return", "print field edtWriteAddr",
                           // Esc leaves the field as it was.
                           "click widget:btnWriteAddr", "print picker", "type 9", "key Escape", "print field edtWriteAddr",
                           // The panel's memory, without a station.
                           "click object:0", "click widget:btnRead", "print picker", "type 0", "key Return",
                           "print field edtRead"},
                          project);
  ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
  const QStringList picker = run.All("picker");
  ASSERT_EQ(picker.size(), 5);
  auto part = [&](int i, int n) { return picker[i].section(" | ", n, n); };
  EXPECT_TRUE(part(0, 0).startsWith("HR")) << picker[0].toStdString();
  EXPECT_EQ(part(0, 1), "7");
  EXPECT_EQ(part(0, 2), "2:HR7");
  EXPECT_EQ(part(0, 3), "ok=1");
  EXPECT_EQ(part(0, 4), "whole=1") << "every row shows whole";
  EXPECT_EQ(part(1, 2), "2:HR73");
  EXPECT_EQ(part(2, 2), "2:HR745");
  EXPECT_EQ(run.All("field edtWriteAddr"), QStringList({"2:HR745", "2:HR745"}));
  EXPECT_EQ(part(3, 2), "2:HR745") << "opens on the address the field holds now";
  EXPECT_TRUE(part(4, 0).startsWith("LW")) << picker[4].toStdString();
  EXPECT_EQ(part(4, 2), "LW12");
  EXPECT_EQ(run.All("field edtRead"), QStringList({"LW120"}));
  const QImage shot(Home.filePath("picker.png"));
  ASSERT_FALSE(shot.isNull());
  QDir().mkpath(kBuild + "/shots");
  EXPECT_TRUE(shot.save(kBuild + "/shots/picker-typed.png"));
}

TEST_F(EditorSteps, AtTheDefaultSizeAButtonPageAndEveryPaletteCategoryCanBeReached)
{
  const QString shot = kBuild + "/shots/editor-default-button-page.png";
  QDir().mkpath(kBuild + "/shots");
  const Played run = Play({"size 944 582", "scene 2", "click object:5", "print pagearea", "print palette", "print zoom",
                           "shot " + shot, "click widget:catButton", "print palette", "click tool:actBtnStatusSet",
                           "click canvas:150,100", "print page", "print selection"},
                          Demo);
  ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
  // The page keeps its height and its area scrolls to the rest of it.
  const QStringList area = run.All("pagearea").value(0).split(' ');
  ASSERT_EQ(area.size(), 6) << run.All("pagearea").value(0).toStdString();
  const int page = area[1].toInt(), room = area[3].toInt(), scroll = area[5].toInt();
  EXPECT_GE(page, 236);
  EXPECT_EQ(scroll, std::max(0, page - room));
  EXPECT_EQ(run.All("palette"), QStringList({"5/5", "5/5"})) << "every category's header can be clicked";
  EXPECT_EQ(run.All("page"), QStringList({"FrameStatusSetButton"})) << "a tool of the third category placed";
  EXPECT_TRUE(run.All("selection").value(0).startsWith("1 12=")) << run.All("selection").value(0).toStdString();
  EXPECT_FALSE(QImage(shot).isNull());
}

TEST_F(EditorSteps, EachProjectOpensAtTheZoomItWasLeftAt)
{
  const QString other = Home.filePath("other.ksv");
  ASSERT_TRUE(QFile::copy(Demo, other));
  const Played first = Play({"size 1200 800", "scene 2", "print zoom", "key Ctrl++", "key Ctrl++", "print zoom"}, Demo);
  ASSERT_EQ(first.Code, 0) << first.Err.toStdString();
  const QStringList zooms = first.All("zoom");
  ASSERT_EQ(zooms.size(), 2);
  EXPECT_EQ(zooms[1].toInt(), zooms[0].toInt() + 200);
  const Played again = Play({"scene 1", "print zoom"}, Demo);
  ASSERT_EQ(again.Code, 0) << again.Err.toStdString();
  EXPECT_EQ(again.All("zoom"), QStringList({zooms[1]})) << "the zoom it was left at";
  const Played elsewhere = Play({"scene 1", "print zoom"}, other);
  ASSERT_EQ(elsewhere.Code, 0) << elsewhere.Err.toStdString();
  EXPECT_EQ(elsewhere.All("zoom"), QStringList({zooms[0]})) << "another project: fitted to the window as it was left";
}
