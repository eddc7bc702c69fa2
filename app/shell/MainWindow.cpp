#include "app/shell/MainWindow.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStandardPaths>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/dialogs/About.h"
#include "app/dialogs/FormModel.h"
#include "app/shell/DynamicPanel.h"
#include "app/shell/ToolImages.h"
#include "app/shell/LanguageUi.h"
#include "app/shell/ProjectTree.h"
#include "app/shell/Prompts.h"
#include "app/shell/SceneCommands.h"
#include "app/editor/SceneEditor.h"
#include "app/editor/ToolPalette.h"
#include "base/File.h"
#include "base/Persistent.h"
#include "compiler/CompilerMan.h"
#include "devices/Model.h"
#include "devices/Protocols.h"
#include "graphics/PictureLibrary.h"
#include "model/Project.h"
#include "model/Scenes.h"

namespace {
std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Numbered texts of the main window's own messages.
enum : int {
  kCaption = 1000,
  kSaveAsCaption = 2003,
  kSaveChangesCaption = 2004,
  kSaveChangesText = 2042,
  kOverwriteText = 2048,
  kRecentGoneText = 2050,
  kFileNotFoundCaption = 2051,
  kOpenFailedText = 2053,
  kSaveFailedText = 2054,
  kFileFilter = 2056,
  kPasteFailedText = 2060,
  kNewCaption = 1100,
  kAboutCaption = 1106,
  kUntitled = 9601,
};

// Why a file could not be read or written when memory ran out.
enum : int { kNoMemoryToReadText = 9853, kNoMemoryToWriteText = 9854 };

QString FileFilter()
{
  QString f = Text(kFileFilter);
  return f.isEmpty() ? QStringLiteral("*.ksv") : f;
}
}  // namespace

TFormMain::TFormMain(const QStringList& args, QWidget* parent) : QMainWindow(parent), Arguments(args)
{
  setObjectName(QStringLiteral("FormMain"));
  MarkFormOwner(this);
  setMinimumSize(840, 600);
  resize(944, 582);
  QFont f = font();
  f.setFamily(QStringLiteral("Tahoma"));  // until the language names a font
  setFont(f);

  // The documents folder is only a starting point for dialogs; it is not created.
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  DataFolder = docs.isEmpty() ? QCoreApplication::applicationDirPath() + '/' : docs + QStringLiteral("/Kestrava/");

  AnimatePanels = QThread::idealThreadCount() > 2;
  ProjectRoot.reset(NewObject<TZmHMI>());
  UndoStack.SetRoot(ProjectRoot.get());

  // Commands. Captions are placeholders; the language's form texts replace them.
  auto* alMain = new QObject(this);
  alMain->setObjectName(QStringLiteral("alMain"));
  auto icon = [this](QStyle::StandardPixmap p) { return style()->standardIcon(p); };
  actNewFile = MakeAction("actNewFile", QStringLiteral("New ..."), QKeySequence(Qt::CTRL | Qt::Key_N));
  actNewFile->setIcon(icon(QStyle::SP_FileIcon));
  actOpenFile = MakeAction("actOpenFile", QStringLiteral("Open ..."), QKeySequence(Qt::CTRL | Qt::Key_O));
  actOpenFile->setIcon(icon(QStyle::SP_DialogOpenButton));
  actSaveFile = MakeAction("actSaveFile", QStringLiteral("Save "), QKeySequence(Qt::CTRL | Qt::Key_S));
  actSaveFile->setIcon(icon(QStyle::SP_DialogSaveButton));
  actSaveAsFile = MakeAction("actSaveAsFile", QStringLiteral("Save As ..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  actCloseFile = MakeAction("actCloseFile", QStringLiteral("Close"), QKeySequence(Qt::CTRL | Qt::Key_W));
  actExit = MakeAction("actExit", QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
  actCut = MakeAction("actCut", QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X));
  actCut->setIcon(ToolImage(5));
  actCopy = MakeAction("actCopy", QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
  actCopy->setIcon(ToolImage(6));
  actPaste = MakeAction("actPaste", QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
  actPaste->setIcon(ToolImage(7));
  actDelete = MakeAction("actDelete", QStringLiteral("Delete"), QKeySequence(Qt::Key_Delete));
  actDelete->setIcon(icon(QStyle::SP_TrashIcon));
  actSelectAll = MakeAction("actSelectAll", QStringLiteral("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A));
  actTopLayer = MakeAction("actTopLayer", QStringLiteral("actTopLayer"));
  actTopLayer->setIcon(ToolImage(9));
  actBottonLayer = MakeAction("actBottonLayer", QStringLiteral("actBottonLayer"));
  actBottonLayer->setIcon(ToolImage(10));
  actPrevLayer = MakeAction("actPrevLayer", QStringLiteral("actPrevLayer"));
  actPrevLayer->setIcon(ToolImage(11));
  actNextLayer = MakeAction("actNextLayer", QStringLiteral("actNextLayer"));
  actNextLayer->setIcon(ToolImage(12));
  actCompiler = MakeAction("actCompiler", QStringLiteral("actCompiler"), QKeySequence(Qt::Key_F8));
  actCompiler->setIcon(icon(QStyle::SP_BrowserReload));
  actSimulation = MakeAction("actSimulation", QStringLiteral("actSimulation"), QKeySequence(Qt::Key_F9));
  actSimulation->setIcon(icon(QStyle::SP_MediaPlay));
  actDownload = MakeAction("actDownload", QStringLiteral("actDownload"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  actDownload->setIcon(ToolImage(15));
  actAbout = MakeAction("actAbout", QStringLiteral("actAbout"));
  actUserGuide = MakeAction("actUserGuide", QStringLiteral("User Guide"), QKeySequence(Qt::Key_F1));
  actUserGuide->setIcon(icon(QStyle::SP_DialogHelpButton));
  actShortcuts = MakeAction("actShortcuts", QStringLiteral("Keyboard Shortcuts"));
  actOpenDemo = MakeAction("actOpenDemo", QStringLiteral("Open the demo"));
  actUndo = MakeAction("actUndo", QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
  actUndo->setIcon(icon(QStyle::SP_ArrowBack));
  actRedo = MakeAction("actRedo", QStringLiteral("Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y));
  actRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  actRedo->setIcon(icon(QStyle::SP_ArrowForward));
  actRenameNode = MakeAction("actRenameNode", QStringLiteral("Rename"), QKeySequence(Qt::Key_F2));
  actGroup = MakeAction("actGroup", QStringLiteral("Group"), QKeySequence(Qt::CTRL | Qt::Key_G));
  actUngroup = MakeAction("actUngroup", QStringLiteral("Ungroup"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
  for (QAction* a : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) a->setParent(alMain);
  actTopLayer->setData(0);
  actBottonLayer->setData(1);
  actPrevLayer->setData(2);
  actNextLayer->setData(3);

  connect(actNewFile, &QAction::triggered, this, &TFormMain::NewProject);
  connect(actOpenFile, &QAction::triggered, this, &TFormMain::OpenWithDialog);
  connect(actUndo, &QAction::triggered, this, &TFormMain::Undo);
  connect(actRedo, &QAction::triggered, this, &TFormMain::Redo);
  connect(actCut, &QAction::triggered, this, [this] { RouteEdit(0); });
  connect(actCopy, &QAction::triggered, this, [this] { RouteEdit(1); });
  connect(actPaste, &QAction::triggered, this, [this] { RouteEdit(2); });
  connect(actDelete, &QAction::triggered, this, [this] { RouteEdit(3); });
  connect(actSelectAll, &QAction::triggered, this, [this] { RouteEdit(4); });
  connect(actGroup, &QAction::triggered, this, [this] { RouteEdit(5); });
  connect(actUngroup, &QAction::triggered, this, [this] { RouteEdit(6); });
  for (QAction* a : {actTopLayer, actBottonLayer, actPrevLayer, actNextLayer})
    connect(a, &QAction::triggered, this, [this, a] {
      if (ClientPage && ClientPage->isVisible()) ClientPage->Order(a->data().toInt());
    });
  connect(actSaveFile, &QAction::triggered, this, &TFormMain::Save);
  connect(actSaveAsFile, &QAction::triggered, this, &TFormMain::SaveAs);
  connect(actCloseFile, &QAction::triggered, this, &TFormMain::ConfirmClose);
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  connect(actAbout, &QAction::triggered, this, &TFormMain::ShowAbout);

  // Menus.
  menuBar()->setObjectName(QStringLiteral("mmMain"));
  miFile = menuBar()->addMenu(QStringLiteral("File"));
  miFile->setObjectName(QStringLiteral("miFile"));
  miFile->addActions({actNewFile, actOpenFile, actSaveFile, actSaveAsFile, actCloseFile});
  QAction* fileEnd = miFile->addSeparator();
  miFile->addAction(actExit);
  miEdit = menuBar()->addMenu(QStringLiteral("Edit"));
  miEdit->setObjectName(QStringLiteral("miEdit"));
  miEdit->addActions({actUndo, actRedo});
  miEdit->addSeparator();
  miEdit->addActions({actCut, actCopy, actPaste, actDelete, actSelectAll});
  miEdit->addSeparator();
  miEdit->addActions({actTopLayer, actBottonLayer, actPrevLayer, actNextLayer});
  miEdit->addSeparator();
  miEdit->addActions({actGroup, actUngroup});
  miHMI = menuBar()->addMenu(QStringLiteral("HMI"));
  miHMI->setObjectName(QStringLiteral("miHMI"));
  miHMI->addActions({actCompiler, actSimulation, actDownload});
  miTools = menuBar()->addMenu(QStringLiteral("Tools"));
  miTools->setObjectName(QStringLiteral("miTools"));
  miLanguage = miTools->addMenu(QStringLiteral("Language"));
  miLanguage->setObjectName(QStringLiteral("miLanguage"));
  miHelp = menuBar()->addMenu(QStringLiteral("Help"));
  miHelp->setObjectName(QStringLiteral("miHelp"));
  BuildHelpMenu();

  // Tool bar, with the recent files under the Open button.
  pmOpenFile = new QMenu(this);
  pmOpenFile->setObjectName(QStringLiteral("pmOpenFile"));
  pmOpenFile->addAction(actOpenFile);
  pmOpenFile->addSeparator();
  tbMain = addToolBar(QStringLiteral("tbMain"));
  tbMain->setObjectName(QStringLiteral("tbMain"));
  tbMain->setMovable(false);
  // There is one tool bar and nothing to switch off: no pop-up listing it by name.
  tbMain->toggleViewAction()->setVisible(false);
  tbMain->setContextMenuPolicy(Qt::PreventContextMenu);
  tbMain->setIconSize(QSize(20, 20));
  tbMain->addAction(actNewFile);
  auto* btnOpen = new QToolButton(tbMain);
  btnOpen->setDefaultAction(actOpenFile);
  btnOpen->setMenu(pmOpenFile);
  btnOpen->setPopupMode(QToolButton::MenuButtonPopup);
  tbMain->addWidget(btnOpen);
  tbMain->addAction(actSaveFile);
  tbMain->addSeparator();
  tbMain->addActions({actUndo, actRedo});
  tbMain->addSeparator();
  tbMain->addActions({actCut, actCopy, actPaste, actDelete});
  tbMain->addSeparator();
  tbMain->addActions({actTopLayer, actBottonLayer, actPrevLayer, actNextLayer});
  tbMain->addSeparator();
  tbMain->addActions({actCompiler, actSimulation, actDownload});

  // Hosts: project tree on the left, client page, tool palette on the right,
  // property page at the bottom. They open when there is something to show.
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(4, 4, 4, 4);
  auto* row = splClient = new QSplitter(Qt::Horizontal, central);
  dplLeft = new TZmDynamicPanel(row);
  dplLeft->setObjectName(QStringLiteral("dplLeft"));
  auto* leftLayout = new QVBoxLayout(dplLeft);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  gbxProject = new QGroupBox(QStringLiteral("gbxProject"), dplLeft);
  gbxProject->setObjectName(QStringLiteral("gbxProject"));
  auto* treeLayout = new QVBoxLayout(gbxProject);
  tvProject = new TZmProjectTreeView(gbxProject);
  tvProject->setObjectName(QStringLiteral("tvProject"));
  tvProject->OnAboutToMove = [this] { DropBefore = ProjectSnapshot(); };
  tvProject->OnMoved = [this](TZmPersistent*) {
    ProjectEdited(std::move(DropBefore));
    ShowNodePages();
  };
  connect(tvProject, &QTreeWidget::currentItemChanged, this, [this] { ShowNodePages(); });
  // Desktop users look for the add, rename and delete commands here first.
  tvProject->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tvProject, &QWidget::customContextMenuRequested, this, &TFormMain::ShowNodeMenu);
  // F2 renames the selected node where its page names it.
  actRenameNode->setShortcutContext(Qt::WidgetShortcut);
  tvProject->addAction(actRenameNode);
  connect(actRenameNode, &QAction::triggered, this, &TFormMain::RenameNode);
  treeLayout->addWidget(tvProject);
  leftLayout->addWidget(gbxProject);
  pnlClient = new QWidget(row);
  pnlClient->setObjectName(QStringLiteral("pnlClient"));
  (new QVBoxLayout(pnlClient))->setContentsMargins(0, 0, 0, 0);
  dplRight = new TZmDynamicPanel(row);
  dplRight->setObjectName(QStringLiteral("dplRight"));
  for (TZmDynamicPanel* p : {dplLeft, dplRight}) {
    p->Interval = 10;
    p->Offset = 8;
  }
  (new QVBoxLayout(dplRight))->setContentsMargins(0, 0, 0, 0);
  row->addWidget(dplLeft);
  row->addWidget(pnlClient);
  row->addWidget(dplRight);
  row->setStretchFactor(1, 1);
  SetUpPageArea(column, row);
  dplLeft->hide();
  dplRight->hide();
  setCentralWidget(central);
  BuildStartPanel();

  // The status bar: command hints on the left, the scene editor's read-out
  // (zoom, coordinates, sizes, keys) on the right.
  statusBar()->setObjectName(QStringLiteral("sbMain"));
  lblReadout = new QLabel(statusBar());
  lblReadout->setObjectName(QStringLiteral("lblReadout"));
  lblReadout->setMinimumWidth(160);
  statusBar()->addPermanentWidget(lblReadout);

  // Settings.
  TZmRegistry registry(TZmRegistry::Read);
  Settings.Exchange(registry);
  EditOptions.DrawLine400 = Settings.DrawLine400;
  Recent.Menu = pmOpenFile;
  Recent.Anchor = actOpenFile;
  Recent.FileMenu = miFile;
  Recent.FileEnd = fileEnd;
  Recent.OnOpen = [this](const QString& path) { OpenRecent(path); };
  Recent.LoadFromText(Settings.RecentProject);
  // A width the panel could not show (a damaged value) gives the default.
  if (Settings.TreeWidth < 80 || Settings.TreeWidth > 2000) Settings.TreeWidth = 280;
  if (!Settings.WindowGeometry.isEmpty())
    restoreGeometry(QByteArray::fromBase64(Settings.WindowGeometry.toLatin1()));
  connect(splClient, &QSplitter::splitterMoved, this, [this] {
    if (!dplLeft->isHidden() && !dplLeft->Sliding() && dplLeft->width() > 0) Settings.TreeWidth = dplLeft->width();
  });
  Recent.RebuildMenu(TZmRecentFile::kMax);
  Recent.OnChanged = [this] { UpdateStartPanel(); };
  SetUpCompiler();
  SceneCommands = new TZmSceneCommands(this);

  BuildLanguageMenu(miLanguage, [this](int id) { SwitchLanguage(id); });

  // The process-wide databases that depend on the language.
  TZmControllerDB::Global().BuildInternalController();
  LoadDataFolders();

  TimerAutoOpen = new QTimer(this);
  TimerAutoOpen->setObjectName(QStringLiteral("TimerAutoOpen"));
  TimerAutoOpen->setInterval(500);
  TimerAutoOpen->setSingleShot(true);
  connect(TimerAutoOpen, &QTimer::timeout, this, &TFormMain::AutoOpen);

  connect(qApp, &QApplication::focusChanged, this, [this] {
    // Leaving a field ends the run of typing that makes one undo step.
    UndoStack.CloseMerge();
    UpdateEditActions();
  });
  qApp->installEventFilter(this);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateEditActions(); });

  // The window translates itself: wherever it is created, no caption is
  // left showing the name of its component.
  TranslateComponent(this);
  ApplyLanguageFont(this);
  UpdateActionTips();
  UpdateCaption();
  UpdateActions();
}

void TFormMain::UpdateActionTips()
{
  // What a command does, shown in the status bar while the pointer is on it.
  for (QAction* a : findChildren<QAction*>()) {
    if (a->isSeparator() || a->menu()) continue;
    QString tip = a->text().remove(QLatin1Char('&'));
    if (!a->shortcut().isEmpty()) tip += QStringLiteral("  (%1)").arg(a->shortcut().toString(QKeySequence::NativeText));
    a->setStatusTip(tip);
  }
}

TFormMain::~TFormMain()
{
  // Focus and clipboard signals must not reach a window that is half destroyed.
  QObject::disconnect(qApp, nullptr, this, nullptr);
  QObject::disconnect(QApplication::clipboard(), nullptr, this, nullptr);
  qApp->removeEventFilter(this);
  WriteSettings();
  SceneCommands = nullptr;  // destroyed with the window's children; nothing asks it any more
  // The pages let go of the project before it goes.
  if (ClientPage) ClientPage->Detach();
  DetachPages();
}

QAction* TFormMain::MakeAction(const char* name, const QString& placeholder, const QKeySequence& shortcut)
{
  auto* a = new QAction(placeholder, this);
  a->setObjectName(QLatin1String(name));
  if (!shortcut.isEmpty()) a->setShortcut(shortcut);
  return a;
}

void TFormMain::WriteSettings()
{
  if (SettingsWritten) return;
  SettingsWritten = true;
  Settings.RecentProject = Recent.Text();
  Settings.DrawLine400 = EditOptions.DrawLine400;
  SceneCommands->WriteSettings(Settings);
  Settings.WindowGeometry = QString::fromLatin1(saveGeometry().toBase64());
  const TZmHMISimulation& sim = CompilerMan->Simulation;
  Settings.OffLine = sim.OffLine ? 1 : 0;
  Settings.Com1 = QString::fromStdString(sim.Com1);
  Settings.Com2 = QString::fromStdString(sim.Com2);
  Settings.SimulationMute = sim.Mute ? 1 : 0;
  Settings.SimControllers = sim.Controllers ? 1 : 0;
  const TZmDownloadHMI& download = CompilerMan->Download;
  Settings.Port = QString::fromStdString(download.Port);
  Settings.DropEcho = download.DropEcho ? 1 : 0;
  Settings.RtsTransmitEnable = download.RtsTransmitEnable ? 1 : 0;
  TZmRegistry registry(TZmRegistry::Write);
  Settings.Exchange(registry);
  registry.Sync();
}

bool TFormMain::event(QEvent* e)
{
  if (e->type() == QEvent::WindowActivate && !Activated) FirstActivation();
  // A desktop without a window manager (or one that keeps a new window in
  // the background) may never activate the window: a second after it is
  // first shown it counts as activated, so the project still opens.
  if (e->type() == QEvent::Show && !Activated && !ShownOnce) {
    ShownOnce = true;
    QTimer::singleShot(1000, this, [this] { FirstActivation(); });
  }
  return QMainWindow::event(e);
}

void TFormMain::closeEvent(QCloseEvent* e)
{
  if (ConfirmClose()) e->accept();
  else e->ignore();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* e)
{
  if (ShellEvent(watched, e)) return true;
  // Scrolling over a page must not turn an unfocused choice or number box:
  // it would change the project without the user noticing.
  if (e->type() == QEvent::Wheel)
    if (auto* w = qobject_cast<QWidget*>(watched))
      if ((qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) && !w->hasFocus()) {
        e->ignore();
        return true;
      }
  return QMainWindow::eventFilter(watched, e);
}

void TFormMain::FirstActivation()
{
  if (Activated) return;
  Activated = true;
  if ((Arguments.isEmpty() && !Recent.Files.isEmpty()) || Arguments.size() == 1) TimerAutoOpen->start();
}

void TFormMain::AutoOpen()
{
  // Never open into a dialog the user is answering: try again later.
  if (QApplication::activeModalWidget() || Prompts().Busy()) {
    TimerAutoOpen->start();
    return;
  }
  // A project the user opened meanwhile stays; the root holds one project.
  if (ProjectOpen || Modified || Arguments.size() > 1) return;
  QString path = Arguments.size() == 1 ? Arguments[0] : (Recent.Files.isEmpty() ? QString() : Recent.Files[0]);
  if (path.isEmpty()) return;
  // Every way it fails is kept with its reason (--screenshot prints it).
  auto failed = [&](const QString& why) {
    AutoOpenFailure = why.startsWith(path + QStringLiteral(": ")) ? why : path + QStringLiteral(": ") + why;
  };
  if (!QFileInfo(path).isFile()) {
    std::vector<uint8_t> none;
    std::string why;
    if (!ReadWholeFile(Utf8(path), none, why)) failed(Q(why));
    return;
  }
  if (!OpenFile(path, false)) {
    failed(LastError);
    ShowOpenError(path);
  }
}

void TFormMain::UpdateCaption()
{
  QString caption = Text(kCaption);
  // A project that has no file yet still shows its name and its mark.
  if (ProjectOpen || !FileName.isEmpty()) {
    const QString name = FileName.isEmpty() ? Text(kUntitled) : FileName;
    caption += (Modified ? QStringLiteral(" : [%1 *]") : QStringLiteral(" : [%1]")).arg(name);
  }
  setWindowTitle(caption);
}

void TFormMain::UpdateActions()
{
  // A project whose model is not installed can still be saved and closed;
  // only what needs the model waits for it.
  const bool known = ProjectOpen && ProjectRoot->ModelKnown != 0;
  for (QAction* a : {actSaveFile, actSaveAsFile, actCloseFile}) a->setEnabled(ProjectOpen);
  for (QAction* a : {actCompiler, actSimulation, actDownload}) a->setEnabled(known);
  UpdateEditActions();
  UpdateStartPanel();
}

bool TFormMain::ConfirmClose()
{
  if (Modified) {
    int answer = MessageBoxByNumber(kSaveChangesText, kSaveChangesCaption, ZmMb::YesNoCancel | ZmMb::IconQuestion);
    if (answer == ZmMb::IdCancel) return false;
    if (answer == ZmMb::IdYes && !Save()) return false;
  }
  CloseProject();
  return true;
}

void TFormMain::CloseProject()
{
  Closing = true;
  AboutToDestroy(ProjectRoot.get());
  if (ClientPage) ClientPage->hide();
  SlidePanel(dplRight, 0);
  ClearProject(*ProjectRoot);
  ClearProjectTree();
  CompilerMan->Clear();
  FileName.clear();
  ProposedName.clear();
  ProjectOpen = false;
  Modified = false;
  ChangedOutsideUndo = false;
  UndoStack.Clear();
  NeedsCompile = true;
  Closing = false;
  UpdateCaption();
  UpdateActions();
}

bool TFormMain::LoadInto(TZmHMI& root, const QString& path, std::vector<uint8_t>& bytes)
{
  std::string error;
  LastError.clear();
  // A file too large for memory, or any other failure while reading, is a
  // failed open with its reason; the project in the window stays as it was.
  try {
    if (OpenHook) OpenHook(path);
    if (!ReadWholeFile(Utf8(path), bytes, error) || !LoadProjectFromBytes(root, bytes, error)) {
      LastError = Q(error);
      return false;
    }
  } catch (const std::bad_alloc&) {
    ClearProject(root);
    LastError = Text(kNoMemoryToReadText);
    return false;
  } catch (const std::exception& e) {
    ClearProject(root);
    LastError = QString::fromUtf8(e.what());
    return false;
  }
  return true;
}

bool TFormMain::CheckFile(const QString& path)
{
  std::unique_ptr<TZmHMI> scratch(NewObject<TZmHMI>());
  std::vector<uint8_t> bytes;
  return LoadInto(*scratch, path, bytes);
}

bool TFormMain::OpenFile(const QString& path, bool asTemplate)
{
  // The file is read into a scratch root: only a file that loads replaces
  // the open project, which stays as it was otherwise.
  std::vector<uint8_t> bytes;
  {
    std::unique_ptr<TZmHMI> scratch(NewObject<TZmHMI>());
    if (!LoadInto(*scratch, path, bytes)) return false;
  }
  if (ProjectOpen) CloseProject();
  std::string error;
  bool loaded = false;
  try {
    loaded = LoadProjectFromBytes(*ProjectRoot, bytes, error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!loaded) {
    LastError = Q(error);
    ClearProject(*ProjectRoot);
    return false;
  }
  ProjectLoaded(asTemplate ? QString() : QFileInfo(path).absoluteFilePath());
  return true;
}

void TFormMain::ProjectLoaded(const QString& fileName)
{
  ProjectOpen = true;
  FileName = fileName;
  UndoStack.Clear();
  ChangedOutsideUndo = false;
  Modified = false;
  NeedsCompile = true;
  BuildProjectTree();
  tvProject->setFocus();
  Recent.Add(FileName);
  UpdateCaption();
  UpdateActions();
  ShowNodePages();
}

const TZmModel* TFormMain::ModelDialog()
{
  TFormModel& d = *ModelChooser();
  d.setWindowTitle(Text(kNewCaption));
  d.FillModels();
  TZmPromptScope busy(Prompts());
  return d.exec() == QDialog::Accepted ? d.ChosenModel : nullptr;
}

bool TFormMain::NewProject()
{
  // The open project stays as it is until a model is chosen, and then until
  // it was saved or its changes given up: a cancel anywhere changes nothing.
  const TZmModel* model = ChooseModel ? ChooseModel() : ModelDialog();
  if (!model || !ConfirmClose()) return false;
  return NewProjectFor(model);
}

bool TFormMain::NewProjectFor(const TZmModel* model)
{
  if (!model) return false;
  // The language's template project for the model, when there is one.
  if (AppLanguage()) {
    const QString path = Q(AppLanguage()->LanguageFolder()) + Q(model->Name) + QStringLiteral(".ksv");
    if (QFileInfo(path).isFile() && OpenFile(path, true)) return true;
  }
  if (ProjectOpen) CloseProject();
  ClearProject(*ProjectRoot);
  if (!NewFromModel(*ProjectRoot, model)) {
    ClearProject(*ProjectRoot);
    return false;
  }
  ProjectLoaded(QString());
  return true;
}

void TFormMain::ShowOpenError(const QString& path)
{
  MessageBoxText(FormatText(kOpenFailedText, {Utf8(path), Utf8(LastError)}), kCaption, ZmMb::Ok | ZmMb::IconError);
}

bool TFormMain::SaveFile(const QString& path)
{
  std::string error, saved;
  bool ok = false;
  try {
    ok = SaveProject(*ProjectRoot, Utf8(path), error, &saved);
  } catch (const std::bad_alloc&) {
    error = Utf8(Text(kNoMemoryToWriteText));
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!ok) {
    // The old file is untouched and the project stays modified.
    MessageBoxText(FormatText(kSaveFailedText, {Utf8(path), error}), kCaption, ZmMb::Ok | ZmMb::IconError);
    return false;
  }
  FileName = Q(saved);
  ChangedOutsideUndo = false;
  UndoStack.MarkClean();
  Modified = false;
  NeedsCompile = false;
  Recent.Add(FileName);
  UpdateCaption();
  return true;
}

bool TFormMain::Save() { return FileName.isEmpty() ? SaveAs() : SaveFile(FileName); }

bool TFormMain::SaveAs()
{
  QString proposed = DialogFolder();
  const QString name = FileName.isEmpty() ? ProposedName : QFileInfo(FileName).completeBaseName();
  if (!name.isEmpty()) proposed = QDir(proposed).filePath(name + QStringLiteral(".ksv"));
  QString path = Prompts().SaveFileName(this, proposed, FileFilter());
  if (path.isEmpty()) return false;
  QString target = Q(WithProjectExtension(Utf8(path)));
  if (QFileInfo::exists(target) &&
      MessageBoxByNumber(kOverwriteText, kSaveAsCaption, ZmMb::YesNo | ZmMb::IconQuestion) != ZmMb::IdYes)
    return false;
  return SaveFile(target);
}

void TFormMain::OpenWithDialog()
{
  QString path = Prompts().OpenFileName(this, DialogFolder(), FileFilter());
  if (path.isEmpty()) return;
  // A file that does not load never costs the open project anything.
  if (!CheckFile(path)) {
    ShowOpenError(path);
    return;
  }
  if (!ConfirmClose()) return;
  if (!OpenFile(path, false)) ShowOpenError(path);
}

void TFormMain::OpenRecent(const QString& path)
{
  // Checked before the current project is closed, so a stale entry costs
  // nothing but the entry.
  if (!QFileInfo(path).isFile()) {
    Recent.Remove(path);
    MessageBoxText(FormatText(kRecentGoneText, {Utf8(path)}), kFileNotFoundCaption, ZmMb::Ok | ZmMb::IconWarning);
    return;
  }
  if (!CheckFile(path)) {
    ShowOpenError(path);
    return;
  }
  if (!ConfirmClose()) return;
  if (!OpenFile(path, false)) ShowOpenError(path);
}

void TFormMain::ShowAbout()
{
  if (!FormAbout) {
    FormAbout = new TFormAbout(this);
    ApplyLanguageFont(FormAbout);
  }
  FormAbout->setWindowTitle(Text(kAboutCaption));
  FormAbout->move(geometry().center() - FormAbout->rect().center());
  FormAbout->show();
  FormAbout->raise();
}

void TFormMain::SwitchLanguage(int id)
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  WriteLanguageId(id);
  if (!AppLanguage() || AppLanguage()->SelectLanguage(id) != 0) {
    QApplication::restoreOverrideCursor();
    QApplication::exit(1);
    return;
  }
  TranslateApplication();
  ApplyLanguageFont(this);
  LoadDataFolders();
  UpdateLanguageMenuChecks(miLanguage);
  UpdateActionTips();
  if (RightPage) RightPage->FitWidthToCaptions();
  UpdateCaption();
  // The pages fill their lists from the language and the data folders read anew.
  if (ProjectOpen) ShowNodePages();
  emit languageChanged();
  QApplication::restoreOverrideCursor();
}

void TFormMain::LoadDataFolders()
{
  if (!AppLanguage()) return;
  const std::string folder = AppLanguage()->ProgramFolder();
  const std::string extension = AppLanguage()->LanguageExtension();
  TZmModels::Global().Clear();
  TZmModels::Global().LoadModelFolder(folder + "model", extension);
  TZmControllerDB::Global().ClearProtocols();
  TZmControllerDB::Global().LoadProtocolFolder(folder + "protocol", extension);
  TZmPictureLibrary::Global().Load(folder + "picture");
}

void TFormMain::ClearProjectTree()
{
  tvProject->ClearNodes();
  SlidePanel(dplLeft, 0);
}

void TFormMain::BuildProjectTree()
{
  tvProject->Build(*ProjectRoot);
  SlidePanel(dplLeft, Settings.TreeWidth);
}

void TFormMain::SlidePanel(TZmDynamicPanel* panel, int target)
{
  // The splitter handle on the panel's inner side goes with it.
  const int at = splClient->indexOf(panel);
  QWidget* handle = at < 0 ? nullptr : splClient->handle(panel == dplLeft ? at + 1 : at);
  if (AnimatePanels) {
    // Already there: nothing slides, and the page is not hidden for a step.
    if (!panel->Sliding() && (panel->isHidden() ? target == 0 : panel->width() == target)) return;
    panel->Dynamic(0, target, handle);
    return;
  }
  if (target <= 0) {
    panel->hide();
    return;
  }
  panel->show();
  // The splitter gives the room: the panel gets its width from the widest part.
  QList<int> sizes = splClient->sizes();
  if (at >= 0 && at < sizes.size()) {
    const int widest = int(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    if (widest != at) {
      sizes[widest] += sizes[at] - target;
      sizes[at] = target;
      splClient->setSizes(sizes);
    }
  }
}
