// The selection across changes made outside the editor: one object selected
// from elsewhere, objects destroyed from outside, and the scene read anew
// by undo or redo (the selection stays where the objects stand).
#include <QTimer>

#include "app/editor/SceneEditor.h"
#include "model/Scenes.h"

TZmSelectionPlaces TFrameEditScene::SelectionPlaces(const TZmPersistent* pageObject) const
{
  TZmSelectionPlaces keep;
  if (!Scene) return keep;
  keep.Members = Scene->ComponentGroup->Count();
  keep.Keys = Scene->ComponentGroupEx->Count();
  for (TZmComponent* c : Selection.Items) {
    const int at = Scene->ComponentGroup->IndexOf(c);
    if (at >= 0) keep.Places.push_back(static_cast<size_t>(at));
  }
  for (size_t i = 0; i < keep.Keys; ++i)
    if (Scene->ComponentGroupEx->Item(i) == pageObject) keep.KeyPlace = static_cast<int>(i);
  return keep;
}

void TFrameEditScene::SceneReplaced(const TZmSelectionPlaces& keep)
{
  if (!Scene) return;
  // The objects were read anew: nothing held from before may be touched.
  for (TZmComponentRefs* r : {&Selection, &BandList, &PickList, &HandleList}) r->Items.clear();
  HandleObject = nullptr;
  DragMode = BandMode = 0;
  Moved = false;
  PointCount = 0;
  // A step that kept the objects where they stand (a property, a move)
  // keeps what was selected; one that added or removed objects does not.
  if (keep.Members == Scene->ComponentGroup->Count())
    for (size_t place : keep.Places)
      if (TZmComponent* c = Scene->ComponentGroup->Item(place)) Selection.Add(c);
  RebuildSnap(!Selection.Items.empty());
  Refresh();
  TZmComponent* key = keep.KeyPlace >= 0 && keep.Keys == Scene->ComponentGroupEx->Count()
                          ? Scene->ComponentGroupEx->Item(static_cast<size_t>(keep.KeyPlace))
                          : nullptr;
  // The page of a key binding shows again for the key read anew.
  if (key && Selection.Items.empty() && OnShowObject) OnShowObject(key);
  else ShowPage();
  if (OnSelectionChanged) OnSelectionChanged();
}

void TFrameEditScene::ObjectDestroyed(TZmComponent* c)
{
  if (!Scene || !c) return;
  auto within = [c](TZmComponent* o) {
    for (TZmComponent* x = o; x; x = x->Owner)
      if (x == c) return true;
    return false;
  };
  for (TZmComponentRefs* r : {&Selection, &BandList}) {
    const std::vector<TZmComponent*> items = r->Items;
    for (TZmComponent* o : items)
      if (within(o)) r->Remove(o);
  }
  PickList.Items.clear();
  HandleList.Items.clear();
  if (HandleObject && within(HandleObject)) {
    HandleObject = nullptr;
    DragMode = 0;
  }
  QTimer::singleShot(0, this, [this] {
    if (!Scene) return;
    Refresh();
    RebuildSnap(true);
    ShowPage();
    if (OnSelectionChanged) OnSelectionChanged();
  });
}

void TFrameEditScene::SelectObject(TZmComponent* c)
{
  if (!Scene || !c || c->OwnerScene() != Scene) return;
  Selection.Clear();
  Selection.Add(c);
  RefreshSelection();
  RebuildSnap(true);
  ccEdit->setFocus();
  ShowPage();
  if (OnSelectionChanged) OnSelectionChanged();
}

void TFrameEditScene::ContextClick(QPoint p)
{
  if (!Scene) return;
  FitPending = false;
  // A tool's unfinished points are dropped: the menu's commands act on the selection.
  PointCount = 0;
  DragMode = BandMode = 0;
  Moved = false;
  int32_t kind;
  // Locked objects can be selected (and copied) this way too.
  TZmComponent* hit = HitTest(p, kind, false);
  if (hit && Selection.IndexOf(hit) >= 0) return;
  Selection.Clear();
  BandList.Clear();
  if (hit) Selection.Add(hit);
  RefreshSelection();
  RebuildSnap(true);
  ShowPage();
  if (OnSelectionChanged) OnSelectionChanged();
}
