// The scene editor's daily commands inside the window: arranging, the zoom
// about a point and its memory per project, the page area, the grid and
// snapping options, the selection that undo and redo bring back, the names
// of the kinds and the placing of the binding texts.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

#include "EditorFixture.h"
#include "app/editor/DrawingTools.h"
#include "app/editor/SceneCanvas.h"
#include "app/editor/ToolPalette.h"
#include "app/pages/FrameBase.h"
#include "app/pages/FrameButton.h"
#include "app/pages/FrameStatus.h"
#include "app/shell/DynamicPanel.h"
#include "app/shell/SceneCommands.h"
#include "model/Shapes.h"

namespace {
class EditorDaily : public SceneEditor {
protected:
  // Rectangles at the given bounds on the first scene, all selected in order.
  std::vector<TZmComponent*> Rects(TFrameEditScene* e, std::initializer_list<TZmRectValue> rects)
  {
    std::vector<TZmComponent*> out;
    for (const TZmRectValue& r : rects) {
      out.push_back(Place(e, 3, {r.Left, r.Top}, {r.Right, r.Bottom}));
      out.back()->SetBounds(r.Left, r.Top, r.Right, r.Bottom);
    }
    e->Selection.Clear();
    for (TZmComponent* c : out) e->Selection.Add(c);
    return out;
  }
  static std::vector<TZmRectValue> Bounds(const std::vector<TZmComponent*>& objects)
  {
    std::vector<TZmRectValue> out;
    for (TZmComponent* c : objects) out.push_back(c->GetBounds());
    return out;
  }
};
}  // namespace

TEST_F(EditorDaily, ArrangingIsOneStepAndLeavesLockedObjectsWhereTheyAre)
{
  NewProject();
  TFrameEditScene* e = Show(SceneAt(0));
  // Three rectangles of three sizes, the last one selected last.
  const auto start = std::vector<TZmRectValue>{R(10, 20, 39, 29), R(60, 40, 79, 69), R(100, 30, 149, 39)};
  struct Case {
    int kind;
    std::vector<TZmRectValue> after;
  } cases[] = {
      {arrAlignLeft, {R(10, 20, 39, 29), R(10, 40, 29, 69), R(10, 30, 59, 39)}},
      {arrAlignCenter, {R(65, 20, 94, 29), R(70, 40, 89, 69), R(55, 30, 104, 39)}},
      {arrAlignRight, {R(120, 20, 149, 29), R(130, 40, 149, 69), R(100, 30, 149, 39)}},
      {arrAlignTop, {R(10, 20, 39, 29), R(60, 20, 79, 49), R(100, 20, 149, 29)}},
      {arrAlignMiddle, {R(10, 40, 39, 49), R(60, 30, 79, 59), R(100, 40, 149, 49)}},
      {arrAlignBottom, {R(10, 60, 39, 69), R(60, 40, 79, 69), R(100, 60, 149, 69)}},
      // Widths 30, 20, 50 in 140 pixels: gaps of 20.
      {arrDistributeH, {R(10, 20, 39, 29), R(60, 40, 79, 69), R(100, 30, 149, 39)}},
      // By their middles: 25, 35, 55; heights 10, 10, 30 in 50 pixels: gaps of 0.
      {arrDistributeV, {R(10, 20, 39, 29), R(60, 40, 79, 69), R(100, 30, 149, 39)}},
      {arrSameWidth, {R(10, 20, 59, 29), R(60, 40, 109, 69), R(100, 30, 149, 39)}},
      {arrSameHeight, {R(10, 20, 39, 29), R(60, 40, 79, 49), R(100, 30, 149, 39)}},
      {arrSameSize, {R(10, 20, 59, 29), R(60, 40, 109, 49), R(100, 30, 149, 39)}},
  };
  std::vector<TZmComponent*> objects = Rects(e, {start[0], start[1], start[2]});
  ASSERT_EQ(Bounds(objects), start);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(e->CanArrange(c.kind));
    const size_t steps = W->UndoStack.Index();
    e->Arrange(c.kind);
    EXPECT_EQ(Bounds(objects), c.after);
    EXPECT_EQ(W->UndoStack.Index(), steps + (c.after == start ? 0 : 1)) << "one step, or none when nothing moved";
    if (c.after == start) continue;
    W->Undo();
    objects = {SceneAt(0)->ComponentGroup->Item(0), SceneAt(0)->ComponentGroup->Item(1), SceneAt(0)->ComponentGroup->Item(2)};
    EXPECT_EQ(Bounds(objects), start) << "undone";
    EXPECT_EQ(e->Selection.Items, objects) << "and selected again, the last still the primary";
  }
  // Uneven gaps are evened out; the outermost stay.
  objects[1]->SetBounds(45, 40, 64, 69);
  e->Arrange(arrDistributeH);
  EXPECT_EQ(Bounds(objects), (std::vector<TZmRectValue>{R(10, 20, 39, 29), R(60, 40, 79, 69), R(100, 30, 149, 39)}));
  // A locked object neither moves nor counts; two left cannot be distributed.
  objects[0]->FLock = 1;
  EXPECT_FALSE(e->CanArrange(arrDistributeH));
  EXPECT_TRUE(e->CanArrange(arrAlignLeft));
  e->Arrange(arrAlignLeft);
  EXPECT_EQ(Bounds(objects), (std::vector<TZmRectValue>{R(10, 20, 39, 29), R(60, 40, 79, 69), R(60, 30, 109, 39)}));
  // One object has nothing to be aligned with; a locked scene arranges nothing.
  e->SelectObject(objects[2]);
  EXPECT_FALSE(e->CanArrange(arrAlignTop));
  objects[0]->FLock = 0;
  e->SelectAll();
  SceneAt(0)->FLock = 1;
  for (int k = 0; k < arrCount; ++k) EXPECT_FALSE(e->CanArrange(k)) << k;
}

TEST_F(EditorDaily, UndoAndRedoSelectWhatTheirStepHadSelected)
{
  NewProject();
  TFrameEditScene* e = Show(SceneAt(0));
  std::vector<TZmComponent*> objects = Rects(e, {R(10, 10, 29, 29), R(40, 10, 59, 29), R(70, 10, 89, 29)});
  auto places = [&] {
    std::vector<int> out;
    for (TZmComponent* c : e->Selection.Items) out.push_back(SceneAt(0)->ComponentGroup->IndexOf(c));
    return out;
  };
  using P = std::vector<int>;
  // Delete two: undo brings them back selected, redo takes them with the selection.
  e->Selection.Clear();
  e->Selection.Add(objects[2]);
  e->Selection.Add(objects[0]);
  e->Delete();
  ASSERT_EQ(SceneAt(0)->ComponentGroup->Count(), 1u);
  W->Undo();
  EXPECT_EQ(places(), P({2, 0}));
  EXPECT_EQ(W->BottomPage, nullptr) << "several: no page";
  EXPECT_TRUE(W->lblPageNote->isVisible());
  EXPECT_EQ(W->lblPageNote->text().left(19), "2 objects selected:");
  W->Redo();
  EXPECT_EQ(places(), P());
  W->Undo();
  // Paste: the pasted object is selected and shows its page; undo selects the copied one.
  e->SelectObject(SceneAt(0)->ComponentGroup->Item(1));
  e->Copy();
  ASSERT_TRUE(e->Paste());
  EXPECT_EQ(places(), P({3}));
  EXPECT_EQ(W->PageObject, SceneAt(0)->ComponentGroup->Item(3));
  W->Undo();
  EXPECT_EQ(places(), P({1}));
  EXPECT_EQ(W->PageObject, SceneAt(0)->ComponentGroup->Item(1));
  W->Redo();
  EXPECT_EQ(places(), P({3}));
  // Pasting at a point puts the copy's corner there (kept on the screen).
  const QPoint at(200, 100), edge(SceneAt(0)->Width() - 1, SceneAt(0)->Height() - 1);
  ASSERT_TRUE(e->Paste(nullptr, &at));
  EXPECT_EQ(SceneAt(0)->ComponentGroup->Item(4)->GetBounds(), R(200, 100, 219, 119));
  ASSERT_TRUE(e->Paste(nullptr, &edge));
  EXPECT_EQ(SceneAt(0)->ComponentGroup->Item(5)->GetBounds(), R(edge.x() - 19, edge.y() - 19, edge.x(), edge.y()));
}

TEST_F(EditorDaily, TheZoomTurnsAboutThePointAndIsRememberedPerProject)
{
  NewProject();
  W->resize(900, 650);
  TFrameEditScene* e = Show(SceneAt(0));
  QApplication::processEvents();
  e->SetZoom(400);
  QApplication::processEvents();
  QScrollBar* h = e->sbxEdit->horizontalScrollBar();
  QScrollBar* v = e->sbxEdit->verticalScrollBar();
  h->setValue(h->maximum() / 3);
  v->setValue(v->maximum() / 3);
  // The picture point under a point of the area stays under it.
  const QPoint anchor(150, 90);
  auto under = [&] {
    const QPoint content = anchor + QPoint(h->value(), v->value()) - e->PictureOrigin();
    return QPointF(content) * 100.0 / e->Zoom;
  };
  for (int steps : {1, 1, -1, -2, 3}) {
    const QPointF before = under();
    e->ZoomStep(steps, anchor);
    QApplication::processEvents();
    EXPECT_NEAR(under().x(), before.x(), 0.6) << steps;
    EXPECT_NEAR(under().y(), before.y(), 0.6) << steps;
  }
  // Ctrl+wheel on the canvas does the same at the pointer; a plain wheel scrolls.
  const int zoom = e->Zoom;
  const QPoint onCanvas = e->ccEdit->rect().center();
  QWheelEvent in(onCanvas, e->ccEdit->mapToGlobal(onCanvas), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(e->ccEdit, &in);
  EXPECT_EQ(e->Zoom, zoom + 100);
  // From 100 to 1600 only; the commands say so.
  e->SetZoom(1600);
  W->UpdateEditActions();
  EXPECT_FALSE(W->SceneCommands->actZoomIn->isEnabled());
  e->ZoomStep(1);
  EXPECT_EQ(e->Zoom, 1600);
  W->SceneCommands->actZoom100->trigger();
  EXPECT_EQ(e->Zoom, 100);
  W->UpdateEditActions();
  EXPECT_FALSE(W->SceneCommands->actZoomOut->isEnabled());
  // Saved projects keep their zoom in the settings, the latest few.
  TZmSceneCommands* c = W->SceneCommands;
  for (int i = 0; i < TZmSceneCommands::kZoomsKept + 3; ++i) c->RememberZoom(QStringLiteral("/p/%1.ksv").arg(i), 100 * (1 + i % 16));
  c->RememberZoom(QStringLiteral("/p/5.ksv"), 1500);
  EXPECT_EQ(c->RememberedZoom("/p/5.ksv"), 1500);
  EXPECT_EQ(c->RememberedZoom("/p/0.ksv"), 0) << "the oldest are dropped";
  EXPECT_EQ(c->RememberedZoom(""), 0);
  W->WriteSettings();
  W.reset();
  W = std::make_unique<TFormMain>();
  EXPECT_EQ(W->SceneCommands->RememberedZoom("/p/5.ksv"), 1500);
  EXPECT_EQ(W->SceneCommands->RememberedZoom(QStringLiteral("/p/%1.ksv").arg(TZmSceneCommands::kZoomsKept + 2)), 700);
  // A damaged value is no zoom.
  W->SceneCommands->RememberZoom("/p/bad.ksv", 250);
  EXPECT_EQ(W->SceneCommands->RememberedZoom("/p/bad.ksv"), 0);
}

TEST_F(EditorDaily, ThePageAreaKeepsItsHeightWhateverItShows)
{
  ASSERT_TRUE(W->OpenFile(DataRoot() + "/demo/demo.ksv", false));
  TZmScene* pumps = W->Root().SceneGroups->FindScene(2);
  TFrameEditScene* e = Show(pumps);
  QApplication::processEvents();
  const QSize area = e->sbxEdit->viewport()->size();
  const int room = W->sbxPage->height();
  // Pages of every height, several objects, none: the canvas keeps its room.
  for (size_t i = 0; i < pumps->ComponentGroup->Count(); ++i) {
    e->SelectObject(pumps->ComponentGroup->Item(i));
    QApplication::processEvents();
    ASSERT_NE(W->BottomPage, nullptr);
    EXPECT_EQ(W->dplBottom->height(), W->BottomPage->HostHeight() + 8) << "the page at its own height";
    EXPECT_EQ(W->sbxPage->verticalScrollBar()->maximum(), std::max(0, W->BottomPage->HostHeight() + 8 - W->sbxPage->viewport()->height()));
    EXPECT_EQ(e->sbxEdit->viewport()->size(), area) << i;
    EXPECT_EQ(W->sbxPage->height(), room);
  }
  e->SelectAll();
  W->ShowObjectPage(nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(W->dplBottom->isHidden());
  EXPECT_TRUE(W->lblPageNote->isVisible());
  EXPECT_EQ(e->sbxEdit->viewport()->size(), area);
  // The user moves the splitter: kept for the next start.
  W->splMain->setSizes({W->splMain->sizes()[0] - 40, W->splMain->sizes()[1] + 40});
  emit W->splMain->splitterMoved(0, 1);
  EXPECT_EQ(W->Settings.PageHeight, room + 40);
  W->WriteSettings();
  W.reset();
  W = std::make_unique<TFormMain>();
  W->resize(1100, 800);
  W->show();
  ASSERT_TRUE(W->OpenFile(DataRoot() + "/demo/demo.ksv", false));
  QApplication::processEvents();
  EXPECT_EQ(W->sbxPage->height(), room + 40);
  // No project: no page area.
  W->CloseProject();
  EXPECT_TRUE(W->sbxPage->isHidden());
}

TEST_F(EditorDaily, GridAndSnappingAreTheUsersAndAltMovesFreely)
{
  NewProject();
  W->EditOptions.SnapToGrid = 1;
  TFrameEditScene* e = Show(SceneAt(0));
  TZmComponent* r = Place(e, 3, {16, 16}, {40, 32});
  const TZmRectValue start = r->GetBounds();
  // Dragged by 13, 5: to the grid, or with Alt exactly as far.
  e->SelectObject(r);
  Drag(e, {28, 24}, {41, 29});
  EXPECT_EQ(r->GetBounds(), R(start.Left + 8, start.Top, start.Right + 8, start.Bottom));
  W->Undo();
  e->SelectObject(SceneAt(0)->ComponentGroup->Item(0));
  r = SceneAt(0)->ComponentGroup->Item(0);
  Drag(e, {28, 24}, {41, 29}, Qt::AltModifier);
  EXPECT_EQ(r->GetBounds(), R(start.Left + 13, start.Top + 5, start.Right + 13, start.Bottom + 5));
  // The commands switch the options and the grid; the next start keeps them.
  TZmSceneCommands* c = W->SceneCommands;
  c->actSnapToGrid->trigger();
  c->actSnapToObjects->trigger();
  c->actShowGrid->trigger();
  EXPECT_EQ(W->EditOptions.SnapToGrid, 0);
  EXPECT_EQ(W->EditOptions.SnapToObjects, 0);
  EXPECT_EQ(W->EditOptions.ShowGrid, 0);
  QAction* ten = nullptr;
  for (QAction* a : c->GridSizes)
    if (a->data().toInt() == 10) ten = a;
  ASSERT_NE(ten, nullptr);
  ten->trigger();
  EXPECT_EQ(W->EditOptions.GridSize, QPoint(10, 10));
  EXPECT_EQ(W->EditOptions.SnapSize, QPoint(10, 10));
  c->actSnapToGrid->trigger();
  EXPECT_EQ(e->SnapPoint({14, 26}), QPoint(10, 30)) << "placing snaps to the new grid";
  W->WriteSettings();
  W.reset();
  W = std::make_unique<TFormMain>();
  EXPECT_EQ(W->EditOptions.GridSize, QPoint(10, 10));
  EXPECT_EQ(W->EditOptions.SnapToGrid, 1);
  EXPECT_EQ(W->EditOptions.SnapToObjects, 0);
  EXPECT_EQ(W->EditOptions.ShowGrid, 0);
  EXPECT_TRUE(W->SceneCommands->actSnapToGrid->isChecked());
  EXPECT_FALSE(W->SceneCommands->actSnapToObjects->isChecked());
}

TEST_F(EditorDaily, EachToolIsNamedLikeTheKindItPlaces)
{
  NewProject();
  TFrameEditScene* e = Show(SceneAt(0));
  TFrameToolPalette* palette = W->RightPage;
  ASSERT_NE(palette, nullptr);
  int named = 0;
  for (const auto& category : palette->Categories)
    for (TZmPaletteButton* b : category.Buttons) {
      const int32_t code = b->Action()->data().toInt();
      if (!ToolAvailable(code) || code == 0x40009) continue;  // the freehand tool places a polyline
      std::vector<TZmDCPoint> points = {{20, 20}, {60, 50}, {30, 60}, {50, 10}};
      if (ToolKindOf(code) == TZmToolKind::OnePoint) points.resize(1);
      if (ToolKindOf(code) == TZmToolKind::TwoPoints) points.resize(2);
      TZmComponent* c = CreateToolObject(code, *e->EditedScene(), points);
      ASSERT_NE(c, nullptr) << code;
      EXPECT_EQ(QString::fromStdString(c->GetDisplayName()), b->Action()->text().remove('&')) << std::hex << code;
      ++named;
    }
  EXPECT_GE(named, 40);
}

TEST(BindingTexts, ArePlacedApartInsideTheArea)
{
  const QRect area(0, 0, 400, 200);
  const QSize box(60, 14);
  // A row of objects closer together than their texts are wide.
  std::vector<QRect> anchors;
  for (int i = 0; i < 6; ++i) anchors.emplace_back(40 + 30 * i, 80, 28, 20);
  const std::vector<QRect> placed = TZmBindingOverlay::PlaceApart(anchors, std::vector<QSize>(anchors.size(), box), area);
  ASSERT_EQ(placed.size(), anchors.size());
  for (size_t i = 0; i < placed.size(); ++i) {
    EXPECT_EQ(placed[i].size(), box);
    EXPECT_TRUE(area.contains(placed[i])) << i;
    for (size_t j = i + 1; j < placed.size(); ++j) EXPECT_FALSE(placed[i].intersects(placed[j])) << i << " " << j;
    // Near its object: within the reach of a short line.
    const QRect around = anchors[i].adjusted(-box.width() - 60, -box.height() - 60, box.width() + 60, box.height() + 60);
    EXPECT_TRUE(around.contains(placed[i])) << i;
  }
  // An object with room around gets its text on itself.
  EXPECT_EQ(TZmBindingOverlay::PlaceApart({QRect(100, 100, 80, 20)}, {box}, area)[0].topLeft(), QPoint(100, 100));
  // An object at the edge: its text stays inside.
  const auto edge = TZmBindingOverlay::PlaceApart({QRect(380, 190, 20, 10)}, {box}, area);
  EXPECT_TRUE(area.contains(edge[0]));
  // No room at all: on the object, inside the area.
  const QRect tiny(0, 0, 70, 20);
  const auto crowded = TZmBindingOverlay::PlaceApart({QRect(0, 0, 10, 10), QRect(20, 0, 10, 10)}, {box, box}, tiny);
  for (const QRect& r : crowded) EXPECT_TRUE(tiny.contains(r));
  // A screen of hundreds of objects is placed at once, every text inside.
  std::vector<QRect> many;
  for (int i = 0; i < 800; ++i) many.emplace_back((i * 37) % 380, (i * 11) % 190, 8, 8);
  const auto all = TZmBindingOverlay::PlaceApart(many, std::vector<QSize>(many.size(), box), area);
  ASSERT_EQ(all.size(), many.size());
  for (const QRect& r : all) EXPECT_TRUE(area.contains(r));
}

TEST_F(EditorDaily, AfterUndoTheSelectedObjectsPageShowsItWhole)
{
  ASSERT_TRUE(W->OpenFile(DataRoot() + "/demo/demo.ksv", false));
  TZmScene* pumps = W->Root().SceneGroups->FindScene(2);
  TFrameEditScene* e = Show(pumps);
  e->SelectObject(pumps->ComponentGroup->Item(5));
  auto page = [&] { return dynamic_cast<TFrameButton*>(W->BottomPage); };
  ASSERT_NE(page(), nullptr);
  EXPECT_NE(page()->Status->lvStatus->currentItem(), nullptr);
  e->Copy();
  ASSERT_TRUE(e->Paste());
  // Ctrl+Z as typed: Ctrl is still held while the page shows again.
  W->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(W.get()));
  const size_t steps = W->UndoStack.Index();
  QTest::keyClick(W->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_EQ(W->UndoStack.Index(), steps - 1);
  ASSERT_NE(page(), nullptr);
  EXPECT_EQ(page()->Bound, pumps->ComponentGroup->Item(5));
  // Its state list shows the state the editor draws, with its text.
  ASSERT_NE(page()->Status->lvStatus->currentItem(), nullptr);
  EXPECT_TRUE(page()->Status->lvStatus->currentItem()->isSelected());
  EXPECT_EQ(page()->Status->edtQuickText->text(), "Start");
  EXPECT_TRUE(page()->Status->edtQuickText->isEnabled());
}
