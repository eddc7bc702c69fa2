/*
 * Drives the main window TFormMain through gtest fixtures. Each fixture copies one demo project
 * into a temporary folder twice, can seed or read the stored application settings, and installs
 * English language resources before each test. Most tests build a window, call its open, save,
 * close and activation methods directly, and check the results through public members. Prompts go
 * to the scripted message-box stub Script: its Answers and FileNames are used in turn, and its
 * Asked list records each message shown. Other tests cover the sliding TZmDynamicPanel step by
 * step, language switching, the About box, the model chooser, a child process started without
 * language data, and exceptions raised while opening or during event delivery.
 */
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QSpinBox>
#include <QWheelEvent>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QProcess>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "AppSupport.h"
#include "app/dialogs/About.h"
#include "app/dialogs/FormModel.h"
#include "app/shell/Application.h"
#include "app/shell/DynamicPanel.h"
#include "app/shell/UndoStack.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ProjectTree.h"
#include "app/editor/SceneEditor.h"
#include "app/shell/Settings.h"
#include "app/editor/ToolPalette.h"
#include "app/shell/Startup.h"
#include "compiler/CompilerMan.h"
#include "base/Language.h"
#include "devices/Model.h"
#include "model/Project.h"
#include "model/Scenes.h"

namespace {

// Every test using this fixture starts from English texts and two copies of the demo project, Demo
// and Other, which differ only in their path, so only FileName and the title show which one a
// window opened.
class MainWindow : public AppTest {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    // The resources are owned here and passed to the application as a raw pointer, so they must
    // outlive every window a test builds; SelectLanguage returning 0 counts as success.
    Language = std::make_unique<TZmLanguageResources>(DataRoot().toStdString());
    ASSERT_EQ(Language->SelectLanguage(1033), 0) << "no English texts in " << DataRoot().toStdString();
    SetAppLanguage(Language.get());
    // Copy writes into Dir, so a failed temporary folder stops the test before any file is placed.
    ASSERT_TRUE(Dir.isValid());
    Demo = Copy("demo.ksv");
    Other = Copy("other.ksv");
  }
  QString Copy(const QString& name)
  {
    QString to = Dir.filePath(name);
    // A failed copy is recorded but the target path is still returned, so later steps fail on the
    // missing file rather than here.
    EXPECT_TRUE(QFile::copy(DataRoot() + "/demo/demo.ksv", to));
    return to;
  }
  void StoreRecent(const QStringList& files)
  {
    TZmAppSettings s;
    // Each path gets a CRLF terminator, so {A, B} is stored as A\r\nB\r\n, the same form
    // StoredRecent returns and the settings test compares against.
    for (const QString& f : files) s.RecentProject += f + "\r\n";
    TZmRegistry w(TZmRegistry::Write);
    // Exchange both writes and reads, depending on the mode the registry object was opened with;
    // StoredRecent uses the Read form.
    s.Exchange(w);
  }
  QString StoredRecent()
  {
    TZmAppSettings s;
    TZmRegistry r(TZmRegistry::Read);
    s.Exchange(r);
    return s.RecentProject;
  }
  std::unique_ptr<TZmLanguageResources> Language;
  QTemporaryDir Dir;
  QString Demo, Other;
};

}  // namespace

TEST_F(MainWindow, FirstStartWithEmptySettings)
{
  TFormMain w;
  EXPECT_EQ(w.windowTitle(), "Kestrava");
  EXPECT_TRUE(w.Recent.Files.isEmpty());
  // Defaults of a window with nothing stored: DrawLine400 on, OffLine off and no serial port name.
  EXPECT_EQ(w.Settings.DrawLine400, 1);
  EXPECT_EQ(w.Settings.OffLine, 0);
  EXPECT_TRUE(w.Settings.Com1.isEmpty());
  w.FirstActivation();
  EXPECT_FALSE(w.TimerAutoOpen->isActive());  // nothing to reopen
  EXPECT_FALSE(w.actSaveFile->isEnabled());
  EXPECT_TRUE(w.actOpenFile->isEnabled());
  ASSERT_EQ(w.pmOpenFile->actions().size(), 2);  // Open and the separator
  // One language menu entry per language the resources found.
  EXPECT_EQ(w.miLanguage->actions().size(), int(Language->Languages().size()));
  EXPECT_EQ(w.actDownload->shortcut(), QKeySequence("Ctrl+Alt+S"));
  // Building the window loads the model data, so the global model list is filled even without a
  // project.
  EXPECT_GT(TZmModels::Global().Count(), 0u);  // the data folders are loaded
}

TEST_F(MainWindow, StartUpOpensTheArgumentOrTheMostRecentFile)
{
  // Each case seeds the recent list, builds a window with the given arguments and states which
  // file, if any, AutoOpen must end up with.
  struct Case {
    const char* name;
    QStringList args;
    QStringList recent;
    QString opened;  // empty: nothing opened and the timer stays off
  } cases[] = {
      {"argument", {Demo}, {Other}, Demo},
      {"most recent", {}, {Other, Demo}, Other},
      {"missing argument", {Dir.filePath("gone.ksv")}, {Demo}, {}},
      {"two arguments", {Demo, Other}, {Demo}, {}},
  };
  for (const auto& c : cases) {
    // Settings are cleared per case so the recent list of one case does not leak into the next
    // window.
    ClearSettings();
    StoreRecent(c.recent);
    Script->Asked.clear();
    TFormMain w(c.args);
    w.FirstActivation();
    // The timer runs for exactly one argument, or for no argument with a stored recent file; the
    // missing-argument case has one argument, so it starts the timer and then opens nothing, while
    // the two-argument case never starts it.
    EXPECT_EQ(w.TimerAutoOpen->isActive(), c.args.size() == 1 || (c.args.isEmpty() && !c.recent.isEmpty())) << c.name;
    EXPECT_EQ(w.TimerAutoOpen->interval(), 500);
    // Stopping the timer and calling AutoOpen directly avoids waiting the 500 ms interval.
    w.TimerAutoOpen->stop();
    w.AutoOpen();
    // In the missing-argument case the recent list still holds Demo, yet nothing opens: a given
    // argument is not replaced by the recent file.
    EXPECT_EQ(w.FileName, c.opened) << c.name;
    EXPECT_EQ(w.HasProject(), !c.opened.isEmpty()) << c.name;
    EXPECT_TRUE(Script->Asked.isEmpty()) << c.name;  // a missing file is not an error here
    if (!c.opened.isEmpty()) {
      EXPECT_EQ(w.windowTitle(), "Kestrava : [" + c.opened + "]");
      // An opened file moves to the front of the recent list.
      EXPECT_EQ(w.Recent.Files.front(), c.opened);
      EXPECT_EQ(w.tvProject->topLevelItemCount(), 2);
    }
  }
}

TEST_F(MainWindow, TheFirstActivationOpensTheArgument)
{
  // Nothing is called by hand here: showing and activating the window must itself run the first
  // activation and the timed open, polled for up to 20 s.
  TFormMain w({Demo});
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.HasProject(); }, 20000));
  EXPECT_EQ(w.FileName, Demo);
}

TEST_F(MainWindow, AutoOpenWaitsForDialogsAndNeverOpensOverAProject)
{
  TFormMain w({Demo});
  w.FirstActivation();
  Script->SetBusy(true);  // a prompt is open
  // While the stub reports busy, AutoOpen opens nothing and leaves the timer running for another
  // try.
  w.AutoOpen();
  EXPECT_FALSE(w.HasProject());
  EXPECT_TRUE(w.TimerAutoOpen->isActive());  // tries again later
  Script->SetBusy(false);

  ASSERT_TRUE(w.OpenFile(Other, false));  // the user was quicker
  // With a project already open, the pending argument is dropped instead of replacing Other with
  // Demo.
  w.AutoOpen();
  EXPECT_EQ(w.FileName, Other);
  w.FirstActivation();  // only the first activation counts
  w.TimerAutoOpen->stop();
  w.FirstActivation();
  EXPECT_FALSE(w.TimerAutoOpen->isActive());
}

TEST_F(MainWindow, ClosePromptAndSaveAs)
{
  TFormMain w;
  ASSERT_TRUE(w.OpenFile(Demo, false));
  // The modified mark appears inside the brackets, after the path.
  w.SetModified(true);
  EXPECT_EQ(w.windowTitle(), "Kestrava : [" + Demo + " *]");

  // Cancel answers the save question: ConfirmClose returns false, and exactly one message was
  // shown, built from two resource texts joined by '|'.
  Script->Answers = {ZmMb::IdCancel};
  EXPECT_FALSE(w.ConfirmClose());
  EXPECT_TRUE(w.HasProject());
  ASSERT_EQ(Script->Asked.size(), 1);
  EXPECT_EQ(Script->Asked[0], Text(2004) + '|' + Text(2042));

  // Yes, then a cancelled Save As (no file name yet): nothing is closed.
  w.FileName.clear();
  // With FileName cleared, Yes leads to Save As; FileNames is empty, so the file dialog yields no
  // name and the close is called off.
  Script->Answers = {ZmMb::IdYes};
  EXPECT_FALSE(w.ConfirmClose());
  EXPECT_TRUE(w.HasProject());

  // Yes, Save As onto an existing file, refuse to replace it.
  Script->Answers = {ZmMb::IdYes, ZmMb::IdNo};
  // The second answer, No, refuses to replace the existing Other, so the project stays open and
  // modified.
  Script->FileNames = {Other};
  EXPECT_FALSE(w.ConfirmClose());
  EXPECT_TRUE(w.Modified);

  // Yes, Save As under a new name without extension: saved as .ksv, closed.
  Script->Answers = {ZmMb::IdYes};
  // The name has no extension; the file appears as saved.ksv and becomes the first recent entry,
  // and the title falls back to the bare program name.
  Script->FileNames = {Dir.filePath("saved")};
  EXPECT_TRUE(w.ConfirmClose());
  EXPECT_FALSE(w.HasProject());
  EXPECT_TRUE(QFileInfo(Dir.filePath("saved.ksv")).isFile());
  EXPECT_EQ(w.Recent.Files.front(), Dir.filePath("saved.ksv"));
  EXPECT_EQ(w.windowTitle(), "Kestrava");

  // A failed save reports it and keeps the project modified.
  ASSERT_TRUE(w.OpenFile(Demo, false));
  w.SetModified(true);
  Script->Asked.clear();
  // A path under folders that do not exist makes the save fail with one message, and Modified
  // stays set.
  EXPECT_FALSE(w.SaveFile(Dir.filePath("no/such/folder/x.ksv")));
  EXPECT_TRUE(w.Modified);
  EXPECT_EQ(Script->Asked.size(), 1);
  // No discards the changes, so the close succeeds without saving.
  Script->Answers = {ZmMb::IdNo};
  EXPECT_TRUE(w.ConfirmClose());

  // Closing the window asks the same question and obeys Cancel.
  ASSERT_TRUE(w.OpenFile(Demo, false));
  // close() goes through the same question: Cancel refuses the close event and the window stays
  // visible, while No lets it close and drops the project.
  w.SetModified(true);
  w.show();
  Script->Answers = {ZmMb::IdCancel};
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  Script->Answers = {ZmMb::IdNo};
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.HasProject());
}

TEST_F(MainWindow, RecentEntryOfAMissingFileIsDroppedBeforeClosing)
{
  StoreRecent({Other, Demo});
  TFormMain w;
  ASSERT_TRUE(w.OpenFile(Demo, false));
  w.SetModified(true);
  // Other is deleted after being stored as the first recent entry, so OpenRecent meets a missing
  // file while Demo has unsaved changes.
  ASSERT_TRUE(QFile::remove(Other));
  Script->Asked.clear();
  w.OpenRecent(Other);
  ASSERT_EQ(Script->Asked.size(), 1);  // the message, and no save prompt
  EXPECT_TRUE(Script->Asked[0].contains(Other));
  // The missing file leaves the recent list, and the open project is untouched.
  EXPECT_EQ(w.Recent.IndexOf(Other), -1);
  EXPECT_TRUE(w.HasProject());
  EXPECT_TRUE(w.Modified);

  // A damaged file from the menu: the message says so, and the open
  // project is neither closed nor asked about.
  QFile bad(Dir.filePath("bad.ksv"));
  // Arbitrary text cannot be read as a project; the file is checked before any save question, so
  // Demo stays open and modified, and the single message starts with resource text 1000.
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a project");
  bad.close();
  Script->Asked.clear();
  Script->Answers = {ZmMb::IdOk};
  w.OpenRecent(bad.fileName());
  EXPECT_TRUE(w.HasProject());
  EXPECT_TRUE(w.Modified);
  // FileName holds the absolute path, so the comparison goes through QFileInfo.
  EXPECT_EQ(w.FileName, QFileInfo(Demo).absoluteFilePath());
  ASSERT_EQ(Script->Asked.size(), 1);
  EXPECT_TRUE(Script->Asked[0].startsWith(Text(1000) + '|'));
}

TEST_F(MainWindow, SettingsAreWrittenBackOnce)
{
  StoreRecent({Other});
  {
    // The window is destroyed at the end of this block; the checks after it read what it stored on
    // the way out.
    TFormMain w;
    ASSERT_TRUE(w.OpenFile(Demo, false));
    EXPECT_EQ(w.EditOptions.DrawLine400, 1);
    // Both changes, the edit option and the port kept in the compile manager's download settings,
    // must reach the stored settings when the window goes.
    w.EditOptions.DrawLine400 = 0;
    // The download page keeps its port in the compile manager's settings.
    w.CompilerMan->Download.Port = "/dev/ttyUSB3";
  }
  // The opened Demo is put in front of the stored Other, most recent first, each with its CRLF
  // terminator.
  EXPECT_EQ(StoredRecent(), Demo + "\r\n" + Other + "\r\n");
  TZmAppSettings s;
  TZmRegistry r(TZmRegistry::Read);
  s.Exchange(r);
  EXPECT_EQ(s.DrawLine400, 0);
  EXPECT_EQ(s.Port, "/dev/ttyUSB3");
}

TEST_F(MainWindow, TheWindowAndItsProjectPanelOpenAsTheyWereLeft)
{
  {
    // The first window records its size when it goes; the second must come up at the same size.
    TFormMain w;
    w.show();
    w.resize(1010, 705);
    QApplication::processEvents();
    w.Settings.TreeWidth = 333;  // as the splitter records a drag
  }
  {
    TFormMain w;
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(1010, 705));
    ASSERT_TRUE(w.OpenFile(Demo, false));
    // Opening slides the project panel in; the loop waits at most 200 × 10 ms for the slide to end
    // before measuring the width.
    for (int i = 0; i < 200 && w.dplLeft->Sliding(); ++i) QTest::qWait(10);
    QApplication::processEvents();
    EXPECT_EQ(w.dplLeft->width(), 333);
    w.Settings.TreeWidth = 5;  // a value no panel could show
  }
  TFormMain w;
  // The third window finds the stored width 5 unusable and uses 280 instead.
  EXPECT_EQ(w.Settings.TreeWidth, 280);
}

TEST_F(MainWindow, LanguageSwitchStoresTheChoice)
{
  TFormMain w;
  TranslateComponent(&w);
  EXPECT_EQ(w.actOpenFile->text(), "&Open...");
  // Switching to the language already in use still stores its id, keeps the same captions and
  // applies the font size given by the language's Font.Size text.
  w.SwitchLanguage(1033);
  EXPECT_EQ(ReadLanguageId(), 1033);
  EXPECT_EQ(w.actOpenFile->text(), "&Open...");
  EXPECT_EQ(w.font().pointSize(), LanguageFontSize(QString::fromStdString(Language->GetRawText("Font.Size"))));
}

TEST_F(MainWindow, SwitchingToAnotherLanguageRetranslatesTheWindow)
{
  QTemporaryDir root;
  // A private resource folder with two languages: 1033 copied from the data, and 1031 written by
  // hand with only a title text, a font size and one caption.
  ASSERT_TRUE(QDir().mkpath(root.filePath("1033")) && QDir().mkpath(root.filePath("1031")));
  for (const char* f : {"StrTab.ini", "StrRes.ini"})
    ASSERT_TRUE(QFile::copy(DataRoot() + "/1033/" + f, root.filePath(QString("1033/") + f)));
  QFile tab(root.filePath("1031/StrTab.ini")), res(root.filePath("1031/StrRes.ini"));
  ASSERT_TRUE(tab.open(QIODevice::WriteOnly) && res.open(QIODevice::WriteOnly));
  tab.write("STR01000=Kestrava DE\nFont.Size=11\n");
  // The caption is written as UTF-8 bytes, which the check after the switch reads back with
  // fromUtf8.
  res.write("FormMain.actOpenFile.Caption=\xc3\x96&ffnen...\n");
  tab.close();
  res.close();
  // The window is built against this resource set, not the fixture's, so only these two languages
  // are offered.
  TZmLanguageResources two(root.path().toStdString());
  ASSERT_EQ(two.SelectLanguage(1033), 0);
  SetAppLanguage(&two);

  TFormMain w;
  TranslateComponent(&w);
  ApplyLanguageFont(&w);
  // Two languages give two menu entries; 1031 is expected first, labelled with the native name
  // FindLocale gives for that id.
  ASSERT_EQ(w.miLanguage->actions().size(), 2);
  QAction* german = w.miLanguage->actions()[0];
  EXPECT_EQ(german->data().toInt(), 1031);
  EXPECT_EQ(german->text(), QString::fromUtf8(FindLocale(1031)->NativeName));
  // Triggering the entry selects the language, stores its id, retranslates each caption it has and
  // applies its font size of 11.
  german->trigger();
  EXPECT_EQ(two.CurrentID(), 1031);
  EXPECT_EQ(ReadLanguageId(), 1031);
  EXPECT_EQ(w.actOpenFile->text(), QString::fromUtf8("\xc3\x96&ffnen..."));
  EXPECT_EQ(w.actSaveFile->text(), "&Save");  // no German text: the last one stays
  EXPECT_EQ(w.windowTitle(), "Kestrava DE");
  EXPECT_EQ(w.font().pointSize(), 11);
  // Only the chosen language entry stays checked.
  EXPECT_TRUE(german->isChecked());
  EXPECT_FALSE(w.miLanguage->actions()[1]->isChecked());
}

TEST_F(MainWindow, StartUpLanguage)
{
  WriteLanguageId(2052);  // not installed: English
  // An id with no installed texts falls back to 1033 and still counts as success; a folder with no
  // languages at all makes the selection fail.
  EXPECT_TRUE(SelectStartupLanguage(*Language));
  EXPECT_EQ(Language->CurrentID(), 1033);
  QTemporaryDir empty;
  TZmLanguageResources none(empty.path().toStdString());
  EXPECT_FALSE(SelectStartupLanguage(none));
}

TEST_F(MainWindow, WithoutAnyLanguageTheProgramSaysSoAndFails)
{
  QTemporaryDir empty;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The offscreen platform lets the program start without a display.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  // An empty data folder offers no language, so the program must stop on its own within 60 s, with
  // exit code 2 and a reason on standard error.
  p.start(QStringLiteral(KESTRAVA_BUILD_DIR "/kestrava"), {"--data", empty.path()});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 2);
  EXPECT_TRUE(p.readAllStandardError().contains("no user-interface language"));
}

TEST_F(MainWindow, GrabToPng)
{
  // Two stored recent files make the Open drop-down and the File menu grow, which is what the
  // checks below count.
  StoreRecent({Demo, Other});
  TFormMain w;
  TranslateComponent(&w);
  ApplyLanguageFont(&w);
  w.UpdateCaption();
  w.show();
  ASSERT_TRUE(w.OpenFile(Demo, false));
  // The recent files go under the Open button, and into the File menu above
  // Exit (a separator and two entries).
  ASSERT_EQ(w.pmOpenFile->actions().size(), 4);
  EXPECT_EQ(w.pmOpenFile->actions()[2]->toolTip(), Demo);
  EXPECT_EQ(w.pmOpenFile->actions()[3]->toolTip(), Other);
  // Seven fixed File entries, plus a separator and the two recent files, make 10.
  EXPECT_EQ(w.miFile->actions().size(), 10);
  QApplication::processEvents();
  // The screenshots go into the build folder; only whether saving them succeeded is checked.
  QPixmap shot = w.grab();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(QStringLiteral(KESTRAVA_BUILD_DIR "/app-mainwindow.png")));
  // Each popup is placed at a fixed offset in the window, grabbed after pending events are
  // processed, and hidden again.
  w.pmOpenFile->popup(w.mapToGlobal(QPoint(40, 40)));
  QApplication::processEvents();
  EXPECT_TRUE(w.pmOpenFile->grab().save(QStringLiteral(KESTRAVA_BUILD_DIR "/app-openmenu.png")));
  w.pmOpenFile->hide();
  w.miFile->popup(w.mapToGlobal(QPoint(0, 20)));
  QApplication::processEvents();
  EXPECT_TRUE(w.miFile->grab().save(QStringLiteral(KESTRAVA_BUILD_DIR "/app-filemenu.png")));
  w.miFile->hide();
}

TEST_F(MainWindow, FailedSaveKeepsTheProjectAndCancelsTheClose)
{
  TFormMain w;
  ASSERT_TRUE(w.OpenFile(Demo, false));
  w.SetModified(true);
  // The file's folder vanished: the save fails, the user is told, nothing closes.
  w.FileName = Dir.filePath("gone/demo.ksv");
  // FileName now points into a missing folder, so Yes tries a plain save that fails; IdOk answers
  // the failure message, which is the second entry in Asked.
  Script->Asked.clear();
  Script->Answers = {ZmMb::IdYes, ZmMb::IdOk};
  EXPECT_FALSE(w.ConfirmClose());
  EXPECT_TRUE(w.HasProject());
  EXPECT_TRUE(w.Modified);
  ASSERT_EQ(Script->Asked.size(), 2);
  EXPECT_TRUE(Script->Asked[1].contains("gone"));
  // The same through the window's close.
  w.show();
  // The close event runs the same path and must be refused while the save fails.
  Script->Answers = {ZmMb::IdYes, ZmMb::IdOk};
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.HasProject());
}

TEST_F(MainWindow, SaveAsForcesTheExtensionBeforeAskingToReplace)
{
  TFormMain w;
  ASSERT_TRUE(w.OpenFile(Demo, false));
  // A file with the target name exists beforehand; its bytes are kept so the test can prove the
  // refused save left it alone.
  QFile::copy(Demo, Dir.filePath("plant.ksv"));
  const QByteArray kept = [&] {
    QFile f(Dir.filePath("plant.ksv"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  w.Root().Title = "changed";
  w.SetModified(true);
  // "plant.bak" is saved as "plant.ksv", which exists: the question comes first.
  Script->Asked.clear();
  // Save As is given a name ending in .bak; the extension is replaced before the existence check,
  // so the replace question concerns plant.ksv.
  Script->FileNames = {Dir.filePath("plant.bak")};
  Script->Answers = {ZmMb::IdNo};
  EXPECT_FALSE(w.SaveAs());
  ASSERT_EQ(Script->Asked.size(), 1);
  EXPECT_EQ(Script->Asked[0], Text(2003) + '|' + Text(2048));
  QFile f(Dir.filePath("plant.ksv"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), kept);
  EXPECT_TRUE(w.Modified);
}

TEST_F(MainWindow, OpeningABadFileLeavesTheProjectUntouched)
{
  TFormMain w;
  ASSERT_TRUE(w.OpenFile(Demo, false));
  w.SetModified(true);
  // The serialized project before the failed opens is the yardstick: each attempt must leave it
  // byte for byte equal.
  const std::vector<uint8_t> before = SaveProjectToBytes(w.Root());
  QFile bad(Dir.filePath("bad.ksv"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("ksv0 and then nothing sensible");
  bad.close();
  // A file with junk after a plausible start and a path that does not exist go through the Open
  // dialog in turn.
  for (const QString& path : {bad.fileName(), Dir.filePath("missing.ksv")}) {
    Script->Asked.clear();
    Script->FileNames = {path};
    Script->Answers = {ZmMb::IdOk};
    w.OpenWithDialog();
    ASSERT_EQ(Script->Asked.size(), 1) << "only the message, no save prompt";
    EXPECT_TRUE(Script->Asked[0].contains(path));
    EXPECT_TRUE(w.HasProject());
    EXPECT_TRUE(w.Modified);
    // Only the failure message appears, before any save question, and the project, its path and
    // its tree stay as they were.
    EXPECT_EQ(w.FileName, QFileInfo(Demo).absoluteFilePath());
    EXPECT_EQ(SaveProjectToBytes(w.Root()), before);
    EXPECT_GT(w.tvProject->topLevelItemCount(), 0);
  }
  // A good file: then the save question, then the switch.
  Script->Asked.clear();
  // A readable file goes through: one save question answered No, then the switch to Other,
  // unmodified.
  Script->FileNames = {Other};
  Script->Answers = {ZmMb::IdNo};
  w.OpenWithDialog();
  EXPECT_EQ(Script->Asked.size(), 1);
  EXPECT_EQ(w.FileName, QFileInfo(Other).absoluteFilePath());
  EXPECT_FALSE(w.Modified);
}

TEST_F(MainWindow, NewProjectFromAModel)
{
  TFormMain w;
  int asked = 0;
  // The model is looked up by name in the global list loaded with the window, and the hook counts
  // how often NewProject asks for it.
  const TZmModel* model = TZmModels::Global().FindByName("KP320");
  ASSERT_NE(model, nullptr);
  w.ChooseModel = [&] {
    ++asked;
    return model;
  };
  // Modified: the model first, then Yes and a cancelled Save As: nothing closes.
  ASSERT_TRUE(w.OpenFile(Demo, false));
  // With changes and no file name, Yes leads to a Save As that yields no name: the model was asked
  // once, before the save question, and no new project is made.
  w.SetModified(true);
  w.FileName.clear();
  Script->Answers = {ZmMb::IdYes};
  EXPECT_FALSE(w.NewProject());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(w.HasProject());
  EXPECT_TRUE(w.Modified);
  // No: the language's template for the model.
  Script->Answers = {ZmMb::IdNo};
  // No discards the changes; the new project uses the model's template, has no file name, is
  // unmodified and can be saved.
  ASSERT_TRUE(w.NewProject());
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(w.Root().ModelID, model->ID);
  EXPECT_TRUE(w.FileName.isEmpty());
  EXPECT_FALSE(w.Modified);
  EXPECT_TRUE(w.actSaveFile->isEnabled());
  // Without a template: an empty project of the model.
  ASSERT_TRUE(w.ConfirmClose());
  // A chooser returning no model makes NewProject fail after the previous project was closed, so
  // no project remains.
  w.ChooseModel = [] { return static_cast<const TZmModel*>(nullptr); };
  EXPECT_FALSE(w.NewProject());
  EXPECT_FALSE(w.HasProject());
  // Without a language set there is no template, and NewProjectFor builds one scene group with no
  // items.
  SetAppLanguage(nullptr);  // no language folder, no template
  ASSERT_TRUE(w.NewProjectFor(model));
  EXPECT_EQ(w.Root().SceneGroups->Count(), 1u);
  EXPECT_EQ(w.Root().SceneGroups->Item(0)->Count(), 0u);
}

TEST_F(MainWindow, EditCommandsFollowTheFocus)
{
  TFormMain w;
  w.show();
  ASSERT_TRUE(w.OpenFile(Demo, false));
  // Right after opening, with no selection and nothing done, copy, layer order and undo are off.
  EXPECT_FALSE(w.actCopy->isEnabled());
  EXPECT_FALSE(w.actTopLayer->isEnabled());
  EXPECT_FALSE(w.actUndo->isEnabled());
  // A project whose model is not installed can be saved and closed, not compiled.
  w.Root().ModelKnown = 0;
  // Clearing ModelKnown and updating the actions keeps saving and closing available but disables
  // the compiler.
  w.UpdateActions();
  EXPECT_TRUE(w.actSaveFile->isEnabled());
  EXPECT_TRUE(w.actCloseFile->isEnabled());
  EXPECT_FALSE(w.actCompiler->isEnabled());
}

TEST_F(MainWindow, TheWheelLeavesUnfocusedChoiceAndNumberBoxesAlone)
{
  TFormMain w;
  w.show();
  // Plain combo and spin boxes added to the client panel are enough for the window's wheel
  // handling to apply to them.
  auto* combo = new QComboBox(w.pnlClient);
  combo->addItems({"a", "b", "c"});
  auto* spin = new QSpinBox(w.pnlClient);
  spin->setValue(5);
  combo->show();
  spin->show();
  auto wheel = [](QWidget* target) {
    // A delta of -120 is one notch down, and it is sent straight to the target widget.
    QWheelEvent e(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
  };
  wheel(combo);
  wheel(spin);
  // Without focus neither box reacts: index 0 and value 5 stay.
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(spin->value(), 5);
  // Focused, the wheel works as usual.
  spin->setFocus();
  // setFocus takes effect only in an active window, so the focused case is checked only when focus
  // was granted.
  if (spin->hasFocus()) {
    wheel(spin);
    EXPECT_NE(spin->value(), 5);
  }
}

TEST_F(MainWindow, CommandKeysMenusAndToolBar)
{
  TFormMain w;
  struct Key {
    QAction* action;
    QKeySequence key;
  } keys[] = {
      {w.actNewFile, QKeySequence("Ctrl+N")}, {w.actOpenFile, QKeySequence("Ctrl+O")},
      {w.actSaveFile, QKeySequence("Ctrl+S")}, {w.actSaveAsFile, QKeySequence("Ctrl+Shift+S")},
      {w.actCloseFile, QKeySequence("Ctrl+W")}, {w.actExit, QKeySequence("Ctrl+Q")},
      {w.actCut, QKeySequence("Ctrl+X")},     {w.actCopy, QKeySequence("Ctrl+C")},
      {w.actPaste, QKeySequence("Ctrl+V")},   {w.actDelete, QKeySequence("Del")},
      {w.actSelectAll, QKeySequence("Ctrl+A")}, {w.actTopLayer, {}},
      {w.actBottonLayer, {}},                 {w.actPrevLayer, {}},
      {w.actNextLayer, {}},                   {w.actCompiler, QKeySequence("F8")},
      {w.actSimulation, QKeySequence("F9")},  {w.actDownload, QKeySequence("Ctrl+Alt+S")},
      {w.actAbout, {}},                       {w.actUserGuide, QKeySequence("F1")},
      {w.actShortcuts, {}},
  };
  // An empty key sequence in the table means the action must have no shortcut.
  for (const Key& k : keys) EXPECT_EQ(k.action->shortcut(), k.key) << k.action->objectName().toStdString();
  // The layer commands carry their order kind.
  EXPECT_EQ(w.actTopLayer->data().toInt(), 0);
  EXPECT_EQ(w.actBottonLayer->data().toInt(), 1);
  EXPECT_EQ(w.actPrevLayer->data().toInt(), 2);
  EXPECT_EQ(w.actNextLayer->data().toInt(), 3);
  auto names = [](const QList<QAction*>& actions) {
    QStringList out;
    // Separators become "-" and submenus are named by their menu's objectName, so the lists
    // compare as plain strings.
    for (QAction* a : actions) out << (a->isSeparator() ? QString("-") : a->menu() ? a->menu()->objectName() : a->objectName());
    return out;
  };
  EXPECT_EQ(names(w.menuBar()->actions()), QStringList({"miFile", "miEdit", "miView", "miHMI", "miTools", "miHelp"}));
  EXPECT_EQ(names(w.miFile->actions()),
            QStringList({"actNewFile", "actOpenFile", "actSaveFile", "actSaveAsFile", "actCloseFile", "-", "actExit"}));
  EXPECT_EQ(names(w.miHMI->actions()), QStringList({"actCompiler", "actSimulation", "actDownload"}));
  EXPECT_EQ(names(w.miTools->actions()), QStringList({"miLanguage"}));
  EXPECT_EQ(names(w.miHelp->actions()), QStringList({"actUserGuide", "actShortcuts", "-", "actAbout"}));
  // The edit menu and the tool bar hold the documented commands in order
  // (undo, redo, grouping and arranging come along).
  QStringList edit = names(w.miEdit->actions());
  // Undo, redo, grouping and the Arrange submenu are removed, then separators at either end are
  // trimmed, so only the listed commands and their inner separator remain.
  edit.removeAll("actUndo"), edit.removeAll("actRedo"), edit.removeAll("actGroup"), edit.removeAll("actUngroup");
  edit.removeAll("miArrange");
  while (edit.front() == "-") edit.removeFirst();
  while (edit.back() == "-") edit.removeLast();
  EXPECT_EQ(edit, QStringList({"actCut", "actCopy", "actPaste", "actDelete", "actSelectAll", "-", "actTopLayer",
                               "actBottonLayer", "actPrevLayer", "actNextLayer"}));
  QStringList bar;
  for (QAction* a : w.tbMain->actions()) {
    // Entries shown as tool buttons are named by the button's default action, other entries by the
    // action itself.
    if (auto* button = qobject_cast<QToolButton*>(w.tbMain->widgetForAction(a)); button && button->defaultAction())
      bar << (button->defaultAction()->isSeparator() ? QString("-") : button->defaultAction()->objectName());
    else bar << (a->isSeparator() ? QString("-") : a->objectName());
  }
  bar.removeAll("actUndo"), bar.removeAll("actRedo");
  bar.removeDuplicates();  // the separators around undo and redo fold into one
  EXPECT_EQ(bar.mid(0, 3), QStringList({"actNewFile", "actOpenFile", "actSaveFile"}));
  // After the first three entries only names starting with act are compared, which drops any
  // separator that removeDuplicates kept.
  const QStringList rest = bar.mid(3).filter(QRegularExpression("^act"));
  EXPECT_EQ(rest, QStringList({"actCut", "actCopy", "actPaste", "actDelete", "actTopLayer", "actBottonLayer",
                               "actPrevLayer", "actNextLayer", "actCompiler", "actSimulation", "actDownload"}));
  // No two tool-bar buttons look alike.
  QList<QImage> pictures;
  // Each icon is rendered at 20×20 and every pair is compared, so two actions sharing one picture
  // fail.
  for (QAction* a : w.tbMain->actions())
    if (!a->isSeparator() && !a->icon().isNull()) pictures << a->icon().pixmap(20, 20).toImage();
  for (qsizetype i = 0; i < pictures.size(); ++i)
    for (qsizetype j = i + 1; j < pictures.size(); ++j) EXPECT_NE(pictures[i], pictures[j]) << i << " and " << j;
}

TEST(DynamicPanel, SlidesByOffsetAndStopsAtTheTarget)
{
  QWidget host;
  auto* panel = new TZmDynamicPanel(&host);
  auto* page = new QWidget(panel);
  QWidget handle(&host);
  // Each step moves the panel by Offset, 8 pixels, towards the target, and the last step lands on
  // the target itself.
  panel->Offset = 8;
  panel->HiddenWhileSliding = page;
  panel->hide();
  host.show();
  // Cases run in order, each starting where the previous one ended: 0 to 30 in 8, 16, 24, 30; 30
  // to 30 only records 30; 30 to 10 in 22, 14, 10; 10 to 0 in 2, 0.
  struct Case {
    int target;
    std::vector<int> steps;
  } cases[] = {
      {30, {8, 16, 24, 30}},  // the last step stops at the target
      {30, {}},               // already there: one step ends it
      {10, {22, 14, 10}},
      {0, {2, 0}},
  };
  for (const Case& c : cases) {
    // Direction 0 with the handle: the page is hidden while sliding, and the handle ends up
    // enabled only for a nonzero target.
    panel->Dynamic(0, c.target, &handle);
    ASSERT_NE(panel->Timer, nullptr);
    EXPECT_FALSE(page->isVisibleTo(panel)) << "the page waits for the slide";
    std::vector<int> seen;
    for (int i = 0; i < 10 && panel->Sliding(); ++i) {
      panel->Step();
      // Only changes of size are recorded, the first always because it is compared with -1, so a
      // slide that ends where it started still shows one entry.
      if (panel->Size(0) != (seen.empty() ? -1 : seen.back())) seen.push_back(panel->Size(0));
    }
    if (c.steps.empty()) EXPECT_EQ(seen, std::vector<int>({c.target})) << c.target;
    else EXPECT_EQ(seen, c.steps) << c.target;
    EXPECT_FALSE(panel->Sliding());
    // The timer exists while sliding and is gone once the slide ends.
    EXPECT_EQ(panel->Timer, nullptr) << "freed when nothing runs";
    EXPECT_TRUE(page->isVisibleTo(panel));
    // A slide to 0 ends with the panel hidden; otherwise its width equals the target.
    EXPECT_EQ(panel->isHidden(), c.target == 0);
    if (c.target) {
      EXPECT_EQ(panel->width(), c.target);
    }
    EXPECT_EQ(handle.isEnabled(), c.target > 0);
  }
  panel->Dynamic(2, 50);  // no such direction
  EXPECT_FALSE(panel->Sliding());
  // A slide is started and the panel is then deleted while its timer runs.
  panel->Dynamic(1, 20);
  delete panel;  // a running timer goes with the panel
}

TEST_F(MainWindow, SidePanelsSlideWhereTheMachineHasCoresToSpare)
{
  TFormMain w;
  // Animation is forced on so the panels slide regardless of the machine.
  w.AnimatePanels = true;
  w.resize(1100, 800);
  w.show();
  auto settle = [](TZmDynamicPanel* p) {
    for (int i = 0; i < 100 && p->Sliding(); ++i) p->Step();
    return !p->Sliding();
  };
  ASSERT_TRUE(w.OpenFile(Demo, false));
  // Opening starts the project panel's slide; stepping by hand ends it 280 wide with the
  // splitter's handle enabled.
  EXPECT_TRUE(w.dplLeft->Sliding());
  ASSERT_TRUE(settle(w.dplLeft));
  QApplication::processEvents();
  EXPECT_EQ(w.dplLeft->width(), 280);
  EXPECT_TRUE(w.splClient->handle(1)->isEnabled());
  // A scene opens the palette; the palette shows once the panel stands.
  ASSERT_TRUE(w.SelectSceneNode(w.Root().SceneGroups->FindScene(1)));
  // Selecting a scene opens the right panel with the palette page hidden until the slide ends; the
  // panel then is 8 wider than the page's minimum width.
  ASSERT_NE(w.RightPage, nullptr);
  EXPECT_TRUE(w.dplRight->Sliding());
  EXPECT_FALSE(w.RightPage->isVisibleTo(w.dplRight));
  ASSERT_TRUE(settle(w.dplRight));
  QApplication::processEvents();
  EXPECT_TRUE(w.RightPage->isVisible());
  EXPECT_EQ(w.dplRight->width(), w.RightPage->minimumWidth() + 8);
  EXPECT_TRUE(w.grab().save(QStringLiteral(KESTRAVA_BUILD_DIR "/app-slid-open.png")));
  // Another scene: the palette stays where it stands, shown.
  ASSERT_TRUE(w.SelectSceneNode(w.Root().SceneGroups->FindScene(2)));
  // Another scene keeps the right panel standing: no new slide, and the page stays visible.
  EXPECT_FALSE(w.dplRight->Sliding());
  EXPECT_TRUE(w.RightPage->isVisible());
  // Another node closes it; closing the project closes the tree.
  ASSERT_TRUE(w.SelectNode(&w.Root()));
  // Selecting the project root slides the palette panel closed, and closing the project hides the
  // tree panel.
  ASSERT_TRUE(settle(w.dplRight));
  EXPECT_TRUE(w.dplRight->isHidden());
  ASSERT_TRUE(w.ConfirmClose());
  ASSERT_TRUE(settle(w.dplLeft));
  EXPECT_TRUE(w.dplLeft->isHidden());
}

TEST_F(MainWindow, TheAboutBoxIsMadeOnceAndLeavesTheWindowUsable)
{
  TFormMain w;
  w.show();
  // The About box is created on the first trigger only.
  EXPECT_EQ(w.FormAbout, nullptr);
  EXPECT_TRUE(w.actAbout->isEnabled()) << "always";
  w.actAbout->trigger();
  ASSERT_NE(w.FormAbout, nullptr);
  TFormAbout* about = w.FormAbout;
  EXPECT_TRUE(about->isVisible());
  // It is not modal, so the main window stays usable while it shows.
  EXPECT_FALSE(about->isModal());
  EXPECT_EQ(about->windowTitle(), Text(1106));
  EXPECT_EQ(about->lblMain->text(), "Kestrava v1.23");
  EXPECT_FALSE(about->lblText->text().isEmpty());
  EXPECT_EQ(about->size(), QSize(514, 171));
  QApplication::processEvents();
  EXPECT_TRUE(about->grab().save(QStringLiteral(KESTRAVA_BUILD_DIR "/app-about.png")));
  // OK only hides the box; the next trigger shows the same object again.
  about->btnOK->click();
  EXPECT_FALSE(about->isVisible());
  w.actAbout->trigger();
  EXPECT_EQ(w.FormAbout, about) << "kept for the next time";
  EXPECT_TRUE(about->isVisible());
}

TEST_F(MainWindow, TheModelChooserOffersOkOnlyForAChosenModelAndShowsItsDescription)
{
  TFormMain w;  // loads the model folder
  // ModelChooser creates the dialog on the first call and returns the same one after.
  TFormModel& d = *w.ModelChooser();
  EXPECT_EQ(w.ModelChooser(), &d) << "made once and kept";
  d.FillModels();
  d.show();
  QApplication::processEvents();
  ASSERT_GT(d.lvModel->count(), 0);
  EXPECT_EQ(d.ChosenModel, nullptr);
  EXPECT_FALSE(d.btnOK->isEnabled());
  EXPECT_TRUE(d.lvModel->selectedItems().isEmpty());
  // Before any choice OK is disabled, nothing is selected and the description panel is hidden.
  EXPECT_TRUE(d.dplDescription->isHidden());
  size_t valid = 0;
  // Only models flagged Valid are counted, and the list must hold exactly that many.
  for (size_t i = 0; i < TZmModels::Global().Count(); ++i) valid += TZmModels::Global().Item(i)->Valid ? 1 : 0;
  EXPECT_EQ(size_t(d.lvModel->count()), valid) << "only valid models are offered";

  // Choosing a model: OK, and its description line by line in the panel below.
  d.lvModel->item(0)->setSelected(true);
  // Selecting the first entry sets ChosenModel to the model with that name and enables OK.
  ASSERT_NE(d.ChosenModel, nullptr);
  EXPECT_EQ(QString::fromStdString(d.ChosenModel->Name), d.lvModel->item(0)->text());
  EXPECT_TRUE(d.btnOK->isEnabled());
  QStringList lines;
  for (const std::string& l : DescriptionLines(d.ChosenModel->Description)) lines << QString::fromStdString(l);
  EXPECT_EQ(d.moDescription->toPlainText(), lines.join('\n'));
  while (d.dplDescription->Sliding()) d.dplDescription->Step();
  // After the slide the panel height is DescriptionHeight for the line count: font height plus 2
  // per line, plus 26, so a font height of 16 gives 18×2+26 = 62 for two lines; 1000 lines stay at
  // or under 200.
  EXPECT_EQ(d.dplDescription->height(), d.DescriptionHeight(static_cast<int>(lines.size())));
  EXPECT_LE(d.DescriptionHeight(1000), 200);
  const QFontMetrics fm(d.moDescription->font());
  EXPECT_EQ(d.DescriptionHeight(2), (fm.height() + 2) * 2 + 26);
  QApplication::processEvents();
  EXPECT_TRUE(d.grab().save(QStringLiteral(KESTRAVA_BUILD_DIR "/app-model-chooser.png")));

  // No selection: no choice, and the panel closes.
  d.lvModel->clearSelection();
  // Clearing the selection drops the choice, disables OK and slides the panel shut.
  EXPECT_EQ(d.ChosenModel, nullptr);
  EXPECT_FALSE(d.btnOK->isEnabled());
  while (d.dplDescription->Sliding()) d.dplDescription->Step();
  EXPECT_TRUE(d.dplDescription->isHidden());
  // Every opening starts without a choice.
  d.lvModel->item(0)->setSelected(true);
  // Hiding and showing again resets the choice, even though an item had been selected.
  d.hide();
  d.show();
  EXPECT_EQ(d.ChosenModel, nullptr);
  EXPECT_FALSE(d.btnOK->isEnabled());
  d.hide();
}

TEST_F(MainWindow, FailuresWhileOpeningOrInAnEventKeepTheProject)
{
  TFormMain w;
  ASSERT_TRUE(w.OpenFile(Demo, false));
  // A project snapshot from the undo stack is compared after each failure to show nothing changed.
  const TZmSnapshot before = TZmUndoStack::ProjectSnapshot(w.Root());
  // Memory running out while a file is read: a failed open with its reason.
  w.OpenHook = [](const QString&) { throw std::bad_alloc(); };
  // OpenHook throwing bad_alloc makes CheckFile fail with a reason mentioning memory, and OpenFile
  // fails without touching the open project.
  EXPECT_FALSE(w.CheckFile(Other));
  EXPECT_TRUE(w.LastError.contains("memory")) << w.LastError.toStdString();
  EXPECT_FALSE(w.OpenFile(Other, false));
  EXPECT_TRUE(w.HasProject());
  EXPECT_EQ(w.FileName, QFileInfo(Demo).absoluteFilePath());
  EXPECT_EQ(TZmUndoStack::ProjectSnapshot(w.Root()), before);
  w.OpenHook = [](const QString&) { throw std::runtime_error("disk on fire"); };
  // Through the dialog, the text of a runtime_error reaches the last message shown.
  Script->FileNames = {Other};
  w.OpenWithDialog();  // says why and leaves the project open
  ASSERT_FALSE(Script->Asked.isEmpty());
  EXPECT_TRUE(Script->Asked.back().contains("disk on fire")) << Script->Asked.back().toStdString();
  EXPECT_EQ(TZmUndoStack::ProjectSnapshot(w.Root()), before);
  // The hook is cleared so later opens read files normally.
  w.OpenHook = nullptr;

  // Any exception out of an event handler is shown and the program goes on.
  struct Thrower : QObject {
    // This handler throws on a User event, like any failing event handler.
    bool event(QEvent* e) override
    {
      if (e->type() == QEvent::User) throw std::bad_alloc();
      return QObject::event(e);
    }
  } thrower;
  const qsizetype asked = Script->Asked.size();
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  // The posted event is delivered here at once, so the throw happens inside the application's
  // dispatch, which must catch it, note it in LastFailure and show exactly one message.
  QCoreApplication::sendPostedEvents(&thrower);
  auto* app = static_cast<TZmApplication*>(QCoreApplication::instance());
  EXPECT_TRUE(app->LastFailure.contains("memory")) << app->LastFailure.toStdString();
  EXPECT_EQ(Script->Asked.size(), asked + 1);
  EXPECT_EQ(TZmUndoStack::ProjectSnapshot(w.Root()), before);
}
