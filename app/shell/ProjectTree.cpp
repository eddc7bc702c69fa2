/*
 * Builds the project tree widget from a project's objects and keeps it in step with them. Each
 * item stores a raw pointer to its object and the object's kind in two data roles, and NodeOf
 * finds an item by walking the whole tree for that pointer. Build recreates every item and hands
 * each object its item, while InsertNodeFor, AddRunNodes and RemoveRunNodes patch single nodes.
 * Drags are checked by CanDropNode, applied to the model by DropNode and then shown by rebuilding.
 * SaveState and RestoreState keep the open and selected nodes across a rebuild by their index
 * paths.
 */
#include "app/shell/ProjectTree.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSignalBlocker>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "app/shell/LanguageUi.h"
#include "compiler/CompilerMan.h"
#include "devices/Devices.h"
#include "model/Alarms.h"
#include "model/Project.h"
#include "model/Scenes.h"

namespace {
// Converts with the string's explicit length, so embedded zero bytes are kept instead of ending
// the text.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The object pointer and the node kind live in column 0 under these two roles, and only ObjectOf
// and KindOf read them back.
constexpr int kObjectRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;

// Text numbers passed to Text() for the nodes whose names come from the language texts instead of
// from an object's display name.
enum : int { kConfigurationNode = 221, kCompileNode = 222, kAlarmsNode = 223, kSimulationNode = 448, kDownloadNode = 515 };

// Moves the element at `from` to the place `to` had before the removal.
template <typename T>
void MoveWithin(std::vector<T*>& list, size_t from, size_t to)
{
  // Example: moving from 0 to 2 in [A,B,C,D] erases A to give [B,C,D] and inserts at 2, giving
  // [B,C,A,D], so an item moved down lands after its target; moving from 3 to 1 gives [A,D,B,C],
  // before it. The min turns an index past the end into an append.
  T* item = list[from];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(to, list.size())), item);
}

template <typename T>
size_t IndexIn(const std::vector<T*>& list, const T* item)
{
  // Returns list.size() when the item is absent, so the result is an index only for an item that
  // is in the list.
  return static_cast<size_t>(std::find(list.begin(), list.end(), item) - list.begin());
}
}  // namespace

TZmNodeKind NodeKindOf(TZmPersistent* object)
{
  if (!object) return TZmNodeKind::None;
  // The map compares with std::less<>, so the class name's string_view is looked up without
  // building a std::string. Only exact class names match; a derived class under another name gives
  // None.
  static const std::map<std::string, TZmNodeKind, std::less<>> kinds = {
      {"TZmHMI", TZmNodeKind::Root},          {"TZmDevice", TZmNodeKind::Device},
      {"TZmStation", TZmNodeKind::Station},   {"TZmSceneGroup", TZmNodeKind::SceneGroup},
      {"TZmScene", TZmNodeKind::Scene},       {"TZmAlarms", TZmNodeKind::Alarms},
      {"TZmAlarm", TZmNodeKind::Alarm},       {"TZmConfiguration", TZmNodeKind::Configuration},
      {"TZmCompilerMan", TZmNodeKind::Compiler}, {"TZmHMISimulation", TZmNodeKind::Simulation},
      {"TZmDownloadHMI", TZmNodeKind::Download},
  };
  auto it = kinds.find(std::string_view(object->ClassName()));
  return it == kinds.end() ? TZmNodeKind::None : it->second;
}

QIcon ProjectImage(int index)
{
  // Small line drawings, so the program ships no picture files it cannot rebuild.
  static std::map<int, QIcon> cache;
  // Each icon is drawn once and kept for the life of the program, including the fallback square
  // cached under an unknown index.
  auto it = cache.find(index);
  if (it != cache.end()) return it->second;
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  // Straight lines stay unblended on 16 by 16 pixels; only the round shapes below turn
  // antialiasing on.
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor ink(40, 60, 110), fill(200, 220, 250), green(40, 140, 60), red(200, 50, 40);
  p.setPen(ink);
  switch (index) {
    case 0:  // project: a panel with a screen and keys
      p.setBrush(QColor(220, 220, 220));
      p.drawRect(1, 2, 13, 11);
      p.setBrush(fill);
      p.drawRect(3, 4, 9, 5);
      p.fillRect(4, 11, 2, 1, ink);
      p.fillRect(8, 11, 2, 1, ink);
      break;
    case 1:  // port: a connector
      p.setBrush(fill);
      p.drawRect(2, 5, 11, 6);
      for (int x = 4; x <= 11; x += 3) p.fillRect(x, 7, 1, 2, ink);
      p.drawLine(7, 11, 7, 15);
      break;
    case 4:  // station: a controller box with a lamp
      p.setBrush(QColor(235, 235, 235));
      p.drawRect(2, 2, 11, 12);
      p.fillRect(4, 4, 3, 2, green);
      p.drawLine(4, 9, 11, 9);
      p.drawLine(4, 11, 11, 11);
      break;
    case 2:  // scene group: a folder
      p.setBrush(QColor(240, 210, 110));
      p.drawRect(1, 4, 14, 10);
      p.drawRect(1, 2, 6, 2);
      break;
    case 5:  // scene: a screen
      p.setBrush(fill);
      p.drawRect(1, 2, 14, 10);
      p.drawLine(5, 14, 11, 14);
      p.drawLine(8, 12, 8, 14);
      break;
    case 3:  // configuration: a gear-like wheel
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setBrush(QColor(200, 200, 200));
      p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
      break;
    case 6:  // compile: a page with an arrow
      p.setBrush(Qt::white);
      p.drawRect(3, 1, 10, 14);
      p.setPen(green);
      p.drawLine(5, 8, 11, 8);
      p.drawLine(9, 6, 11, 8);
      p.drawLine(9, 10, 11, 8);
      break;
    case 7:  // simulation online
    case 8:  // simulation offline
      p.setBrush(index == 7 ? green : QColor(150, 150, 150));
      p.drawPolygon(QPolygon({QPoint(4, 2), QPoint(13, 8), QPoint(4, 14)}));
      break;
    case 9:  // download: an arrow into a bar
      p.setBrush(fill);
      p.drawPolygon(QPolygon({QPoint(6, 1), QPoint(10, 1), QPoint(10, 7), QPoint(13, 7), QPoint(8, 12), QPoint(3, 7), QPoint(6, 7)}));
      p.drawLine(2, 14, 13, 14);
      break;
    case 52:  // alarm: a bell
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setBrush(QColor(250, 200, 60));
      p.drawPie(QRectF(2.5, 2.5, 11, 16), 0, 180 * 16);
      p.setBrush(red);
      p.drawEllipse(QRectF(6.5, 11.5, 3, 3));
      break;
    default:
      p.drawRect(2, 2, 11, 11);
      break;
  }
  // The painter is ended before the pixmap is copied into the icon, so the drawing is finished
  // when the copy is made.
  p.end();
  return cache[index] = QIcon(pm);
}

bool CanDropNode(TZmPersistent* dragged, TZmPersistent* target)
{
  // A node never drops on itself, and a null on either side refuses.
  if (!dragged || !target || dragged == target) return false;
  const TZmNodeKind d = NodeKindOf(dragged), t = NodeKindOf(target);
  switch (d) {
    case TZmNodeKind::Scene:
      // A scene may go onto any scene or any group, also across groups; whether the scene has an
      // owner is checked by DropNode.
      return t == TZmNodeKind::Scene || t == TZmNodeKind::SceneGroup;
    case TZmNodeKind::SceneGroup:
      // Groups and alarms only reorder among siblings: dragged and target must share one non-null
      // owner.
      return t == TZmNodeKind::SceneGroup && static_cast<TZmSceneGroup*>(dragged)->Owner &&
             static_cast<TZmSceneGroup*>(dragged)->Owner == static_cast<TZmSceneGroup*>(target)->Owner;
    case TZmNodeKind::Alarm:
      return t == TZmNodeKind::Alarm && static_cast<TZmAlarm*>(dragged)->Owner &&
             static_cast<TZmAlarm*>(dragged)->Owner == static_cast<TZmAlarm*>(target)->Owner;
    default:
      return false;
  }
}

bool DropNode(TZmPersistent* dragged, TZmPersistent* target)
{
  if (!CanDropNode(dragged, target)) return false;
  switch (NodeKindOf(dragged)) {
    case TZmNodeKind::Scene: {
      auto* scene = static_cast<TZmScene*>(dragged);
      TZmSceneGroup* from = scene->Owner;
      // A scene without a group has no list to leave, so nothing moves.
      if (!from) return false;
      if (NodeKindOf(target) == TZmNodeKind::SceneGroup) {
        auto* group = static_cast<TZmSceneGroup*>(target);
        // Dropping a scene on its own group counts as no change.
        if (group == from) return false;
        from->Scenes.erase(from->Scenes.begin() + static_cast<std::ptrdiff_t>(IndexIn(from->Scenes, scene)));
        // A scene dropped on another group goes to the end of that group.
        group->Scenes.push_back(scene);
        scene->Owner = group;
        return true;
      }
      auto* other = static_cast<TZmScene*>(target);
      TZmSceneGroup* to = other->Owner;
      if (!to) return false;
      const size_t at = IndexIn(to->Scenes, other);
      if (from == to) {
        // Within one group MoveWithin reorders, so the scene lands after the target when moving
        // down and before it when moving up.
        MoveWithin(from->Scenes, IndexIn(from->Scenes, scene), at);
        return true;
      }
      from->Scenes.erase(from->Scenes.begin() + static_cast<std::ptrdiff_t>(IndexIn(from->Scenes, scene)));
      // In another group the scene takes the target's index, so it sits just before the target.
      to->Scenes.insert(to->Scenes.begin() + static_cast<std::ptrdiff_t>(at), scene);
      scene->Owner = to;
      return true;
    }
    case TZmNodeKind::SceneGroup: {
      auto* group = static_cast<TZmSceneGroup*>(dragged);
      // CanDropNode has already checked that Owner is non-null and shared with the target, so both
      // indexes come from this one list.
      auto& list = group->Owner->Groups;
      MoveWithin(list, IndexIn(list, group), IndexIn(list, static_cast<TZmSceneGroup*>(target)));
      return true;
    }
    case TZmNodeKind::Alarm: {
      auto* alarm = static_cast<TZmAlarm*>(dragged);
      auto& list = alarm->Owner->Alarms;
      MoveWithin(list, IndexIn(list, alarm), IndexIn(list, static_cast<TZmAlarm*>(target)));
      return true;
    }
    default:
      return false;
  }
}

TZmProjectTreeView::TZmProjectTreeView(QWidget* parent) : QTreeWidget(parent)
{
  setHeaderHidden(true);
  setIndentation(19);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  // InternalMove lets drags start and end only inside this tree; the drop handlers below decide
  // what moves.
  setDragDropMode(QAbstractItemView::InternalMove);
}

TZmPersistent* TZmProjectTreeView::ObjectOf(const QTreeWidgetItem* item)
{
  // The pointer is kept as an integer; the item does not own the object.
  return item ? reinterpret_cast<TZmPersistent*>(item->data(0, kObjectRole).value<quintptr>()) : nullptr;
}

TZmNodeKind TZmProjectTreeView::KindOf(const QTreeWidgetItem* item)
{
  // An item without this role gives 0, the value of TZmNodeKind::None.
  return item ? static_cast<TZmNodeKind>(item->data(0, kKindRole).toInt()) : TZmNodeKind::None;
}

QTreeWidgetItem* TZmProjectTreeView::NodeOf(const TZmPersistent* object) const
{
  if (!object) return nullptr;
  // Walks every item in preorder and returns the first that holds the pointer, so each call costs
  // time in proportion to the tree's size.
  for (QTreeWidgetItemIterator it(const_cast<TZmProjectTreeView*>(this)); *it; ++it)
    if (ObjectOf(*it) == object) return *it;
  return nullptr;
}

void TZmProjectTreeView::ClearNodes()
{
  // clear() deletes every item, so the pointers this view keeps to items are reset right after.
  clear();
  Root = nullptr;
  Compiler = nullptr;
  // The compile manager's nodes were among the deleted items, so its three node pointers are
  // cleared as well.
  if (CompilerObject)
    CompilerObject->TreeNode = CompilerObject->Simulation.TreeNode = CompilerObject->Download.TreeNode = nullptr;
}

void TZmProjectTreeView::AddRunNodes()
{
  // Needs a built tree, since Compiler is set only by Build.
  if (!Compiler || !CompilerObject) return;
  TZmHMISimulation& sim = CompilerObject->Simulation;
  TZmDownloadHMI& download = CompilerObject->Download;
  // A node already present is kept, so repeated calls after each compile add no duplicates.
  if (!NodeOf(&sim))
    sim.TreeNode = MakeNode(Compiler, 0, &sim, TZmNodeKind::Simulation, Text(kSimulationNode), sim.OffLine ? 8 : 7);
  if (!NodeOf(&download))
    download.TreeNode = MakeNode(Compiler, 1, &download, TZmNodeKind::Download, Text(kDownloadNode), 9);
  Compiler->setExpanded(true);
}

void TZmProjectTreeView::RemoveRunNodes()
{
  if (!CompilerObject) return;
  QTreeWidgetItem* sim = NodeOf(&CompilerObject->Simulation);
  QTreeWidgetItem* download = NodeOf(&CompilerObject->Download);
  if (!sim && !download) return;
  QTreeWidgetItem* current = currentItem();
  if (Compiler && current && (current == sim || current == download)) {
    // Quietly: whoever removes the nodes shows the compile node's page
    // when it wants it (which compiles); a page shown from in here would
    // compile in the middle of the removal.
    const QSignalBlocker quiet(this);
    setCurrentItem(Compiler);
  }
  // Deleting an item takes it out of its parent; deleting null does nothing, so a single missing
  // node is harmless.
  delete sim;
  delete download;
  CompilerObject->Simulation.TreeNode = CompilerObject->Download.TreeNode = nullptr;
}

QTreeWidgetItem* TZmProjectTreeView::MakeNode(QTreeWidgetItem* parent, int at, TZmPersistent* object, TZmNodeKind kind,
                                              const QString& text, int image)
{
  auto* item = new QTreeWidgetItem(QStringList{text});
  item->setToolTip(0, text);  // the panel may be narrower than the name
  item->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
  item->setData(0, kKindRole, static_cast<int>(kind));
  item->setIcon(0, ProjectImage(image));
  // Any place outside 0 to childCount, such as -1 from Build, appends at the end.
  if (at < 0 || at > parent->childCount()) at = parent->childCount();
  parent->insertChild(at, item);
  return item;
}

void TZmProjectTreeView::Build(TZmHMI& root)
{
  // Old items are deleted first; the objects handled below are given their new items.
  ClearNodes();
  Root = &root;
  auto add = [](QTreeWidgetItem* parent, TZmPersistent* object, TZmNodeKind kind, const QString& text, int image) {
    return MakeNode(parent, -1, object, kind, text, image);
  };
  // The project node and the compile node are the two top-level items, with the project first.
  auto* top = new QTreeWidgetItem(this, {Q(root.GetDisplayName())});
  top->setToolTip(0, top->text(0));
  top->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(static_cast<TZmPersistent*>(&root))));
  top->setData(0, kKindRole, static_cast<int>(TZmNodeKind::Root));
  top->setIcon(0, ProjectImage(0));
  root.TreeNode = top;
  // Children of the project node, in order: ports with their stations, scene groups with their
  // scenes, the alarms node with its alarms, then the configuration; each part is skipped when its
  // object is missing.
  if (root.Devices)
    for (TZmDevice* d : root.Devices->Devices) {
      auto* dn = add(top, d, TZmNodeKind::Device, Q(d->GetDisplayName()), 1);
      for (TZmStation* s : d->Stations) s->TreeNode = add(dn, s, TZmNodeKind::Station, Q(s->GetDisplayName()), 4);
    }
  // Scenes are counted to choose how far the tree opens at the end.
  size_t scenes = 0;
  if (root.SceneGroups)
    for (TZmSceneGroup* g : root.SceneGroups->Groups) {
      auto* gn = add(top, g, TZmNodeKind::SceneGroup, Q(g->GetDisplayName()), 2);
      g->TreeNode = gn;
      for (TZmScene* s : g->Scenes) {
        s->TreeNode = add(gn, s, TZmNodeKind::Scene, Q(s->GetDisplayName()), 5);
        ++scenes;
      }
    }
  if (root.Alarms) {
    auto* an = add(top, root.Alarms, TZmNodeKind::Alarms, Text(kAlarmsNode), 52);
    root.Alarms->TreeNode = an;
    for (TZmAlarm* a : root.Alarms->Alarms) a->TreeNode = add(an, a, TZmNodeKind::Alarm, Q(a->GetDisplayName()), 52);
  }
  if (root.Configuration)
    root.Configuration->TreeNode = add(top, root.Configuration, TZmNodeKind::Configuration, Text(kConfigurationNode), 3);
  Compiler = new QTreeWidgetItem(this, {Text(kCompileNode)});
  Compiler->setToolTip(0, Compiler->text(0));
  // The compile node stores CompilerObject even when it is null, and ObjectOf then gives null for
  // it.
  Compiler->setData(0, kObjectRole,
                    QVariant::fromValue(reinterpret_cast<quintptr>(static_cast<TZmPersistent*>(CompilerObject))));
  Compiler->setData(0, kKindRole, static_cast<int>(TZmNodeKind::Compiler));
  Compiler->setIcon(0, ProjectImage(6));
  if (CompilerObject) {
    CompilerObject->TreeNode = Compiler;
    // Run nodes are not built here; AddRunNodes adds them after a compile.
    CompilerObject->Simulation.TreeNode = CompilerObject->Download.TreeNode = nullptr;
  }
  // Small projects open fully; big ones one level deep.
  if (scenes < 16) top->setExpanded(true), expandAll();
  else top->setExpanded(true);
  setCurrentItem(top);
  scrollToTop();
}

QTreeWidgetItem* TZmProjectTreeView::InsertNodeFor(TZmPersistent* object)
{
  // Only for an object that has no node yet, and only once a tree has been built; null otherwise.
  if (!Root || !object || NodeOf(object)) return nullptr;
  QTreeWidgetItem* top = NodeOf(Root);
  switch (NodeKindOf(object)) {
    case TZmNodeKind::Scene: {
      auto* s = static_cast<TZmScene*>(object);
      QTreeWidgetItem* parent = s->Owner ? NodeOf(s->Owner) : nullptr;
      if (!parent) return nullptr;
      // The scene takes its index in its owner, so it lands at the same place in its group's node.
      auto* n = MakeNode(parent, s->Owner->IndexOf(s), s, TZmNodeKind::Scene, Q(s->GetDisplayName()), 5);
      s->TreeNode = n;
      return n;
    }
    case TZmNodeKind::SceneGroup: {
      auto* g = static_cast<TZmSceneGroup*>(object);
      if (!top || !g->Owner || !Root->Devices) return nullptr;
      // Groups follow the ports, in their own order, before the alarms.
      const int at = static_cast<int>(Root->Devices->DeviceCount()) + g->Owner->IndexOf(g);
      auto* n = MakeNode(top, at, g, TZmNodeKind::SceneGroup, Q(g->GetDisplayName()), 2);
      g->TreeNode = n;
      // The new group's scenes get nodes too, appended in their list order.
      for (TZmScene* s : g->Scenes) s->TreeNode = MakeNode(n, -1, s, TZmNodeKind::Scene, Q(s->GetDisplayName()), 5);
      n->setExpanded(true);
      return n;
    }
    case TZmNodeKind::Alarm: {
      auto* a = static_cast<TZmAlarm*>(object);
      QTreeWidgetItem* parent = a->Owner ? NodeOf(a->Owner) : nullptr;
      if (!parent) return nullptr;
      auto* n = MakeNode(parent, a->Owner->IndexOf(a), a, TZmNodeKind::Alarm, Q(a->GetDisplayName()), 52);
      a->TreeNode = n;
      return n;
    }
    case TZmNodeKind::Station: {
      auto* st = static_cast<TZmStation*>(object);
      QTreeWidgetItem* parent = st->Owner ? NodeOf(st->Owner) : nullptr;
      if (!parent) return nullptr;
      const auto& list = st->Owner->Stations;
      // An absent station gives the list size, which MakeNode turns into an append.
      const int at = static_cast<int>(std::find(list.begin(), list.end(), st) - list.begin());
      auto* n = MakeNode(parent, at, st, TZmNodeKind::Station, Q(st->GetDisplayName()), 4);
      st->TreeNode = n;
      return n;
    }
    default:
      return nullptr;
  }
}

bool TZmProjectTreeView::Accepts(QDropEvent* e) const
{
  // Only drags from this tree count; the dragged object is taken from the current item, not from
  // the drag's data.
  if (e->source() != this) return false;
  QTreeWidgetItem* target = itemAt(e->position().toPoint());
  return CanDropNode(ObjectOf(currentItem()), ObjectOf(target));
}

void TZmProjectTreeView::dragEnterEvent(QDragEnterEvent* e)
{
  // Every drag from this tree is let in so move events follow; dragMoveEvent judges each target.
  if (e->source() == this) e->acceptProposedAction();
  else e->ignore();
}

void TZmProjectTreeView::dragMoveEvent(QDragMoveEvent* e)
{
  if (Accepts(e)) e->acceptProposedAction();
  else e->ignore();
}

void TZmProjectTreeView::dropEvent(QDropEvent* e)
{
  // The model moves; the widget never moves items on its own.
  e->setDropAction(Qt::IgnoreAction);
  if (!Accepts(e)) {
    e->ignore();
    return;
  }
  // Drop rebuilds the tree and deletes every item, so both objects are read out of the items
  // before it.
  TZmPersistent* dragged = ObjectOf(currentItem());
  TZmPersistent* target = ObjectOf(itemAt(e->position().toPoint()));
  e->accept();
  Drop(dragged, target);
}

bool TZmProjectTreeView::Drop(TZmPersistent* dragged, TZmPersistent* target)
{
  if (!Root || !CanDropNode(dragged, target)) return false;
  // Runs before DropNode, also when DropNode then reports no change.
  if (OnAboutToMove) OnAboutToMove();
  if (!DropNode(dragged, target)) return false;
  // Open nodes are remembered by object, since Build replaces every item; Build's own opening rule
  // applies first and this only opens more.
  std::set<const TZmPersistent*> open;
  for (QTreeWidgetItemIterator it(this); *it; ++it)
    if ((*it)->isExpanded() && ObjectOf(*it)) open.insert(ObjectOf(*it));
  Build(*Root);
  for (QTreeWidgetItemIterator it(this); *it; ++it)
    if (open.count(ObjectOf(*it))) (*it)->setExpanded(true);
  // Found by pointer, since the dragged object's old item is gone after the rebuild.
  if (QTreeWidgetItem* n = NodeOf(dragged)) {
    // A moved group shows its scenes; a moved scene is visible in its group.
    if (NodeKindOf(dragged) == TZmNodeKind::SceneGroup) n->setExpanded(true);
    if (n->parent()) n->parent()->setExpanded(true);
    setCurrentItem(n);
    scrollToItem(n);
  }
  if (OnMoved) OnMoved(dragged);
  return true;
}

namespace {
QString PathOf(const QTreeWidgetItem* item)
{
  QStringList parts;
  for (; item; item = item->parent()) {
    const QTreeWidgetItem* parent = item->parent();
    const int at = parent ? parent->indexOfChild(const_cast<QTreeWidgetItem*>(item))
                          : item->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    parts.prepend(QString::number(at));
  }
  return parts.join('/');
}
}  // namespace

QItemSelectionModel::SelectionFlags TZmProjectTreeView::selectionCommand(const QModelIndex& index, const QEvent* e) const
{
  // A null event is taken as a selection made by the program, which replaces any earlier selection
  // whatever modifier keys are held.
  if (!e) return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
  return QTreeWidget::selectionCommand(index, e);
}

TZmProjectTreeView::State TZmProjectTreeView::SaveState() const
{
  State s;
  // Paths instead of pointers, because the objects may be read anew before RestoreState.
  for (QTreeWidgetItemIterator it(const_cast<TZmProjectTreeView*>(this)); *it; ++it)
    if ((*it)->isExpanded()) s.Open << PathOf(*it);
  s.Current = PathOf(currentItem());
  return s;
}

void TZmProjectTreeView::RestoreState(const State& state)
{
  QTreeWidgetItem* current = nullptr;
  for (QTreeWidgetItemIterator it(this); *it; ++it) {
    (*it)->setExpanded(state.Open.contains(PathOf(*it)));
    if (PathOf(*it) == state.Current) current = *it;
  }
  // A node that is gone leaves the selection at its nearest remaining ancestor.
  if (!current && !state.Current.isEmpty()) {
    QStringList parts = state.Current.split('/');
    // Example: a lost "0/3/5" tries "0/3", then "0"; the empty path left after that matches no
    // item, so the loop stops with nothing chosen.
    while (!parts.isEmpty() && !current) {
      parts.removeLast();
      for (QTreeWidgetItemIterator it(this); *it && !current; ++it)
        if (PathOf(*it) == parts.join('/')) current = *it;
    }
  }
  // With nothing found the selection stays as Build left it.
  if (current) {
    setCurrentItem(current);
    scrollToItem(current);
  }
}
