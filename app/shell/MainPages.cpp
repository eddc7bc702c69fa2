// The main window's page hosts: which page shows for the selected node or
// screen object, the page contract's side (edits, new and destroyed
// objects), the tree's context menu and the shared dialogs of the pages.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <QStatusBar>
#include <QTreeWidget>
#include <algorithm>

#include "app/dialogs/FormCalculate.h"
#include "app/dialogs/FormModel.h"
#include "app/dialogs/FormVar.h"
#include "app/editor/SceneEditor.h"
#include "app/editor/ToolPalette.h"
#include "app/pages/FrameCompiler.h"
#include "app/pages/PageTable.h"
#include "app/shell/DynamicPanel.h"
#include "app/shell/LanguageUi.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ProjectTree.h"
#include "app/shell/Prompts.h"
#include "app/shell/SceneCommands.h"
#include "model/Component.h"
#include "model/Project.h"
#include "model/Scenes.h"

namespace {
std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }
enum : int { kCaption = 1000, kPasteFailedText = 2060, kSeveralSelected = 9501 };
// The hosts' border on each side.
constexpr int kBorder = 4;
}  // namespace

TFrameBase* TFormMain::Page(const QString& pageClass)
{
  auto it = Pages.find(pageClass);
  if (it != Pages.end()) return it->second;
  TFrameBase* page = CreatePage(pageClass);
  if (page) {
    page->Site = this;
    if (auto* compiler = dynamic_cast<TFrameCompiler*>(page))
      compiler->OnGoTo = [this](const TZmMessage& message) { GoToMessage(message); };
    // Kept by the window from now on; its host gives it a place when it shows.
    page->setParent(this);
    page->hide();
    TranslateComponent(page);
  }
  Pages[pageClass] = page;
  return page;
}

void TFormMain::SetUpPageArea(QLayout* column, QWidget* row)
{
  QWidget* central = row->parentWidget();
  splMain = new QSplitter(Qt::Vertical, central);
  splMain->setObjectName(QStringLiteral("splMain"));
  splMain->setChildrenCollapsible(false);
  splMain->addWidget(row);
  sbxPage = new QScrollArea(splMain);
  sbxPage->setObjectName(QStringLiteral("sbxPage"));
  sbxPage->setWidgetResizable(true);
  sbxPage->setFrameShape(QFrame::NoFrame);
  sbxPage->setMinimumHeight(60);
  auto* inner = new QWidget;
  inner->setObjectName(QStringLiteral("pnlPage"));
  auto* pageColumn = new QVBoxLayout(inner);
  pageColumn->setContentsMargins(0, 0, 0, 0);
  pageColumn->setSpacing(0);
  dplBottom = new TZmDynamicPanel(inner);
  dplBottom->setObjectName(QStringLiteral("dplBottom"));
  dplBottom->Interval = 10;
  dplBottom->Offset = 8;
  (new QVBoxLayout(dplBottom))->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
  pageColumn->addWidget(dplBottom);
  lblPageNote = new QLabel(inner);
  lblPageNote->setObjectName(QStringLiteral("lblPageNote"));
  lblPageNote->setAlignment(Qt::AlignCenter);
  lblPageNote->setEnabled(false);
  pageColumn->addWidget(lblPageNote, 1);
  pageColumn->addStretch(0);
  sbxPage->setWidget(inner);
  splMain->addWidget(sbxPage);
  // A larger window gives its new room to the canvas; the page area keeps
  // the height the user gave it.
  splMain->setStretchFactor(0, 1);
  splMain->setStretchFactor(1, 0);
  connect(splMain, &QSplitter::splitterMoved, this, [this] {
    if (!sbxPage->isHidden()) Settings.PageHeight = sbxPage->height();
  });
  column->addWidget(splMain);
  dplBottom->hide();
  sbxPage->hide();
}

void TFormMain::UpdatePageArea()
{
  // The area is there while a project is open, whatever it shows, so the
  // canvas above keeps its room and place from one selection to the next.
  sbxPage->setVisible(HasProject());
  if (!HasProject()) return;
  if (!PageHeightApplied && splMain->height() > 0) {
    PageHeightApplied = true;
    constexpr int kDefault = 236;  // a button page whole at the default window size
    const int total = splMain->height() - splMain->handleWidth();
    const int wanted = Settings.PageHeight > 0 ? Settings.PageHeight : kDefault;
    const int bottom = std::clamp(wanted, sbxPage->minimumHeight(), std::max(sbxPage->minimumHeight(), total - 120));
    splMain->setSizes({total - bottom, bottom});
  }
  const int selected = ClientPage && ClientPage->isVisible() ? static_cast<int>(ClientPage->Selection.Count()) : 0;
  lblPageNote->setText(dplBottom->isHidden() && selected > 1 ? FormatText(kSeveralSelected, {selected}) : QString());
  lblPageNote->setVisible(dplBottom->isHidden());
}

void TFormMain::SlideBottom(int target)
{
  // The page shows at once at its own height in the area; the area scrolls
  // when the splitter gives it less room than that.
  if (target <= 0) {
    dplBottom->hide();
  } else {
    dplBottom->setFixedHeight(target);
    dplBottom->show();
    sbxPage->verticalScrollBar()->setValue(0);
  }
  UpdatePageArea();
}

void TFormMain::ShowBottomPage(TZmPersistent* object, QTreeWidgetItem* node, bool force)
{
  PageObject = object;
  // A project object's page renames its node even when the scene editor
  // asked for it.
  if (!node && object) node = tvProject->NodeOf(object);
  const QString pageClass = object ? PageClassFor(BottomPageTable(), object->ClassName()) : QString();
  TFrameBase* page = pageClass.isEmpty() ? nullptr : Page(pageClass);
  if (!force && page && page == BottomPage && page->Bound == object && page->Node == node && !page->isHidden()) return;
  if (BottomPage && BottomPage != page) BottomPage->Detach();
  BottomPage = nullptr;
  if (page && page->Attach(dplBottom, object, node)) {
    BottomPage = page;
    SlideBottom(page->HostHeight() + 2 * kBorder);
    return;
  }
  SlideBottom(0);
}

void TFormMain::ShowObjectPage(TZmPersistent* object) { ShowBottomPage(object, nullptr, false); }

bool TFormMain::ShowClientList(TZmPersistent* object, QTreeWidgetItem* node)
{
  const QString pageClass = object ? PageClassFor(ClientPageTable(), object->ClassName()) : QString();
  TFrameBase* page = pageClass.isEmpty() ? nullptr : Page(pageClass);
  if (ClientList && ClientList != page) ClientList->Detach();
  ClientList = nullptr;
  if (!page || !page->Attach(pnlClient, object, node)) return false;
  ClientList = page;
  pnlClient->show();
  return true;
}

void TFormMain::DetachPages()
{
  for (auto& [name, page] : Pages)
    if (page) page->Detach();
  BottomPage = nullptr;
  ClientList = nullptr;
}

void TFormMain::PageResized(TFrameBase* page)
{
  if (page && page == BottomPage) SlideBottom(page->HostHeight() + 2 * kBorder);
}

void TFormMain::SceneChanged(TZmScene* scene)
{
  if (TFrameEditScene* editor = SceneEditorFor(scene)) editor->Refresh();
}

void TFormMain::ObjectCreated(TZmPersistent* object)
{
  QTreeWidgetItem* node = tvProject->InsertNodeFor(object);
  if (!node) return;
  if (node->parent()) node->parent()->setExpanded(true);
  tvProject->setCurrentItem(node);
  tvProject->scrollToItem(node, QAbstractItemView::PositionAtTop);
}

bool TFormMain::PickAddress(QLineEdit* edit)
{
  TZmPromptScope busy(Prompts());
  return edit && AddressPicker()->Pick(edit, ProjectRoot->Devices);
}

TFormVar* TFormMain::AddressPicker()
{
  if (!FormVar) {
    FormVar = new TFormVar(this);
    ApplyLanguageFont(FormVar);
  }
  return FormVar;
}

bool TFormMain::Calculate(QString& offset, QString& scale, int32_t dataType)
{
  TZmPromptScope busy(Prompts());
  return Calculator()->Run(offset, scale, dataType);
}

TFormCalculate* TFormMain::Calculator()
{
  if (!FormCalculate) {
    FormCalculate = new TFormCalculate(this);
    ApplyLanguageFont(FormCalculate);
  }
  return FormCalculate;
}

TFormModel* TFormMain::ModelChooser()
{
  if (!FormModelDialog) {
    FormModelDialog = new TFormModel(this);
    ApplyLanguageFont(FormModelDialog);
  }
  return FormModelDialog;
}

QList<QAction*> TFormMain::NodeCommands(QTreeWidgetItem* node)
{
  if (!node || tvProject->currentItem() != node) return {};
  // The compile node offers what starts from it.
  if (TZmProjectTreeView::KindOf(node) == TZmNodeKind::Compiler) return {actCompiler, actSimulation, actDownload};
  TFrameBase* page = BottomPage && BottomPage->Node == node ? BottomPage : nullptr;
  if (!page) return {};
  page->UpdateActions();
  QList<QAction*> commands;
  if (page->NameField()) commands << actRenameNode;
  commands << page->NodeActions();
  return commands;
}

void TFormMain::ShowNodeMenu(const QPoint& pos)
{
  QTreeWidgetItem* node = tvProject->itemAt(pos);
  if (!node) return;
  if (tvProject->currentItem() != node) tvProject->setCurrentItem(node);
  const QList<QAction*> commands = NodeCommands(node);
  if (commands.isEmpty()) return;
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("pmNode"));
  menu.addActions(commands);
  menu.exec(tvProject->viewport()->mapToGlobal(pos));
}

void TFormMain::RenameNode()
{
  QWidget* field = BottomPage ? BottomPage->NameField() : nullptr;
  if (!field) return;
  field->setFocus(Qt::OtherFocusReason);
  if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
}

void TFormMain::AboutToDestroy(TZmPersistent* object)
{
  if (!object) return;
  // Which scenes go with the object.
  std::vector<TZmScene*> scenes;
  switch (NodeKindOf(object)) {
    case TZmNodeKind::Root:
      if (ProjectRoot->SceneGroups)
        for (TZmSceneGroup* g : ProjectRoot->SceneGroups->Groups) scenes.insert(scenes.end(), g->Scenes.begin(), g->Scenes.end());
      break;
    case TZmNodeKind::SceneGroup: {
      auto* g = static_cast<TZmSceneGroup*>(object);
      scenes = g->Scenes;
      break;
    }
    case TZmNodeKind::Scene:
      scenes.push_back(static_cast<TZmScene*>(object));
      break;
    default:
      break;
  }
  auto doomedScene = [&](const TZmScene* s) { return s && std::find(scenes.begin(), scenes.end(), s) != scenes.end(); };
  // Whether `o` is the object or lies beneath it (a group's members count).
  QTreeWidgetItem* objectNode = tvProject->NodeOf(object);
  auto doomed = [&](TZmPersistent* o) {
    if (!o) return false;
    if (o == object) return true;
    if (auto* c = dynamic_cast<TZmComponent*>(o)) {
      if (doomedScene(c->OwnerScene())) return true;
      for (TZmComponentGroup* g = c->Owner; g; g = g->Owner)
        if (g == object) return true;
      return false;
    }
    // Project objects lie beneath where their nodes do (a port's stations).
    for (QTreeWidgetItem* i = tvProject->NodeOf(o); i && objectNode; i = i->parent())
      if (i == objectNode) return true;
    return doomedScene(dynamic_cast<TZmScene*>(o));
  };
  const bool root = NodeKindOf(object) == TZmNodeKind::Root;
  // The pages first: they may show anything beneath the object.
  if (doomed(PageObject) || root) PageObject = nullptr;
  for (auto& [name, page] : Pages)
    if (page && page->Bound && (root || doomed(page->Bound))) {
      page->Detach();
      if (page == BottomPage) {
        BottomPage = nullptr;
        SlideBottom(0);
      }
      if (page == ClientList) ClientList = nullptr;
    }
  for (TZmScene* s : scenes) {
    if (ClientPage && ClientPage->EditedScene() == s) {
      ClientPage->Detach();
      ClientPage->hide();
      SlidePanel(dplRight, 0);
    }
    // A scene destroyed by a recorded project edit comes back with its undo.
    if (ProjectEditDepth == 0) UndoStack.Forget(s);
  }
  if (root) UndoStack.Clear();
  // A screen object of the edited scene: the editor lets go of it and of
  // what it holds, and keeps the rest of its selection.
  if (auto* c = dynamic_cast<TZmComponent*>(object); c && ClientPage && ClientPage->EditedScene())
    ClientPage->ObjectDestroyed(c);
  // Its tree node goes, and the nodes beneath it with it. Removing the
  // selected node moves the selection to a neighbour, whose pages show.
  if (root) {
    tvProject->ClearNodes();
  } else if (QTreeWidgetItem* node = objectNode) {
    bool current = false;
    for (QTreeWidgetItem* i = tvProject->currentItem(); i; i = i->parent()) current = current || i == node;
    const bool wasClosing = Closing;
    Closing = true;  // no pages for a node that is on its way out
    delete node;
    Closing = wasClosing;
    if (current) ShowNodePages();
  }
  UpdateEditActions();
}

bool TFormMain::SelectNode(TZmPersistent* object)
{
  QTreeWidgetItem* node = object ? tvProject->NodeOf(object) : nullptr;
  if (!node) return false;
  tvProject->setCurrentItem(node);
  tvProject->scrollToItem(node);
  return true;
}

bool TFormMain::SelectSceneNode(TZmScene* scene) { return SelectNode(scene); }

TFrameEditScene* TFormMain::SceneEditorFor(const TZmScene* scene) const
{
  return scene && ClientPage && !ClientPage->isHidden() && ClientPage->EditedScene() == scene ? ClientPage : nullptr;
}

void TFormMain::ShowNodePages()
{
  if (Closing) return;
  QTreeWidgetItem* node = tvProject->currentItem();
  TZmPersistent* object = TZmProjectTreeView::ObjectOf(node);
  ShowBottomPage(object, node, true);
  // Scenes, scene groups and alarms may be dragged; nothing else.
  const TZmNodeKind kind = NodeKindOf(object);
  tvProject->setDragEnabled(kind == TZmNodeKind::Scene || kind == TZmNodeKind::SceneGroup || kind == TZmNodeKind::Alarm);
  if (kind == TZmNodeKind::Scene) {
    if (!ClientPage) {
      ClientPage = new TFrameEditScene(pnlClient);
      pnlClient->layout()->addWidget(ClientPage);
      TranslateComponent(ClientPage);
      ClientPage->OnEdited = [this](TZmScene* s, TZmSnapshot before, TZmSnapshot after, TZmStepSelection selection) {
        SceneEdited(s, std::move(before), std::move(after), std::move(selection));
      };
      SceneCommands->Attach(ClientPage);
      ClientPage->OnSelectionChanged = [this] { UpdateEditActions(); };
      ClientPage->OnToolDone = [this] {
        if (RightPage) RightPage->Cursor();
      };
      ClientPage->OnShowObject = [this](TZmPersistent* o) { ShowObjectPage(o); };
      ClientPage->OnReadout = [this](const QString& text) { lblReadout->setText(text); };
      ClientPage->OnHover = [this](const QString& hint) {
        if (hint.isEmpty()) statusBar()->clearMessage();
        else statusBar()->showMessage(hint);
      };
      ClientPage->OnAboutToDestroy = [this](TZmPersistent* o) { AboutToDestroy(o); };
      ClientPage->OnPasteError = [](const QString& why) {
        MessageBoxText(FormatText(kPasteFailedText, {Utf8(why)}), kCaption, ZmMb::Ok | ZmMb::IconError);
      };
    }
    if (!RightPage) {
      RightPage = new TFrameToolPalette(dplRight);
      dplRight->layout()->addWidget(RightPage);
      dplRight->HiddenWhileSliding = RightPage;
      TranslateComponent(RightPage);
      RightPage->FitWidthToCaptions();
      RightPage->OnToolChanged = [this](int32_t code) {
        if (ClientPage) ClientPage->SetTool(code);
      };
    }
    if (ClientPage->Attach(object, &EditOptions)) {
      if (ClientList) ClientList->Detach();
      ClientList = nullptr;
      ClientPage->show();
      pnlClient->show();
      SceneCommands->SceneShown();
      RightPage->Cursor();
      // Its design width and the host's border on both sides.
      SlidePanel(dplRight, RightPage->minimumWidth() + 2 * kBorder);
      UpdateEditActions();
      return;
    }
  }
  if (ClientPage) {
    ClientPage->Detach();
    ClientPage->hide();
  }
  SlidePanel(dplRight, 0);
  ShowClientList(object, node);
  UpdateEditActions();
}
