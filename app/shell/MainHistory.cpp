// The main window's record of changes: the modified mark, the undo history
// of scene and project edits (the editor's, the tree's and the pages'), and
// the one place every change of the project passes.
#include <QTreeWidget>

#include "app/editor/SceneEditor.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ProjectTree.h"
#include "model/Component.h"
#include "model/Project.h"
#include "model/Scenes.h"

namespace {
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Counts an edit in progress for as long as it runs, even when it throws.
struct TZmDepth {
  explicit TZmDepth(int& d) : D(d) { ++D; }
  ~TZmDepth() { --D; }
  int& D;
};
}  // namespace

void TFormMain::SetModified(bool modified)
{
  if (modified) {
    ChangedOutsideUndo = true;
    ProjectChanged();
  } else {
    ChangedOutsideUndo = false;
    UndoStack.MarkClean();
  }
  RefreshModified();
}

void TFormMain::RefreshModified()
{
  const bool modified = ChangedOutsideUndo || !UndoStack.IsClean();
  if (Modified != modified) {
    Modified = modified;
    UpdateCaption();
  }
  UpdateEditActions();
}

void TFormMain::ProjectChanged()
{
  // The compile manager's image no longer matches the project.
  SetNeedsCompile(true);
}

void TFormMain::SceneEdited(TZmScene* scene, TZmSnapshot before, TZmSnapshot after, TZmStepSelection selection)
{
  if (UndoStack.Push(scene, std::move(before), std::move(after), {}, std::move(selection))) {
    ProjectChanged();
    RefreshModified();
  }
}

TZmSnapshot TFormMain::ProjectSnapshot() { return TZmUndoStack::ProjectSnapshot(*ProjectRoot); }

void TFormMain::ProjectEdited(TZmSnapshot before)
{
  if (before.empty()) return;
  if (UndoStack.PushProject(std::move(before), ProjectSnapshot())) {
    ProjectChanged();
    RefreshModified();
  }
}

void TFormMain::EditProject(const std::function<void()>& change)
{
  TZmSnapshot before = ProjectSnapshot();
  {
    TZmDepth depth(ProjectEditDepth);
    change();
  }
  ProjectEdited(std::move(before));
}

void TFormMain::PageEdit(const std::string& key, const std::function<void()>& change)
{
  // Typing on in the same field joins the step it started: only the state
  // after the change is read then.
  const bool joins = UndoStack.Merges(key);
  TZmSnapshot before = joins ? TZmSnapshot() : ProjectSnapshot();
  {
    TZmDepth depth(ProjectEditDepth);
    change();
  }
  TZmSnapshot after = ProjectSnapshot();
  const bool changed = joins || before != after;
  if (!UndoStack.PushProject(std::move(before), std::move(after), key) && changed) ChangedOutsideUndo = true;
  if (changed) ProjectChanged();
  RefreshModified();
  if (ClientList && ClientList->isVisible() && ClientList->Bound) ClientList->Update();
}

void TFormMain::PageSceneEdit(TZmScene* scene, const std::string& key, const std::function<void()>& change)
{
  if (!scene) return;
  const bool joins = UndoStack.Merges(key, scene);
  TZmSnapshot before = joins ? TZmSnapshot() : TZmUndoStack::Snapshot(scene);
  change();
  TZmSnapshot after = TZmUndoStack::Snapshot(scene);
  const bool changed = joins || before != after;
  if (!UndoStack.Push(scene, std::move(before), std::move(after), key) && changed) ChangedOutsideUndo = true;
  if (changed) {
    ProjectChanged();
    SceneChanged(scene);
  }
  RefreshModified();
}

void TFormMain::Undo() { ApplyHistory(true); }

void TFormMain::Redo() { ApplyHistory(false); }

void TFormMain::ApplyHistory(bool undo)
{
  UndoStack.CloseMerge();
  if (!(undo ? UndoStack.UndoIsProject() : UndoStack.RedoIsProject())) {
    if (!(undo ? UndoStack.CanUndo() : UndoStack.CanRedo())) return;
    // What the property page shows may be read anew: known before the
    // objects it held are gone.
    const TZmPersistent* pageObject = PageObject;
    std::vector<const TZmScene*> pageScenes;
    if (auto* c = dynamic_cast<TZmComponent*>(PageObject)) pageScenes.push_back(c->OwnerScene());
    // The selection stays on the objects where they stand.
    TZmSelectionPlaces keep = ClientPage ? ClientPage->SelectionPlaces(PageObject) : TZmSelectionPlaces();
    const TZmScene* edited = ClientPage ? ClientPage->EditedScene() : nullptr;
    // A page showing a screen object lets go of it before the step may read
    // its scene anew: hiding the page ends the typing in a field, which must
    // not reach an object that is gone.
    TZmPersistent* shown = PageObject;
    const bool objectPage = dynamic_cast<TZmComponent*>(PageObject) != nullptr;
    if (objectPage && BottomPage) BottomPage->Detach();
    const TZmUndoStack::Applied a = undo ? UndoStack.Undo() : UndoStack.Redo();
    if (!a.Done) {
      if (objectPage) ShowBottomPage(shown, nullptr, true);
      return;
    }
    const bool pageInScene = pageObject == a.Scene || (!pageScenes.empty() && pageScenes[0] == a.Scene);
    if (pageInScene) {
      // The editor shows its scene's page again; without it the node's pages show.
      PageObject = nullptr;
      if (BottomPage) BottomPage->Detach();
    } else if (objectPage) {
      // An object of another scene: it is still there.
      ShowBottomPage(shown, nullptr, true);
    }
    if (a.Scene && ClientPage && ClientPage->EditedScene() == a.Scene) {
      if (edited == a.Scene && a.SelectionKnown) {
        // The objects the step's editor had selected in the state it went
        // back (or forward) to, a deleted object brought back among them.
        keep.Members = a.Scene->ComponentGroup->Count();
        keep.Places.assign(a.Selected.begin(), a.Selected.end());
      }
      ClientPage->SceneReplaced(edited == a.Scene ? keep : TZmSelectionPlaces());
    }
    if (QTreeWidgetItem* n = tvProject->NodeOf(a.Scene)) n->setText(0, Q(a.Scene->GetDisplayName()));
    // The editor showing the scene has shown the page of its selection (none
    // for several objects); otherwise the node's pages show.
    const bool editorShows = a.Scene && ClientPage && ClientPage->EditedScene() == a.Scene;
    if (pageInScene && !PageObject && !editorShows) ShowNodePages();
    ProjectChanged();
    RefreshModified();
    return;
  }
  // Every object of the project is read anew: no view may hold one meanwhile.
  const TZmProjectTreeView::State state = tvProject->SaveState();
  Closing = true;
  if (ClientPage) ClientPage->Detach();
  DetachPages();
  PageObject = nullptr;
  if (undo) UndoStack.Undo();
  else UndoStack.Redo();
  tvProject->Build(*ProjectRoot);
  tvProject->RestoreState(state);
  Closing = false;
  // Marked out of date before the pages show: a compile page shown then
  // compiles the project as it is now, once.
  ProjectChanged();
  ShowNodePages();
  RefreshModified();
}
