// Rectangles at the ends of the 32-bit range (a file or a pasted block may
// store any) through the move, resize, bounds and scale paths of every kind
// of screen object: nothing wraps around, a move keeps the object's size,
// resizing saturates, a scene with a size takes the result inside, and a
// preview leaves the object exactly as it was.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/File.h"
#include "devices/Model.h"
#include "graphics/DC.h"
#include "model/Clipboard.h"
#include "model/Component.h"
#include "model/Project.h"
#include "model/Registry.h"
#include "model/Scenes.h"
#include "model/Shapes.h"

namespace {

constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
constexpr int32_t kWidth = 100, kHeight = 50;

// Every class a file or the clipboard makes by name.
const char* const kClasses[] = {
    "TZmComponentGroup", "TZmPoint",          "TZmLine",          "TZmEllipse",      "TZmRect",
    "TZmRoundRect",      "TZmArc",            "TZmPie",           "TZmChord",        "TZmPolyline",
    "TZmLabel",          "TZmScale",          "TZmTable",         "TZmPicture",      "TZmLamp",
    "TZmNum",            "TZmText",           "TZmBar",           "TZmButton",       "TZmButtonSetValue",
    "TZmButtonPage",     "TZmButtonFun",      "TZmButtonKey",     "TZmBtnStatusSet", "TZmBtnSystem",
    "TZmButtonPwdPage",  "TZmMutilStatus",    "TZmEditNum"};

const TZmRectValue kRects[] = {
    {kMax, kMax, kMax, kMax},         {kMin, kMin, kMin, kMin},     {kMin, kMin, kMax, kMax},
    {kMax, kMax, kMin, kMin},         {kMax - 3, 10, kMax, 20},     {kMin, kMin + 5, kMin + 2, kMin + 9},
    {-5, -7, kMax, 3},                {10, 10, 20, 21}};

struct TDelta {
  int32_t Dx, Dy;
};
const TDelta kDeltas[] = {{8, 8}, {-8, -8}, {kMax, kMin}, {kMin, kMax}, {kMax, kMax}};
const int32_t kHandles[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15};

int64_t Span(int32_t a, int32_t b) { return int64_t(b) - a; }
int32_t Sat(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, kMin, kMax)); }

// What a resize handle of the base does, worked out on its own: the edges
// the handle holds move by the delta, saturated; the result is put in order
// and, in a scene with a size, clamped into it.
TZmRectValue Resized(TZmRectValue r, int32_t handle, int32_t dx, int32_t dy, bool sized)
{
  const bool l = handle == 0 || handle == 1 || handle == 4, rt = handle == 2 || handle == 3 || handle == 6;
  const bool t = handle == 0 || handle == 3 || handle == 7, b = handle == 1 || handle == 2 || handle == 5;
  if (l) r.Left = Sat(int64_t(r.Left) + dx);
  if (rt) r.Right = Sat(int64_t(r.Right) + dx);
  if (t) r.Top = Sat(int64_t(r.Top) + dy);
  if (b) r.Bottom = Sat(int64_t(r.Bottom) + dy);
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  if (sized) {
    for (int32_t* x : {&r.Left, &r.Right}) *x = std::clamp(*x, 0, kWidth - 1);
    for (int32_t* y : {&r.Top, &r.Bottom}) *y = std::clamp(*y, 0, kHeight - 1);
  }
  return r;
}

bool InsideScene(const TZmRectValue& r)
{
  return r.Left >= 0 && r.Left <= r.Right && r.Right < kWidth && r.Top >= 0 && r.Top <= r.Bottom && r.Bottom < kHeight;
}

class ExtremeBounds : public ::testing::Test {
protected:
  void SetUp() override
  {
    auto m = std::make_unique<TZmModel>();
    m->ID = 507;
    m->EditRect = {0, 0, kWidth, kHeight};
    m->ColorBit = 16;
    m->ColorFormat = 1;
    TZmModels::Global().Add(std::move(m));
    root.reset(NewObject<TZmHMI>());
    root->ModelID = 507;
    sized = TZmSceneGroup::Create(root->SceneGroups)->AddScene();
    // As the clipboard reads a block: a scratch scene of no project, so of no size.
    scratch.reset(NewObject<TZmScene>());
  }
  void TearDown() override
  {
    scratch.reset();
    root.reset();
    TZmModels::Global().Clear();
  }
  // An object of the class as a reader makes it, its rectangle as stored.
  // A group gets one member holding the rectangle.
  TZmComponent* Make(const char* cls, TZmScene* in, const TZmRectValue& r)
  {
    auto* c = static_cast<TZmComponent*>(ScreenObjectClass(cls)());
    in->ComponentGroup->Append(c);
    if (auto* g = dynamic_cast<TZmComponentGroup*>(c)) {
      auto* member = NewObject<TZmRect>();
      g->Append(member);
      member->Rect = r;
      g->MarkDirty();
    } else {
      c->Rect = r;
    }
    return c;
  }
  static TZmComponent* Holder(TZmComponent* c)
  {
    auto* g = dynamic_cast<TZmComponentGroup*>(c);
    return g ? g->Item(0) : c;
  }
  std::unique_ptr<TZmHMI> root;
  TZmScene* sized = nullptr;
  std::unique_ptr<TZmScene> scratch;
};

}  // namespace

TEST_F(ExtremeBounds, MovesAndResizesOfEveryKind)
{
  TZmDC dc(kWidth, kHeight);
  for (const char* cls : kClasses)
    for (TZmScene* scene : {sized, scratch.get()})
      for (const TZmRectValue& from : kRects)
        for (int32_t handle : kHandles)
          for (const TDelta& d : kDeltas) {
            const bool inScene = scene == sized;
            const std::string where = std::string(cls) + (inScene ? " in a scene" : " on the clipboard") + " from {" +
                                      std::to_string(from.Left) + ", " + std::to_string(from.Top) + ", " +
                                      std::to_string(from.Right) + ", " + std::to_string(from.Bottom) + "} handle " +
                                      std::to_string(handle) + " by " + std::to_string(d.Dx) + ", " + std::to_string(d.Dy);
            SCOPED_TRACE(where);
            TZmComponent* c = Make(cls, scene, from);
            TZmComponent* h = Holder(c);
            // A preview paints the moved object and gives the stored one back.
            auto* line = dynamic_cast<TZmLine*>(h);
            const uint32_t type = h->Type;
            c->Dragging = true;
            c->MoveHandle(&dc, handle, d.Dx, d.Dy);
            EXPECT_EQ(h->Rect, from);
            EXPECT_EQ(h->Type, type);
            c->Dragging = false;

            c->MoveHandle(nullptr, handle, d.Dx, d.Dy);
            const TZmRectValue to = h->Rect;
            const bool point = dynamic_cast<TZmPoint*>(h) != nullptr;
            if (to != from) {
              if (inScene) {
                EXPECT_TRUE(InsideScene(to));
              }
              if (point) {
                EXPECT_EQ(Span(to.Left, to.Right), 7);
                EXPECT_EQ(Span(to.Top, to.Bottom), 7);
              }
            }
            if (handle == 15 && !point) {
              const int64_t w = std::abs(Span(from.Left, from.Right)), ht = std::abs(Span(from.Top, from.Bottom));
              if (!inScene || (w < kWidth && ht < kHeight)) {
                // The size is kept (the order of the edges may be put right).
                EXPECT_EQ(std::abs(Span(to.Left, to.Right)), w);
                EXPECT_EQ(std::abs(Span(to.Top, to.Bottom)), ht);
              }
              if (!inScene) {
                // The object went the way of the delta, at most as far.
                const int64_t sx = Span(std::min(from.Left, from.Right), std::min(to.Left, to.Right));
                const int64_t sy = Span(std::min(from.Top, from.Bottom), std::min(to.Top, to.Bottom));
                EXPECT_TRUE(d.Dx >= 0 ? sx >= 0 && sx <= d.Dx : sx <= 0 && sx >= d.Dx) << sx;
                EXPECT_TRUE(d.Dy >= 0 ? sy >= 0 && sy <= d.Dy : sy <= 0 && sy >= d.Dy) << sy;
              }
            } else if (handle <= 7 && !point && !line) {
              EXPECT_EQ(to, Resized(from, handle, d.Dx, d.Dy, inScene));
            } else if (line && (handle == 10 || handle == 11)) {
              // One end moves, saturated; the other stays where it was.
              TZmHandlePoint a, b;
              line->Ends(a, b);
              TZmRectValue ends = from;
              if (type == 1) ends = {from.Right, from.Top, from.Left, from.Bottom};
              TZmHandlePoint moved = handle == 10 ? TZmHandlePoint{ends.Left, ends.Top} : TZmHandlePoint{ends.Right, ends.Bottom};
              TZmHandlePoint kept = handle == 10 ? TZmHandlePoint{ends.Right, ends.Bottom} : TZmHandlePoint{ends.Left, ends.Top};
              moved = {Sat(int64_t(moved.X) + d.Dx), Sat(int64_t(moved.Y) + d.Dy)};
              if (inScene) {
                moved = {std::clamp(moved.X, 0, kWidth - 1), std::clamp(moved.Y, 0, kHeight - 1)};
                kept = {std::clamp(kept.X, 0, kWidth - 1), std::clamp(kept.Y, 0, kHeight - 1)};
              }
              // The same segment; which end is its start follows the new direction.
              auto same = [](const TZmHandlePoint& p, const TZmHandlePoint& q) { return p.X == q.X && p.Y == q.Y; };
              EXPECT_TRUE((same(a, moved) && same(b, kept)) || (same(a, kept) && same(b, moved)))
                  << a.X << "," << a.Y << " " << b.X << "," << b.Y;
            } else if (handle != 15) {
              EXPECT_EQ(to, from);  // handles the kind does not have change nothing
            }
            delete c;
          }
}

TEST_F(ExtremeBounds, BoundsHandlesSquaresAndScales)
{
  for (const char* cls : kClasses)
    for (TZmScene* scene : {sized, scratch.get()})
      for (const TZmRectValue& from : kRects)
        for (const TZmRectValue& set : kRects) {
          SCOPED_TRACE(std::string(cls) + (scene == sized ? " in a scene" : " on the clipboard"));
          TZmComponent* c = Make(cls, scene, from);
          TZmComponent* h = Holder(c);
          TZmHandlePoint p[kMaxHandles];
          uint16_t k[kMaxHandles];
          const int32_t n = h->GetHandles(p, k, 4);
          if (n == 4 || n == 8 || n == 10) {
            // Corner handles lie beyond their edges, saturated at the range's end.
            EXPECT_LE(p[0].X, from.Left);
            EXPECT_LE(p[0].Y, from.Top);
            EXPECT_GE(p[2].X, from.Right);
            EXPECT_GE(p[2].Y, from.Bottom);
          }
          c->SetBounds(set.Left, set.Top, set.Right, set.Bottom);
          // (A group asked for the rectangle it has keeps its members as they are.)
          if (scene == sized && !(dynamic_cast<TZmComponentGroup*>(c) && set == from)) {
            EXPECT_TRUE(InsideScene(h->Rect));
          }
          if (dynamic_cast<TZmPoint*>(h)) {
            EXPECT_EQ(Span(h->Rect.Left, h->Rect.Right), 7);
          } else if (!dynamic_cast<TZmComponentGroup*>(c)) {
            EXPECT_LE(h->Rect.Left, h->Rect.Right);
            EXPECT_LE(h->Rect.Top, h->Rect.Bottom);
          }
          // Circles keep square whatever the span; the square never leaves the rectangle.
          const TZmRectValue before = h->Rect;
          h->SetKeepSquare(true);
          EXPECT_EQ(Span(h->Rect.Left, h->Rect.Right), Span(h->Rect.Top, h->Rect.Bottom));
          EXPECT_GE(Span(h->Rect.Left, h->Rect.Right), 0);
          if (scene == sized) {
            EXPECT_TRUE(InsideScene(h->Rect));
          } else {
            EXPECT_LE(h->Rect.Right, std::max(before.Left, before.Right));
          }
          h->SetKeepSquare(false);
          for (double f : {1e12, -1e12, 0.5, 2.0}) {
            c->Scale(f, f);
            if (scene == sized) {
              EXPECT_TRUE(InsideScene(h->Rect)) << f;
            }
          }
          delete c;
        }
}

TEST_F(ExtremeBounds, GroupsMoveTheirMembersAsFarAsTheRangeGoes)
{
  auto* g = static_cast<TZmComponentGroup*>(ScreenObjectClass("TZmComponentGroup")());
  scratch->ComponentGroup->Append(g);
  auto* a = NewObject<TZmRect>();
  auto* b = NewObject<TZmRect>();
  g->Append(a);
  g->Append(b);
  a->Rect = {kMin, 0, kMin + 10, 10};
  b->Rect = {kMax - 10, 0, kMax, 10};
  g->MarkDirty();
  // A move of the whole range: each member is pushed back inside, its size kept.
  g->SetBounds(kMax, 0, kMax, 10);
  EXPECT_EQ(a->Rect, (TZmRectValue{kMax - 10, 0, kMax, 10}));
  EXPECT_EQ(b->Rect, (TZmRectValue{kMax - 10, 0, kMax, 10}));
  g->SetBounds(kMin, kMin, kMin, kMin);
  EXPECT_EQ(a->Rect, (TZmRectValue{kMin, kMin, kMin + 10, kMin + 10}));
  EXPECT_EQ(g->GetBounds(), (TZmRectValue{kMin, kMin, kMin + 10, kMin + 10}));
}

// The block the clipboard target found: one point marker stored at the end
// of the coordinate range, pasted (moved by the paste offset) into a scene
// that has no size.
TEST_F(ExtremeBounds, PointAtTheEndOfTheRangeFromTheClipboard)
{
  std::vector<uint8_t> block;
  {
    auto* p = NewObject<TZmPoint>();
    scratch->ComponentGroup->Append(p);
    p->Rect = {kMax, kMax, kMax, kMax};
    TZmComponentRefs refs;
    refs.Scene = scratch.get();
    refs.Add(p);
    block = WriteClipboardBlock(refs, 0, 1);
    delete p;
  }
  std::vector<uint8_t> seed;
  std::string error;
  ASSERT_TRUE(ReadWholeFile(KESTRAVA_SOURCE_DIR "/fuzz/corpus/fuzz_clipboard/point-at-coordinate-end.bin", seed, error))
      << error;
  for (const auto& bytes : {block, seed}) {
    std::unique_ptr<TZmScene> paste(NewObject<TZmScene>());
    TZmComponentRefs read;
    read.Scene = paste.get();
    TZmClipboardHeader header;
    ASSERT_TRUE(ReadClipboardBlock(bytes, read, header, error)) << error;
    ASSERT_EQ(read.Count(), 1u);
    TZmComponent* c = read.Item(0);
    c->MoveHandle(nullptr, 15, 8, 8);
    EXPECT_EQ(c->Rect, (TZmRectValue{kMax - 7, kMax - 7, kMax, kMax}));
    c->MoveHandle(nullptr, 15, kMin, kMin);
    EXPECT_EQ(c->Rect, (TZmRectValue{-8, -8, -1, -1}));
    c->MoveHandle(nullptr, 15, kMin, kMin);
    EXPECT_EQ(c->Rect, (TZmRectValue{kMin, kMin, kMin + 7, kMin + 7}));
  }
}
