#pragma once
// The editor's main window: owns the one project root for the whole run,
// the recent-file list and the settings it reads at creation and writes back
// at destruction. The project tree, pages, compile, simulation and download
// are filled in by their own parts; this shell carries the commands, the file
// flows with their prompts, the language menu and the start-up auto-open.
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/pages/FrameBase.h"
#include "app/shell/RecentFiles.h"
#include "app/editor/SceneEditOpt.h"
#include "app/shell/Settings.h"
#include "app/shell/UndoStack.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class QTreeWidgetItem;
class QUrl;
class TFormAbout;
class TFormShortcuts;
class TZmStartPanel;
class TFormCalculate;
class TFormModel;
class TFormVar;
class TFrameEditScene;
class TZmDynamicPanel;
class TFrameToolPalette;
class TZmCompilerMan;
class TZmHMI;
class TZmMessage;
class TZmModel;
class TZmPersistent;
class TZmProjectTreeView;
class TZmScene;
class TZmSceneCommands;
class QScrollArea;
class QLayout;

class TFormMain : public QMainWindow, public TZmPageSite {
  Q_OBJECT
public:
  // args: the command-line arguments after the options (the project to open).
  explicit TFormMain(const QStringList& args = {}, QWidget* parent = nullptr);
  ~TFormMain() override;

  TZmHMI& Root() { return *ProjectRoot; }
  TZmHMI* Project() override { return ProjectRoot.get(); }
  QString ProjectFile() override { return FileName; }
  bool HasProject() const { return ProjectOpen; }
  // true: a change the undo history does not hold (it stays until saved);
  // false: the project equals its file again.
  void SetModified(bool modified);
  // Modified follows the undo position and the changes outside it.
  void RefreshModified();
  // True: the compile manager's image no longer matches the project; the
  // simulation and download nodes go (the compile node is selected when
  // one of them was, which compiles).
  void SetNeedsCompile(bool needsCompile);
  // Every change of the project comes through here, whoever made it (pages,
  // the scene editor, the tree, undo and redo): the compile manager marks
  // its image out of date here.
  void ProjectChanged();
  void UpdateCaption();
  void UpdateActions();

  // File flows. False when the user cancelled or the operation failed.
  bool ConfirmClose();
  void CloseProject();
  // Reads the file into a scratch root first: a file that does not load
  // leaves the current project as it was (LastError says why).
  bool OpenFile(const QString& path, bool asTemplate);
  // Whether a file loads, without touching the project.
  bool CheckFile(const QString& path);
  // New project: close, choose a model, the language's template or an empty project.
  bool NewProject();
  bool NewProjectFor(const TZmModel* model);
  // Runs first when a file is read (tests make reading fail here).
  std::function<void(const QString&)> OpenHook;
  // The model chooser; tests replace it.
  std::function<const TZmModel*()> ChooseModel;
  const TZmModel* ModelDialog();
  // An object and everything beneath it is about to be destroyed: every
  // view lets go of it first (the scene editor, the tool palette, the
  // project tree, the property pages, the undo steps of its scenes).
  void AboutToDestroy(TZmPersistent* object) override;
  // The object the bottom property page is for: a selected screen object,
  // a key binding, or the scene; none for several objects. Its page is
  // bound again only when it shows another object.
  void ShowObjectPage(TZmPersistent* object);
  TZmPersistent* PageObject = nullptr;
  // The pages by class, made on first use and kept; the page in the bottom
  // host and the page in the client host (other than the scene editor).
  std::map<QString, TFrameBase*> Pages;
  TFrameBase* BottomPage = nullptr;
  TFrameBase* ClientList = nullptr;
  TFrameBase* Page(const QString& pageClass);
  // The commands the tree's context menu offers for a node: those of the
  // node's page, and Rename where the page names its object.
  QList<QAction*> NodeCommands(QTreeWidgetItem* node);
  // The shared dialogs, made on first use.
  TFormVar* AddressPicker();
  TFormCalculate* Calculator();
  TFormModel* ModelChooser();

  // The page contract's side.
  void PageEdit(const std::string& key, const std::function<void()>& change) override;
  void PageSceneEdit(TZmScene* scene, const std::string& key, const std::function<void()>& change) override;
  void MarkModified() override { SetModified(true); }
  void SceneChanged(TZmScene* scene) override;
  void ObjectCreated(TZmPersistent* object) override;
  void PageResized(TFrameBase* page) override;
  bool PickAddress(QLineEdit* edit) override;
  bool Calculate(QString& offset, QString& scale, int32_t dataType) override;
  void Undo();
  void Redo();
  // Records a scene edit (the editor and the object pages call it).
  void SceneEdited(TZmScene* scene, TZmSnapshot before, TZmSnapshot after, TZmStepSelection selection = {});
  // Runs a change of the project outside one scene (the project pages, the
  // tree, adding or deleting scenes, groups, stations, alarms) as one undo
  // step. Objects the change destroys still go through AboutToDestroy.
  void EditProject(const std::function<void()>& change);
  // The same in two halves, for a change that spans events.
  TZmSnapshot ProjectSnapshot();
  void ProjectEdited(TZmSnapshot before);
  // Shows the pages for the selected tree node.
  void ShowNodePages();
  // Selects the object's tree node and scrolls to it; false when it has none.
  bool SelectNode(TZmPersistent* object) override;
  bool SelectSceneNode(TZmScene* scene);
  // The scene editor when it is showing that scene, else none.
  TFrameEditScene* SceneEditorFor(const TZmScene* scene) const;
  // The scene editor when it shows a scene: the edit commands act on its
  // selection unless a text field has the focus.
  TFrameEditScene* EditedSceneEditor() const;
  void UpdateEditActions();
  // The view, grid and arrange commands of the scene editor, the canvas's
  // context menu and the zoom each project was last seen at.
  TZmSceneCommands* SceneCommands = nullptr;
  void UpdateActionTips();
  // Compile, simulate, download (F8, F9, Ctrl+Alt+S): the compile node
  // shown (which compiles); the simulation node, after a compile when it
  // is missing, and its page's start; the download node's page with its
  // Start button focused (only that button starts a download).
  void Compile();
  bool Simulate();
  bool DownloadImage();
  // A compiler message's object: its scene in the editor with the object
  // selected, or the alarm's page.
  void GoToMessage(const TZmMessage& message);
  // The compile manager: the image of the open project, and the settings
  // of the simulation and the download.
  std::unique_ptr<TZmCompilerMan> CompilerMan;
  bool SaveFile(const QString& path);
  bool Save();
  bool SaveAs();
  void OpenWithDialog();
  void OpenRecent(const QString& path);
  // The about box, made on first use and kept.
  void ShowAbout();
  TFormAbout* FormAbout = nullptr;
  // Help: the user guide of the language folder in the platform's browser
  // (false, with a message, when it is missing), the list of every shortcut.
  bool ShowUserGuide();
  void ShowShortcuts();
  QString UserGuidePath() const;
  // Opens a link with the platform's handler; tests replace it.
  std::function<bool(const QUrl&)> OpenUrl;
  TFormShortcuts* FormShortcuts = nullptr;
  // The bundled demo, opened as a new untitled project (its file in the
  // program's data folder stays as it is; Save asks where to keep it).
  bool OpenDemo();
  QString DemoPath() const;
  // Where Open and Save As start: the folder last used for projects, never
  // the program's data folder; else the documents folder.
  QString DialogFolder() const;
  QString DocumentsFolder() const;
  // The name Save As proposes for a project without a file ("demo").
  QString ProposedName;
  // The selected tree node's delete command (Delete on the tree), one undo
  // step; false when the node has none.
  bool DeleteNode();
  // The start panel of the empty window: New, Open, the demo, the recent
  // projects; shown while no project is open.
  TZmStartPanel* pnlStart = nullptr;
  void UpdateStartPanel();

  // Start-up: run once on the first activation; arms the auto-open timer.
  void FirstActivation();
  void AutoOpen();
  void SwitchLanguage(int id);
  // Writes the settings (once; the destructor calls it too).
  void WriteSettings();

  QString FileName;
  QString LastError;  // why the last OpenFile failed
  // Why the start-up open of the named (or most recent) project failed,
  // "PATH: reason"; empty while none failed.
  QString AutoOpenFailure;
  bool Modified = false;
  bool NeedsCompile = true;
  bool Closing = false;
  QString DataFolder;
  // Side panels slide only where the machine has cores to spare.
  bool AnimatePanels = false;
  TZmRecentFile Recent;
  TZmSceneEditOpt EditOptions;
  TZmAppSettings Settings;
  QStringList Arguments;
  QTimer* TimerAutoOpen = nullptr;
  TZmUndoStack UndoStack;
  bool ChangedOutsideUndo = false;
  TFrameEditScene* ClientPage = nullptr;
  TFrameToolPalette* RightPage = nullptr;

  QAction *actNewFile, *actOpenFile, *actSaveFile, *actSaveAsFile, *actCloseFile, *actExit;
  QAction *actCut, *actCopy, *actPaste, *actDelete, *actSelectAll;
  QAction *actTopLayer, *actBottonLayer, *actPrevLayer, *actNextLayer;
  QAction *actUndo, *actRedo, *actGroup, *actUngroup;
  QAction *actCompiler, *actSimulation, *actDownload, *actAbout;
  QAction *actUserGuide, *actShortcuts, *actOpenDemo;
  QAction* actRenameNode;
  QMenu *miFile, *miEdit, *miHMI, *miTools, *miLanguage, *miHelp;
  QMenu* pmOpenFile;
  QToolBar* tbMain;
  TZmDynamicPanel *dplLeft, *dplRight, *dplBottom;
  QWidget* pnlClient;
  QSplitter* splClient;
  // The client row above, the property-page area below: the user moves the
  // splitter between them. The area scrolls a page taller than its room;
  // with no page it says why (several objects selected).
  QSplitter* splMain;
  QScrollArea* sbxPage;
  QLabel* lblPageNote;
  void UpdatePageArea();
  QGroupBox* gbxProject;
  QLabel* lblReadout;
  TZmProjectTreeView* tvProject;

signals:
  // After a language switch: later parts reload what depends on the language.
  void languageChanged();

protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  QAction* MakeAction(const char* name, const QString& placeholder, const QKeySequence& shortcut = {});
  // Panel models and protocols of the data root, with the language's
  // localised keys.
  void LoadDataFolders();
  void BuildProjectTree();
  void ClearProjectTree();
  // Opens a side panel to `target` pixels or closes it (0): sliding with
  // AnimatePanels, at once otherwise.
  void SlidePanel(TZmDynamicPanel* panel, int target);
  void SlideBottom(int target);
  void SetUpPageArea(QLayout* column, QWidget* row);
  bool PageHeightApplied = false;
  // The bottom host for an object (and its node): the page of its class
  // bound to it, or the host closed. `force` binds again a page that
  // already shows the object (its values changed underneath).
  void ShowBottomPage(TZmPersistent* object, QTreeWidgetItem* node, bool force);
  // The client host's page for a node other than a scene; false when none.
  bool ShowClientList(TZmPersistent* object, QTreeWidgetItem* node);
  // Every page lets go of its object (the project is read anew).
  void DetachPages();
  void ShowNodeMenu(const QPoint& pos);
  void RenameNode();
  void BuildHelpMenu();
  void BuildStartPanel();
  // Events the shell handles before anyone else (Delete on the tree, the
  // status bar of a scene that is no longer shown); true when taken.
  bool ShellEvent(QObject* watched, QEvent* e);
  bool LoadInto(TZmHMI& root, const QString& path, std::vector<uint8_t>& bytes);
  void ProjectLoaded(const QString& fileName);
  void ShowOpenError(const QString& path);
  void RouteEdit(int command);
  // The compile manager's ties to the tree and the settings.
  void SetUpCompiler();
  // Selects the compile node; shown again when it already is (compiles).
  void ShowCompileNode();
  // Runs the start of the simulation or download page for its node.
  bool StartRunNode(QTreeWidgetItem* node);

  // Undo or redo: a scene step refreshes the editor, a project step rebuilds
  // every view from the project read anew.
  void ApplyHistory(bool undo);

  std::unique_ptr<TZmHMI> ProjectRoot;
  TFormVar* FormVar = nullptr;
  TFormCalculate* FormCalculate = nullptr;
  TFormModel* FormModelDialog = nullptr;
  TZmSnapshot DropBefore;       // the project before a tree drop
  int ProjectEditDepth = 0;     // inside EditProject: destroyed scenes keep the history
  bool ProjectOpen = false;
  bool Activated = false;
  bool ShownOnce = false;
  bool SettingsWritten = false;
};
