// Align, distribute and same size: the selection arranged as one edit.
#include <QScrollArea>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/editor/SceneEditor.h"
#include "model/Scenes.h"

namespace {
// The handle code this file passes to MoveHandle whenever a whole object is shifted by dx, dy;
// resizing uses FarEdgeHandle instead.
constexpr int32_t kMove = 15;

// Checked by exact class name. Groups never count toward the same-size minimum, are never resized
// and are never the primary object.
bool IsGroup(const TZmComponent* c) { return std::string_view(c->ClassName()) == "TZmComponentGroup"; }

// The handle that moves the right (or bottom) edge of the object's bounds:
// a line drawn from right to left keeps that edge in its Left field.
int32_t FarEdgeHandle(const TZmComponent* c, bool horizontal)
{
  // Example: Left 10 and Right 50 gives 6; Left 50 and Right 10 gives 4, because then the right
  // edge is the one stored in Left.
  if (horizontal) return c->Rect.Right >= c->Rect.Left ? 6 : 4;
  return c->Rect.Bottom >= c->Rect.Top ? 5 : 7;
}
}  // namespace

// Empty when there is no scene or the scene is locked. Otherwise it keeps the selection's order
// but only unlocked objects that sit directly in this scene's top group, so members of nested
// groups and objects of other scenes are left out.
std::vector<TZmComponent*> TFrameEditScene::Arrangeable() const
{
  std::vector<TZmComponent*> out;
  if (!Scene || Scene->FLock) return out;
  for (TZmComponent* c : Selection.Items)
    if (!c->FLock && c->OwnerScene() == Scene && c->Owner == Scene->ComponentGroup) out.push_back(c);
  return out;
}

// Distributing needs three objects, because the two outermost ones stay put. Same size needs two
// objects that are not groups. Every other kind needs a kind in range and two objects.
bool TFrameEditScene::CanArrange(int kind) const
{
  const std::vector<TZmComponent*> objects = Arrangeable();
  if (kind == arrDistributeH || kind == arrDistributeV) return objects.size() >= 3;
  if (kind >= arrSameWidth && kind <= arrSameSize)
    return std::count_if(objects.begin(), objects.end(), [](const TZmComponent* c) { return !IsGroup(c); }) >= 2;
  return kind >= 0 && kind < arrCount && objects.size() >= 2;
}

void TFrameEditScene::Arrange(int kind)
{
  if (!CanArrange(kind)) return;
  std::vector<TZmComponent*> objects = Arrangeable();
  // Records the selection's places and a snapshot; Commit at the end compares it and records an
  // undo step only if something changed.
  const TZmSnapshot before = BeginEdit();
  // Starts as an empty rectangle (Left above Right) so the first object's bounds replace it.
  // Example: (10,10,30,20) and (40,5,60,25) give (10,5,60,25).
  TZmRectValue all{65536, 65536, -1, -1};
  for (TZmComponent* c : objects) {
    const TZmRectValue r = c->GetBounds();
    all = {std::min(all.Left, r.Left), std::min(all.Top, r.Top), std::max(all.Right, r.Right), std::max(all.Bottom, r.Bottom)};
  }
  switch (kind) {
    case arrAlignLeft:
    case arrAlignCenter:
    case arrAlignRight:
    case arrAlignTop:
    case arrAlignMiddle:
    case arrAlignBottom:
      // To the edge (or the middle) of the selection's bounds.
      for (TZmComponent* c : objects) {
        const TZmRectValue r = c->GetBounds();
        int32_t dx = 0, dy = 0;
        if (kind == arrAlignLeft) dx = all.Left - r.Left;
        // Integer halves. Example: the selection spans 10..60 (middle 35) and the object spans
        // 40..60 (middle 50), so dx is -15.
        if (kind == arrAlignCenter) dx = (all.Left + all.Right) / 2 - (r.Left + r.Right) / 2;
        if (kind == arrAlignRight) dx = all.Right - r.Right;
        if (kind == arrAlignTop) dy = all.Top - r.Top;
        if (kind == arrAlignMiddle) dy = (all.Top + all.Bottom) / 2 - (r.Top + r.Bottom) / 2;
        if (kind == arrAlignBottom) dy = all.Bottom - r.Bottom;
        if (dx || dy) c->MoveHandle(nullptr, kMove, dx, dy);
      }
      break;
    case arrDistributeH:
    case arrDistributeV: {
      // The outermost objects stay; the others move so that every gap
      // between neighbours is the same.
      const bool h = kind == arrDistributeH;
      auto lo = [h](const TZmRectValue& r) { return h ? r.Left : r.Top; };
      auto hi = [h](const TZmRectValue& r) { return h ? r.Right : r.Bottom; };
      // Sorted by lo+hi, which is twice the centre, so no halving is needed. The stable sort keeps
      // the selection's order for equal centres.
      std::stable_sort(objects.begin(), objects.end(), [&](TZmComponent* a, TZmComponent* b) {
        const TZmRectValue ra = a->GetBounds(), rb = b->GetBounds();
        return lo(ra) + hi(ra) < lo(rb) + hi(rb);
      });
      const TZmRectValue first = objects.front()->GetBounds(), last = objects.back()->GetBounds();
      // Sizes are inclusive. Example: first 0..9, middle 40..49, last 90..99 give a span of 100
      // and sizes of 30, so the gap is 70/2 = 35. The targets are 0, 10+35 = 45 and 20+70 = 90:
      // the middle object moves 5 and the last one stays.
      const int64_t span = int64_t(hi(last)) - lo(first) + 1;
      int64_t sizes = 0;
      for (TZmComponent* c : objects) sizes += int64_t(hi(c->GetBounds())) - lo(c->GetBounds()) + 1;
      // Negative when the objects together are wider than the span; they then overlap evenly.
      const double gap = double(span - sizes) / double(objects.size() - 1);
      int64_t used = 0;
      for (size_t i = 0; i < objects.size(); ++i) {
        const TZmRectValue r = objects[i]->GetBounds();
        // Rounds gap*i afresh for each object instead of adding rounded gaps, so rounding never
        // builds up and the last target lands on the last object's own start.
        const int64_t target = lo(first) + used + std::llround(gap * double(i));
        const int32_t d = static_cast<int32_t>(target - lo(r));
        if (d) objects[i]->MoveHandle(nullptr, kMove, h ? d : 0, h ? 0 : d);
        used += int64_t(hi(r)) - lo(r) + 1;
      }
      break;
    }
    case arrSameWidth:
    case arrSameHeight:
    case arrSameSize: {
      // To the size of the primary object (the last selected), each keeping
      // its top-left corner.
      TZmComponent* primary = nullptr;
      // CanArrange made sure there are two non-group objects, so primary is never null. It ends as
      // the last non-group object in the selection's order.
      for (TZmComponent* c : objects)
        if (!IsGroup(c)) primary = c;
      const TZmRectValue p = primary->GetBounds();
      for (TZmComponent* c : objects) {
        if (c == primary || IsGroup(c)) continue;
        const TZmRectValue r = c->GetBounds();
        const int32_t dw = (p.Right - p.Left) - (r.Right - r.Left), dh = (p.Bottom - p.Top) - (r.Bottom - r.Top);
        if (kind != arrSameHeight && dw) c->MoveHandle(nullptr, FarEdgeHandle(c, true), dw, 0);
        if (kind != arrSameWidth && dh) c->MoveHandle(nullptr, FarEdgeHandle(c, false), 0, dh);
      }
      break;
    }
    default:
      break;
  }
  // Repaints, rebuilds the snap targets without the moved selection, then turns the change into
  // one undo step.
  Refresh();
  RebuildSnap(true);
  Commit(before);
}
