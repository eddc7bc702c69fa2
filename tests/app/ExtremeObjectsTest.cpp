// Objects a file stored at the ends of the 32-bit coordinate range, in the
// scene editor: showing the scene, selecting them, moving and resizing them
// with keys and the mouse, with snapping on. Such an object once made the
// snap lines write before their first element and the handle picture count
// its rows without end; now it is shown, selected, and moved back inside.
#include <climits>

#include "EditorFixture.h"
#include "model/Shapes.h"

TEST_F(SceneEditor, ObjectsAtTheEndsOfTheRangeAreShownSelectedAndMovedInside)
{
  NewProject();
  W->EditOptions.SnapToObjects = 1;
  W->EditOptions.SnapToGrid = 1;
  TZmScene* scene = SceneAt(0);
  const int32_t w = scene->Width(), h = scene->Height();
  ASSERT_GT(w, 0);
  const TZmRectValue stored[] = {{INT32_MAX - 7, INT32_MAX - 7, INT32_MAX, INT32_MAX},
                                 {INT32_MIN, INT32_MIN, INT32_MIN + 20, INT32_MIN + 10},
                                 {INT32_MIN, 5, INT32_MAX, 25}};
  for (const TZmRectValue& r : stored) {
    SCOPED_TRACE(std::to_string(r.Left) + ", " + std::to_string(r.Top));
    scene->ComponentGroup->Clear();
    TZmComponent* c = CreateComponent<TZmRect>(scene->ComponentGroup);
    c->Rect = r;  // as a file stores it, never clamped
    TFrameEditScene* e = Show(SceneAt(1));
    e = Show(scene);
    ASSERT_NE(e, nullptr);
    e->SelectObject(c);
    e->KeyDown(Qt::Key_Left, Qt::NoModifier);      // a move: pushed back inside, size kept where it fits
    e->KeyDown(Qt::Key_Down, Qt::ShiftModifier);   // a grid step
    e->KeyDown(Qt::Key_Right, Qt::ControlModifier); // a resize
    ASSERT_EQ(scene->ComponentGroup->Count(), 1u);
    c = scene->ComponentGroup->Item(0);
    EXPECT_TRUE(c->Rect.Left >= 0 && c->Rect.Left <= c->Rect.Right && c->Rect.Right < w) << c->Rect.Right;
    EXPECT_TRUE(c->Rect.Top >= 0 && c->Rect.Top <= c->Rect.Bottom && c->Rect.Bottom < h) << c->Rect.Bottom;
    // Dragged by its middle, it follows the mouse and stays inside.
    const QPoint mid((c->Rect.Left + c->Rect.Right) / 2, (c->Rect.Top + c->Rect.Bottom) / 2);
    Drag(e, mid, mid + QPoint(9, 4));
    c = scene->ComponentGroup->Item(0);
    EXPECT_TRUE(c->Rect.Left >= 0 && c->Rect.Right < w && c->Rect.Top >= 0 && c->Rect.Bottom < h);
  }
}
