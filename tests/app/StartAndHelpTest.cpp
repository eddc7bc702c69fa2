// The main window as a new user meets it: the start panel, New and its
// cancels, the demo, where the file dialogs start, the caption of a project
// without a file, help and the keys of the window and its tree.
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "PagesFixture.h"
#include "app/dialogs/FormModel.h"
#include "app/dialogs/FormShortcuts.h"
#include "app/editor/SceneEditor.h"
#include "app/shell/StartPanel.h"
#include "compiler/CompilerMan.h"
#include "devices/Model.h"

namespace {

void SaveShot(QWidget* w, const QString& name)
{
  QDir().mkpath(QStringLiteral(KESTRAVA_BUILD_DIR "/shots"));
  w->grab().save(QStringLiteral(KESTRAVA_BUILD_DIR "/shots/") + name);
}

class StartWindow : public DemoWindow {
protected:
  // Gives the tests the open project's root object by reference, so edits made through it inside
  // PageEdit land in the window's project.
  TZmHMI& Root() { return W->Root(); }
  // The project as it stands, to see that nothing changed.
  TZmSnapshot Snapshot() { return W->ProjectSnapshot(); }
};

}  // namespace

// Each cancel path must leave the project, its modified flag, its undo history, its tree and its
// caption exactly as they were; only answering No replaces the project.
TEST_F(StartWindow, NewKeepsTheOpenProjectUntilItIsReplaced)
{
  ASSERT_TRUE(W->OpenFile(Demo, false));
  W->PageEdit("test", [&] { Root().Title = "Changed"; });
  ASSERT_TRUE(W->Modified);
  const TZmSnapshot before = Snapshot();
  const TZmModel* kp320 = TZmModels::Global().FindByName("KP320");
  ASSERT_NE(kp320, nullptr);
  struct Case {
    const char* name;
    // A null model stands for Cancel in the chooser, so NewProject stops before any prompt.
    const TZmModel* model;       // the model chooser's answer (none: Cancel)
    std::deque<int> answers;     // the save prompt
    // An empty queue makes the scripted Save As return no name, which cancels the save after Yes.
    std::deque<QString> files;   // Save As
  } cases[] = {
      {"Cancel in the model chooser", nullptr, {}, {}},
      {"Cancel in the save prompt", kp320, {ZmMb::IdCancel}, {}},
      {"Yes, then Cancel in Save As", kp320, {ZmMb::IdYes}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counts chooser calls so each NewProject is shown to ask for a model exactly once.
    int chooser = 0;
    W->ChooseModel = [&] {
      ++chooser;
      // The project is still there while the model is chosen.
      EXPECT_TRUE(W->HasProject());
      return c.model;
    };
    W->FileName.clear();  // Yes must ask where to save
    W->UpdateCaption();
    // The script is reset each round so Asked holds only this round's prompts.
    Script->Answers = c.answers;
    Script->FileNames = c.files;
    Script->Asked.clear();
    EXPECT_FALSE(W->NewProject());
    EXPECT_EQ(chooser, 1);
    // The chooser runs before the save prompt: the cancelled chooser gives 0 prompts, the other
    // two cases give 1.
    EXPECT_EQ(Script->Asked.size(), c.model ? 1 : 0) << "the prompt only once a model is chosen";
    EXPECT_TRUE(W->HasProject());
    EXPECT_TRUE(W->Modified);
    EXPECT_EQ(Root().Title, "Changed");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(W->actUndo->isEnabled()) << "the history stays";
    EXPECT_EQ(W->tvProject->topLevelItemCount(), 2);
    // The caption shows Untitled because FileName was cleared, and the star because Modified is
    // still set.
    EXPECT_EQ(W->windowTitle(), "Kestrava : [Untitled *]");
  }
  // No: the changes are given up and the new project opens.
  W->ChooseModel = [&] { return kp320; };
  // IdNo discards the changes without saving, so no Save As is needed.
  Script->Answers = {ZmMb::IdNo};
  ASSERT_TRUE(W->NewProject());
  EXPECT_EQ(Root().ModelID, kp320->ID);
  EXPECT_EQ(W->windowTitle(), "Kestrava : [Untitled]");
  W->PageEdit("test", [&] { Root().Title = "New one"; });
  EXPECT_EQ(W->windowTitle(), "Kestrava : [Untitled *]") << "a project without a file shows its mark too";
}

TEST_F(StartWindow, TheStartPanelOffersNewOpenTheDemoAndTheRecentProjects)
{
  // Lets pending layout and show events run so the start panel's visibility is current.
  QApplication::processEvents();
  TZmStartPanel* start = W->pnlStart;
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->isVisible()) << "the empty window is not an empty grey area";
  EXPECT_EQ(start->btnStartNew->defaultAction(), W->actNewFile);
  EXPECT_EQ(start->btnStartOpen->defaultAction(), W->actOpenFile);
  EXPECT_EQ(start->btnStartDemo->defaultAction(), W->actOpenDemo);
  EXPECT_EQ(start->btnStartDemo->text(), "Open the demo");
  EXPECT_FALSE(start->lvRecent->isVisible()) << "no recent projects on a first start";
  SaveShot(W.get(), "start-panel-first.png");

  // The demo opens as a new project: its file in the data folder is kept.
  ASSERT_TRUE(QFileInfo(W->DemoPath()).isFile());
  // The button runs the window's open-demo action through its default action.
  start->btnStartDemo->click();
  ASSERT_TRUE(W->HasProject());
  EXPECT_TRUE(W->FileName.isEmpty());
  EXPECT_EQ(W->ProposedName, "demo");
  EXPECT_FALSE(start->isVisible());
  EXPECT_EQ(W->windowTitle(), "Kestrava : [Untitled]");
  // The demo in the data folder is kept out of Recent, so opening it adds nothing there.
  EXPECT_TRUE(W->Recent.Files.isEmpty()) << "the data folder's demo is no recent project";
  // Saving asks where, in the documents folder, with the demo's name.
  Script->FileNames = {};
  EXPECT_FALSE(W->Save());
  ASSERT_EQ(Script->Folders.size(), 1);
  EXPECT_EQ(QFileInfo(Script->Folders[0]).fileName(), "demo.ksv");
  EXPECT_EQ(QFileInfo(Script->Folders[0]).absolutePath(), W->DocumentsFolder());
  EXPECT_FALSE(W->DocumentsFolder().startsWith(DataRoot()));

  // Projects opened since are listed from 1; a click opens one.
  const QString other = Dir.filePath("other.ksv");
  ASSERT_TRUE(QFile::copy(Demo, other));
  ASSERT_TRUE(W->ConfirmClose());
  ASSERT_TRUE(W->OpenFile(Demo, false));
  ASSERT_TRUE(W->ConfirmClose());
  ASSERT_TRUE(W->OpenFile(other, false));
  ASSERT_TRUE(W->ConfirmClose());
  EXPECT_TRUE(start->isVisible());
  // The entries show the folder with native separators, so the expected text is built the same
  // way.
  const QString dir = QDir::toNativeSeparators(Dir.path());
  // Entry format: number, three spaces, file name, three spaces, folder.
  EXPECT_EQ(start->RecentEntries(), (QStringList{"1   other.ksv   " + dir, "2   demo.ksv   " + dir}));
  // The ampersand makes the digit the menu entry's mnemonic; the entry itself carries the absolute
  // path.
  EXPECT_EQ(W->pmOpenFile->actions().last()->text(), "&2 : " + QFileInfo(Demo).absoluteFilePath());
  SaveShot(W.get(), "start-panel-recent.png");
  QListWidgetItem* second = start->lvRecent->item(1);
  const QRect r = start->lvRecent->visualItemRect(second);
  // Items of a QListWidget take mouse events through its viewport, at coordinates within the
  // viewport.
  QTest::mouseClick(start->lvRecent->viewport(), Qt::LeftButton, {}, r.center());
  // Runs the event loop for 50 ms so the click's handling finishes before the checks.
  QTest::qWait(50);
  EXPECT_EQ(W->FileName, QFileInfo(Demo).absoluteFilePath());
  EXPECT_FALSE(start->isVisible());
  // The file dialogs start in the folder of the projects, not the data folder.
  EXPECT_EQ(W->DialogFolder(), QFileInfo(Demo).absolutePath());
  W->Recent.Files.prepend(W->DemoPath());
  EXPECT_EQ(W->DialogFolder(), QFileInfo(Demo).absolutePath()) << "the data folder's demo does not count";
  W->Recent.Files = {W->DemoPath()};
  EXPECT_EQ(W->DialogFolder(), W->DocumentsFolder());
}

TEST_F(StartWindow, HelpOpensTheUserGuideAndListsEveryShortcut)
{
  QUrl opened;
  // Captures the URL instead of launching a browser; returning true reports that the URL opened.
  W->OpenUrl = [&](const QUrl& url) {
    opened = url;
    return true;
  };
  // Key clicks reach the window's shortcuts only once it is the active window.
  W->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(W.get()));
  QTest::keyClick(W.get(), Qt::Key_F1);
  ASSERT_TRUE(opened.isLocalFile()) << opened.toString().toStdString();
  // Canonical paths are compared so symlinks or relative parts in either path do not matter.
  EXPECT_EQ(QFileInfo(opened.toLocalFile()).canonicalFilePath(), QFileInfo(DataRoot() + "/1033/guide.html").canonicalFilePath());
  QFile guide(opened.toLocalFile());
  ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(guide.readAll());
  // The README's editor and command-line sections, as a page.
  for (const char* part : {"<h2>Editor</h2>", "<h2>Command line</h2>", "\nkestrava-cli simulate FILE",
                           "<li>The project tree holds ports", "Ctrl+Alt+S"})
    EXPECT_TRUE(html.contains(QLatin1String(part))) << part;
  EXPECT_FALSE(html.contains("## ")) << "no Markdown left";
  EXPECT_FALSE(html.contains("Folder map")) << "only those sections";
  EXPECT_TRUE(W->miHelp->actions().contains(W->actUserGuide));
  EXPECT_TRUE(W->miHelp->actions().contains(W->actShortcuts));
  EXPECT_TRUE(W->miHelp->actions().contains(W->actAbout));

  // Triggering the action creates the dialog and stores it in W->FormShortcuts.
  W->actShortcuts->trigger();
  ASSERT_NE(W->FormShortcuts, nullptr);
  const QStringList rows = W->FormShortcuts->Rows();
  // Every shortcut of every command of the window is listed.
  int commands = 0;
  // Every QAction child is checked, one shortcut at a time; the first '|' field of a row may list
  // several keys separated by ", ".
  for (QAction* a : W->findChildren<QAction*>())
    for (const QKeySequence& k : a->shortcuts()) {
      ++commands;
      const QString keys = k.toString(QKeySequence::NativeText);
      EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const QString& r) { return r.section('|', 0, 0).split(", ").contains(keys); }))
          << keys.toStdString() << " of " << a->objectName().toStdString();
    }
  // Counts shortcuts rather than actions, so an action with two shortcuts counts twice.
  EXPECT_GT(commands, 20);
  // These keys are not all tied to one action. The startsWith test is needed for "Backspace, Esc",
  // which splitting on ", " breaks into two parts that never equal the whole.
  for (const char* keys : {"Ctrl+Q", "Ctrl+W", "Ctrl+Shift+S", "Ctrl+Alt+S", "F1", "Arrow keys", "Backspace, Esc"})
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const QString& r) { return r.startsWith(QLatin1String(keys) + '|') ||
                                                                                       r.section('|', 0, 0).split(", ").contains(keys); }))
        << keys;
  EXPECT_EQ(W->FormShortcuts->windowTitle(), "Keyboard Shortcuts");
  SaveShot(W->FormShortcuts, "keyboard-shortcuts.png");
  W->FormShortcuts->close();

  // A language folder without its guide: the English one; none at all is
  // said, not opened.
  QTemporaryDir bare;
  // The copied folder has the string tables but no guide.html, so the language loads yet has no
  // guide.
  ASSERT_TRUE(QDir().mkpath(bare.filePath("1033")));
  for (const char* f : {"StrTab.ini", "StrRes.ini"})
    ASSERT_TRUE(QFile::copy(DataRoot() + "/1033/" + f, bare.filePath(QStringLiteral("1033/") + f)));
  TZmLanguageResources other(bare.path().toStdString());
  // SelectLanguage gives 0 here for success with the bare folder.
  ASSERT_EQ(other.SelectLanguage(1033), 0);
  SetAppLanguage(&other);
  opened.clear();
  Script->Asked.clear();
  // With no guide for the language, ShowUserGuide opens nothing and shows one message naming
  // guide.html.
  EXPECT_FALSE(W->ShowUserGuide());
  EXPECT_TRUE(opened.isEmpty());
  ASSERT_EQ(Script->Asked.size(), 1);
  EXPECT_TRUE(Script->Asked[0].contains("guide.html")) << Script->Asked[0].toStdString();
  // Puts back the fixture's language so the rest of the test and later tests see the real data
  // folder.
  SetAppLanguage(Language.get());
  // A machine without a browser: the message says where the guide is.
  W->OpenUrl = [](const QUrl&) { return false; };
  Script->Asked.clear();
  EXPECT_FALSE(W->ShowUserGuide());
  ASSERT_EQ(Script->Asked.size(), 1);
  EXPECT_TRUE(Script->Asked[0].contains(QDir::toNativeSeparators(QFileInfo(DataRoot() + "/1033/guide.html").absoluteFilePath())))
      << Script->Asked[0].toStdString();
}

TEST_F(StartWindow, CtrlWClosesCtrlShiftSSavesAsAndCtrlQQuits)
{
  ASSERT_TRUE(W->OpenFile(Demo, false));
  W->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(W.get()));
  // The empty queue cancels Save As; Folders is cleared so only this shortcut's request is
  // counted.
  Script->FileNames = {};
  Script->Folders.clear();
  QTest::keyClick(W.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(Script->Folders.size(), 1) << "Save As asked where";
  // The suggested name comes from the opened file, demo.ksv.
  EXPECT_EQ(QFileInfo(Script->Folders[0]).fileName(), "demo.ksv");
  QTest::keyClick(W.get(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(W->HasProject());
  EXPECT_TRUE(W->pnlStart->isVisible());
  QTest::keyClick(W.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(W->isVisible()) << "the window closed";
}

TEST_F(StartWindow, DeleteOnATreeNodeRunsItsDeleteCommandAsOneUndoStep)
{
  ASSERT_TRUE(W->OpenFile(Demo, false));
  // Looks a scene up by its id across all groups.
  auto scene = [&](int32_t id) { return Root().SceneGroups->FindScene(id); };
  // Scenes are counted over every group because the deleted screen may sit in any of them.
  auto scenes = [&] {
    size_t n = 0;
    for (TZmSceneGroup* g : Root().SceneGroups->Groups) n += g->Count();
    return n;
  };
  struct Case {
    const char* name;
    // Looked up through functions on each round, after the previous round's Undo, rather than kept
    // as stored pointers.
    std::function<TZmPersistent*()> object;
    std::function<size_t()> count;
  } cases[] = {
      {"a screen", [&] { return static_cast<TZmPersistent*>(scene(3)); }, scenes},
      {"an alarm", [&] { return static_cast<TZmPersistent*>(Root().Alarms->Item(0)); }, [&] { return Root().Alarms->Count(); }},
      {"a station", [&] { return static_cast<TZmPersistent*>(Root().Devices->Device(0)->Stations.front()); },
       [&] { return Root().Devices->Device(0)->Stations.size(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZmPersistent* o = c.object();
    ASSERT_NE(o, nullptr);
    const size_t before = c.count();
    // The undo index before the key press, so the deletion must add exactly one step.
    const size_t steps = W->UndoStack.Index();
    ASSERT_TRUE(W->SelectNode(o));
    W->tvProject->setFocus();
    QTest::keyClick(W->tvProject, Qt::Key_Delete);
    EXPECT_EQ(c.count(), before - 1);
    EXPECT_EQ(W->UndoStack.Index(), steps + 1);
    W->Undo();
    EXPECT_EQ(c.count(), before);
    // After Undo the tree must still have exactly one selected row.
    EXPECT_EQ(W->tvProject->selectedItems().size(), 1);
  }
  // Nodes without a delete command keep their node.
  ASSERT_TRUE(W->SelectNode(&Root()));
  QTest::keyClick(W->tvProject, Qt::Key_Delete);
  EXPECT_TRUE(W->HasProject());
  EXPECT_EQ(W->tvProject->currentItem(), W->tvProject->NodeOf(&Root()));
}

TEST_F(StartWindow, TheTreeShowsOneSelectedRowAfterEveryUndoAndRedo)
{
  ASSERT_TRUE(W->OpenFile(Demo, false));
  // Index after opening; an even round (Ctrl+Z) returns to it, an odd round (Ctrl+Y) moves one
  // step past it.
  const size_t steps = W->UndoStack.Index();
  TZmSceneGroups& groups = *Root().SceneGroups;
  ASSERT_GE(groups.Count(), 2u);
  // A scene dragged into the other group, undone and redone with the keys
  // (Ctrl is down while the tree is rebuilt and its node selected).
  TZmScene* moved = groups.Item(0)->Item(0);
  // Drop moves the scene into the second group as one undo step.
  ASSERT_TRUE(W->tvProject->Drop(moved, groups.Item(1)));
  W->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(W.get()));
  for (int round = 0; round < 4; ++round) {
    // Ctrl is held while the tree is rebuilt, which must not extend the selection to a second row.
    QTest::keyClick(W.get(), round % 2 == 0 ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(W->UndoStack.Index(), round % 2 == 0 ? steps : steps + 1) << "round " << round;
    const QList<QTreeWidgetItem*> selected = W->tvProject->selectedItems();
    ASSERT_EQ(selected.size(), 1) << "round " << round;
    EXPECT_EQ(selected.front(), W->tvProject->currentItem());
  }
}

TEST_F(StartWindow, TheCompileNodesMenuAndTheStatusBarOfAPageNoLongerShown)
{
  ASSERT_TRUE(W->OpenFile(Demo, false));
  QTreeWidgetItem* compile = W->tvProject->CompilerNode();
  W->tvProject->setCurrentItem(compile);
  // The compile node's menu holds these three commands in this order.
  EXPECT_EQ(W->NodeCommands(compile), (QList<QAction*>{W->actCompiler, W->actSimulation, W->actDownload}));

  // What the status bar says of a scene goes when another page shows.
  ASSERT_TRUE(W->SelectSceneNode(Root().SceneGroups->FindScene(2)));
  QApplication::processEvents();
  ASSERT_NE(W->ClientPage, nullptr);
  // OnHover writes to the status bar, OnReadout to lblReadout; both must be cleared when another
  // page is shown.
  W->ClientPage->OnHover("Lamp : Read: C5");
  W->ClientPage->OnReadout("Scale : 300%");
  EXPECT_EQ(W->statusBar()->currentMessage(), "Lamp : Read: C5");
  W->tvProject->setCurrentItem(compile);
  QApplication::processEvents();
  EXPECT_TRUE(W->statusBar()->currentMessage().isEmpty());
  EXPECT_TRUE(W->lblReadout->text().isEmpty());
  ASSERT_TRUE(W->SelectSceneNode(Root().SceneGroups->FindScene(2)));
  W->ClientPage->OnReadout("Scale : 300%");
  // Closing the project clears the readout a scene page set just before.
  ASSERT_TRUE(W->ConfirmClose());
  EXPECT_TRUE(W->lblReadout->text().isEmpty()) << "nothing of a scene with no project open";
}

TEST_F(StartWindow, TheModelChooserShowsTheDescriptionsItemsAsLines)
{
  TFormModel* chooser = W->ModelChooser();
  // The list must be filled before it is searched for KP240.
  chooser->FillModels();
  QListWidgetItem* kp240 = nullptr;
  for (int i = 0; i < chooser->lvModel->count(); ++i)
    if (chooser->lvModel->item(i)->text() == "KP240") kp240 = chooser->lvModel->item(i);
  ASSERT_NE(kp240, nullptr);
  // Each item of the model's description is one line of the tooltip, joined by newlines.
  EXPECT_EQ(kp240->toolTip(), "1-bit 240 x 128 display\nrow layout\nscene colour option\n16 keys\n2 serial ports");
  chooser->lvModel->setCurrentItem(kp240);
  // Selecting the model puts the same text in the description box.
  EXPECT_EQ(chooser->moDescription->toPlainText(), kp240->toolTip());
}
