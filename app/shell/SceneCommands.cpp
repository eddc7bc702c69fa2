/*
 * Builds the scene editor's actions, the View menu, the Arrange submenu, a tool bar and the canvas
 * context menu on the main window W. Commands reach the edited scene through Editor() and do
 * nothing when no scene is being edited. Grid and snapping live in W->EditOptions: the constructor
 * seeds them from the settings, the toggles change them and refresh the client page, and
 * WriteSettings stores them back. Zooms are kept per project as "zoom|path" lines. SceneShown sets
 * a project's zoom once, the OnZoomChanged handler installed by Attach records the user's changes,
 * and Update moves the zoom to a new file name and refreshes the enabled states.
 */
#include "app/shell/SceneCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>

#include "app/editor/SceneEditOpt.h"
#include "app/pages/FrameBase.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ViewImages.h"
#include "model/Scenes.h"

namespace {
// The grid sizes the menu offers, in pixels.
constexpr int kGridSizes[] = {2, 4, 5, 8, 10, 16, 20};

// The icon is set only when an image is passed. The overload below takes the image by value and
// passes its address.
QAction* Make(QObject* owner, const char* name, const QString& placeholder, TZmViewImage* image = nullptr)
{
  auto* a = new QAction(placeholder, owner);
  a->setObjectName(QLatin1String(name));
  if (image) a->setIcon(ViewImage(*image));
  return a;
}
QAction* Make(QObject* owner, const char* name, const QString& placeholder, TZmViewImage image)
{
  return Make(owner, name, placeholder, &image);
}
}  // namespace

TZmSceneCommands::TZmSceneCommands(TFormMain* window) : QObject(window), W(window)
{
  setObjectName(QStringLiteral("alScene"));
  // The user's grid and snapping, as they were left.
  TZmSceneEditOpt& o = W->EditOptions;
  // An out-of-range size such as 0 or 100 falls back to 8, used for grid and snap on both axes.
  const int grid = W->Settings.GridSize >= 1 && W->Settings.GridSize <= 64 ? W->Settings.GridSize : 8;
  o.GridSize = o.SnapSize = QPoint(grid, grid);
  o.ShowGrid = W->Settings.ShowGrid ? 1 : 0;
  o.SnapToGrid = W->Settings.SnapToGrid ? 1 : 0;
  o.SnapToObjects = W->Settings.SnapToObjects ? 1 : 0;
  // Lines without a bar are dropped, and only the first kZoomsKept are kept, which are the latest
  // because they are stored latest first.
  for (const QString& line : W->Settings.ProjectZooms.split('\n', Qt::SkipEmptyParts))
    if (Zooms.size() < kZoomsKept && line.contains('|')) Zooms << line;

  actZoomIn = Make(this, "actZoomIn", QStringLiteral("Zoom In"), TZmViewImage::ZoomIn);
  // Ctrl+= also zooms in, so the key that carries + works without Shift.
  actZoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  actZoomOut = Make(this, "actZoomOut", QStringLiteral("Zoom Out"), TZmViewImage::ZoomOut);
  actZoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
  actZoom100 = Make(this, "actZoom100", QStringLiteral("100 %"), TZmViewImage::Zoom100);
  actZoom100->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  actZoomFit = Make(this, "actZoomFit", QStringLiteral("Fit to Window"), TZmViewImage::ZoomFit);
  actShowGrid = Make(this, "actShowGrid", QStringLiteral("Show Grid"));
  actSnapToGrid = Make(this, "actSnapToGrid", QStringLiteral("Snap to Grid"), TZmViewImage::Grid);
  actSnapToObjects = Make(this, "actSnapToObjects", QStringLiteral("Snap to Objects"), TZmViewImage::SnapObjects);
  for (QAction* a : {actShowGrid, actSnapToGrid, actSnapToObjects}) a->setCheckable(true);
  GridGroup = new QActionGroup(this);
  // Checking one size unchecks the rest.
  GridGroup->setExclusive(true);
  for (int size : kGridSizes) {
    const QByteArray name = "actGrid" + QByteArray::number(size);
    QAction* a = Make(this, name.constData(), QStringLiteral("%1").arg(size));
    a->setCheckable(true);
    a->setData(size);
    GridGroup->addAction(a);
    GridSizes.push_back(a);
    connect(a, &QAction::triggered, this, [this, size] { SetGrid(size); });
  }

  // The index k is the arrangement number passed to Arrange(k), so the rows must follow the order
  // of the arr constants used below.
  static const struct {
    const char* Name;
    const char* Placeholder;
    TZmViewImage Image;
  } arrange[arrCount] = {
      {"actAlignLeft", "Align Left", TZmViewImage::AlignLeft},
      {"actAlignCenter", "Align Centre", TZmViewImage::AlignCenter},
      {"actAlignRight", "Align Right", TZmViewImage::AlignRight},
      {"actAlignTop", "Align Top", TZmViewImage::AlignTop},
      {"actAlignMiddle", "Align Middle", TZmViewImage::AlignMiddle},
      {"actAlignBottom", "Align Bottom", TZmViewImage::AlignBottom},
      {"actDistributeH", "Distribute Horizontally", TZmViewImage::DistributeH},
      {"actDistributeV", "Distribute Vertically", TZmViewImage::DistributeV},
      {"actSameWidth", "Same Width", TZmViewImage::SameWidth},
      {"actSameHeight", "Same Height", TZmViewImage::SameHeight},
      {"actSameSize", "Same Size", TZmViewImage::SameSize},
  };
  for (int k = 0; k < arrCount; ++k) {
    Arrange[k] = Make(this, arrange[k].Name, QLatin1String(arrange[k].Placeholder), arrange[k].Image);
    Arrange[k]->setData(k);
    connect(Arrange[k], &QAction::triggered, this, [this, k] {
      if (TFrameEditScene* e = Editor()) e->Arrange(k);
      // Runs even without an editor, so the main window's edit states are always refreshed after
      // the command.
      W->UpdateEditActions();
    });
  }
  actPasteHere = Make(this, "actPasteHere", QStringLiteral("Paste"));
  actProperties = Make(this, "actProperties", QStringLiteral("Properties"));
  actSceneProperties = Make(this, "actSceneProperties", QStringLiteral("Screen Properties"));

  connect(actZoomIn, &QAction::triggered, this, [this] {
    if (TFrameEditScene* e = Editor()) e->ZoomStep(1);
  });
  connect(actZoomOut, &QAction::triggered, this, [this] {
    if (TFrameEditScene* e = Editor()) e->ZoomStep(-1);
  });
  connect(actZoom100, &QAction::triggered, this, [this] {
    if (TFrameEditScene* e = Editor()) e->SetZoom(100);
  });
  connect(actZoomFit, &QAction::triggered, this, [this] {
    if (TFrameEditScene* e = Editor()) {
      // Clearing FitPending first makes the resulting zoom change count as the user's, so the
      // fitted zoom is remembered for the project.
      e->FitPending = false;
      e->FitToArea();
    }
  });
  connect(actShowGrid, &QAction::toggled, this, [this](bool on) {
    W->EditOptions.ShowGrid = on ? 1 : 0;
    ApplyOptions();
  });
  connect(actSnapToGrid, &QAction::toggled, this, [this](bool on) {
    W->EditOptions.SnapToGrid = on ? 1 : 0;
    ApplyOptions();
  });
  connect(actSnapToObjects, &QAction::toggled, this, [this](bool on) {
    W->EditOptions.SnapToObjects = on ? 1 : 0;
    ApplyOptions();
  });
  connect(actPasteHere, &QAction::triggered, this, [this] {
    // Pastes at MenuPoint, the scene point of the last canvas menu.
    if (TFrameEditScene* e = Editor()) e->Paste(nullptr, &MenuPoint);
    W->UpdateEditActions();
  });
  connect(actProperties, &QAction::triggered, this, &TZmSceneCommands::FocusPage);
  connect(actSceneProperties, &QAction::triggered, this, &TZmSceneCommands::FocusPage);

  // The View menu, between Edit and the panel commands.
  miView = new QMenu(QStringLiteral("View"), W->menuBar());
  miView->setObjectName(QStringLiteral("miView"));
  miView->addActions({actZoomIn, actZoomOut, actZoom100, actZoomFit});
  miView->addSeparator();
  miView->addActions({actShowGrid, actSnapToGrid, actSnapToObjects});
  miGridSize = miView->addMenu(QStringLiteral("Grid Size"));
  miGridSize->setObjectName(QStringLiteral("miGridSize"));
  for (QAction* a : GridSizes) miGridSize->addAction(a);
  // Placed just before the miHMI menu.
  W->menuBar()->insertMenu(W->miHMI->menuAction(), miView);

  // Arrange, at the end of the Edit menu.
  miArrange = new QMenu(QStringLiteral("Arrange"), W->miEdit);
  miArrange->setObjectName(QStringLiteral("miArrange"));
  for (int k = 0; k < arrCount; ++k) {
    // Separators split the list into horizontal alignment, vertical alignment, distribution and
    // sizes.
    if (k == arrAlignTop || k == arrDistributeH || k == arrSameWidth) miArrange->addSeparator();
    miArrange->addAction(Arrange[k]);
  }
  W->miEdit->addSeparator();
  W->miEdit->addMenu(miArrange);

  pmCanvas = new QMenu(W);
  pmCanvas->setObjectName(QStringLiteral("pmCanvas"));

  // Their tool bar: the zoom, the two kinds of snapping, the arrangements
  // (alignments and sizes each behind one button that repeats the last).
  tbScene = W->addToolBar(QStringLiteral("tbScene"));
  tbScene->setObjectName(QStringLiteral("tbScene"));
  tbScene->setMovable(false);
  // Hiding the tool bar's toggle action and its context menu keeps the user from hiding the bar.
  tbScene->toggleViewAction()->setVisible(false);
  tbScene->setContextMenuPolicy(Qt::PreventContextMenu);
  tbScene->setIconSize(QSize(20, 20));
  tbScene->addActions({actZoomOut, actZoomIn, actZoomFit});
  tbScene->addSeparator();
  tbScene->addActions({actSnapToGrid, actSnapToObjects});
  tbScene->addSeparator();
  // Each button runs its default action when clicked and opens the menu from its arrow. Every
  // arrangement in the range becomes the default once triggered, so the button repeats the last
  // one used. The separator is added only when arrAlignTop falls inside the range.
  auto dropDown = [this](const char* name, int first, int last, int shown) {
    auto* menu = new QMenu(W);
    for (int k = first; k <= last; ++k) {
      if (k == arrAlignTop) menu->addSeparator();
      menu->addAction(Arrange[k]);
    }
    auto* b = new QToolButton(tbScene);
    b->setObjectName(QLatin1String(name));
    b->setMenu(menu);
    b->setPopupMode(QToolButton::MenuButtonPopup);
    b->setDefaultAction(Arrange[shown]);
    for (int k = first; k <= last; ++k)
      connect(Arrange[k], &QAction::triggered, b, [b, a = Arrange[k]] { b->setDefaultAction(a); });
    tbScene->addWidget(b);
    return b;
  };
  btnAlign = dropDown("btnAlign", arrAlignLeft, arrAlignBottom, arrAlignTop);
  tbScene->addActions({Arrange[arrDistributeH], Arrange[arrDistributeV]});
  btnSameSize = dropDown("btnSameSize", arrSameWidth, arrSameSize, arrSameSize);

  // These run after the toggled connections, so a change of state writes the same value back and
  // calls ApplyOptions.
  actShowGrid->setChecked(o.ShowGrid != 0);
  actSnapToGrid->setChecked(o.SnapToGrid != 0);
  actSnapToObjects->setChecked(o.SnapToObjects != 0);
  // A stored size not in kGridSizes, for example 12, leaves no size checked.
  for (QAction* a : GridSizes) a->setChecked(a->data().toInt() == grid);
  Update();
}

TFrameEditScene* TZmSceneCommands::Editor() const { return W->EditedSceneEditor(); }

void TZmSceneCommands::Attach(TFrameEditScene* editor)
{
  editor->OnZoomChanged = [this, editor](int32_t zoom) {
    // A fit of the first look is the program's; every other change the user's.
    if (!editor->FitPending) {
      UserZoom = true;
      RememberZoom(W->FileName, zoom);
    }
    Update();
  };
  editor->OnContextMenu = [this](QPoint scenePos, QPoint globalPos) { ShowCanvasMenu(scenePos, globalPos); };
}

void TZmSceneCommands::SceneShown()
{
  TFrameEditScene* e = W->ClientPage;
  // The zoom is chosen once per project. Update clears ZoomChosen when no project is open.
  if (!e || ZoomChosen) return;
  ZoomChosen = true;
  UserZoom = false;
  ZoomFile = W->FileName;
  // A remembered zoom of 0 means none, so the scene is fitted instead.
  if (const int zoom = RememberedZoom(W->FileName)) {
    e->SetZoom(zoom);
  } else {
    e->RequestFit();
  }
}

void TZmSceneCommands::Update()
{
  if (!W->HasProject()) {
    // The next project chooses its zoom anew at its first scene.
    ZoomChosen = UserZoom = false;
  } else if (W->FileName != ZoomFile) {
    // Saved under another name: the zoom goes with it.
    if (ZoomChosen && UserZoom && W->ClientPage) RememberZoom(W->FileName, W->ClientPage->Zoom);
    ZoomFile = W->FileName;
  }
  TFrameEditScene* e = Editor();
  // The bounds 100 and 1600 match the range RememberedZoom accepts.
  actZoomIn->setEnabled(e && e->Zoom < 1600);
  actZoomOut->setEnabled(e && e->Zoom > 100);
  actZoom100->setEnabled(e);
  actZoomFit->setEnabled(e);
  for (int k = 0; k < arrCount; ++k) Arrange[k]->setEnabled(e && e->CanArrange(k));
  // The submenu needs at least two arrangeable objects, while each single action asks CanArrange.
  miArrange->setEnabled(e && e->Arrangeable().size() >= 2);
  actPasteHere->setEnabled(e && e->CanPaste());
  actProperties->setEnabled(e && e->Selection.Count() == 1);
  actSceneProperties->setEnabled(e);
  W->UpdatePageArea();
}

QMenu* TZmSceneCommands::CanvasMenu(QPoint scenePos)
{
  MenuPoint = scenePos;
  // Refreshes Cut, Copy, Delete and the rest for the selection at the time of the click, before
  // they go into the menu.
  W->UpdateEditActions();
  // Clearing drops the previous separators. The shared actions stay with their owners.
  pmCanvas->clear();
  TFrameEditScene* e = Editor();
  if (e && e->Selection.Count() > 0) {
    pmCanvas->addActions({W->actCut, W->actCopy, actPasteHere, W->actDelete});
    pmCanvas->addSeparator();
    pmCanvas->addActions({W->actTopLayer, W->actBottonLayer, W->actPrevLayer, W->actNextLayer});
    pmCanvas->addSeparator();
    pmCanvas->addActions({W->actGroup, W->actUngroup});
    pmCanvas->addSeparator();
    // miArrange stays in the Edit menu as well.
    pmCanvas->addMenu(miArrange);
    pmCanvas->addSeparator();
    pmCanvas->addAction(actProperties);
  } else {
    pmCanvas->addActions({actPasteHere, W->actSelectAll});
    pmCanvas->addSeparator();
    pmCanvas->addAction(actSceneProperties);
  }
  return pmCanvas;
}

void TZmSceneCommands::ShowCanvasMenu(QPoint scenePos, QPoint globalPos)
{
  // exec blocks until the menu closes. The chosen command may have changed the selection, hence
  // the second refresh.
  CanvasMenu(scenePos)->exec(globalPos);
  W->UpdateEditActions();
}

void TZmSceneCommands::FocusPage()
{
  TFrameBase* page = W->BottomPage;
  if (!page || page->isHidden()) return;
  // The first field a Tab would reach on the page.
  for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
    if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
      W->sbxPage->ensureWidgetVisible(w);
      w->setFocus(Qt::TabFocusReason);
      return;
    }
}

void TZmSceneCommands::SetGrid(int size)
{
  W->EditOptions.GridSize = W->EditOptions.SnapSize = QPoint(size, size);
  ApplyOptions();
}

void TZmSceneCommands::ApplyOptions()
{
  // Acts on W->ClientPage and does nothing when there is none.
  if (TFrameEditScene* e = W->ClientPage) e->Refresh();
}

void TZmSceneCommands::WriteSettings(TZmAppSettings& s)
{
  const TZmSceneEditOpt& o = W->EditOptions;
  // Only x is stored, because grid sizes are set square.
  s.GridSize = o.GridSize.x();
  s.ShowGrid = o.ShowGrid;
  s.SnapToGrid = o.SnapToGrid;
  s.SnapToObjects = o.SnapToObjects;
  // Records the current user zoom first, so the joined list includes it.
  if (W->HasProject() && ZoomChosen && UserZoom && W->ClientPage) RememberZoom(W->FileName, W->ClientPage->Zoom);
  s.ProjectZooms = Zooms.join('\n');
}

int TZmSceneCommands::RememberedZoom(const QString& project) const
{
  if (project.isEmpty()) return 0;
  for (const QString& line : Zooms) {
    const qsizetype bar = line.indexOf('|');
    // Splits at the first bar: "200|d/a.prj" gives the path d/a.prj and the zoom 200.
    if (line.mid(bar + 1) != project) continue;
    bool ok = false;
    const int zoom = line.left(bar).toInt(&ok);
    // A damaged value is no zoom at all.
    return ok && zoom >= 100 && zoom <= 1600 && zoom % 100 == 0 ? zoom : 0;
  }
  return 0;
}

void TZmSceneCommands::RememberZoom(const QString& project, int zoom)
{
  if (project.isEmpty()) return;
  // Removes every entry for the project, walking backwards so removals keep the indexes valid. The
  // new entry then goes first, and the list is trimmed to 20.
  for (qsizetype i = Zooms.size() - 1; i >= 0; --i)
    if (Zooms[i].mid(Zooms[i].indexOf('|') + 1) == project) Zooms.removeAt(i);
  Zooms.prepend(QStringLiteral("%1|%2").arg(zoom).arg(project));
  while (Zooms.size() > kZoomsKept) Zooms.removeLast();
}
