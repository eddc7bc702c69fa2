/*
 * Keeps the edit history as pairs of serialized records. Snapshot and ProjectSnapshot write a
 * scene or the whole project through SerializeObjectTo, and Restore and RestoreProject read one
 * back only after a trial read succeeds. Push and PushProject build a Step for Record, which
 * either merges it into the newest step by key or cuts the redo tail and appends it; Trim then
 * drops the oldest steps beyond kMaxBytes. Undo and Redo apply Before or After through Apply,
 * which finds a scene by its group and place under Root. Steps, Position, Bytes and Clean change
 * together whenever steps are added, dropped or cleared.
 */
#include "app/shell/UndoStack.h"

#include <memory>

#include "base/Persistent.h"
#include "base/Stream.h"
#include "model/Project.h"
#include "model/Scenes.h"

TZmSnapshot TZmUndoStack::Snapshot(TZmScene* scene)
{
  TZmStream s;
  SerializeObjectTo(scene, TZmSerialization::Write, s);
  return s.Buffer();
}

TZmSnapshot TZmUndoStack::ProjectSnapshot(TZmHMI& root)
{
  TZmStream s;
  SerializeObjectTo(&root, TZmSerialization::Write, s);
  return s.Buffer();
}

namespace {
// Whether the record reads into a fresh object of the same class: a record
// that does not read must not leave the real one half replaced.
template <typename T>
bool Reads(const TZmSnapshot& bytes)
{
  // The trial read goes into a throwaway object, so a stream error thrown partway through leaves
  // the real scene or project untouched. Only EZmStreamError counts as a failed read; any other
  // exception passes on to the caller.
  std::unique_ptr<T> scratch(NewObject<T>());
  try {
    TZmStream probe(bytes);
    SerializeObjectTo(scratch.get(), TZmSerialization::Read, probe);
  } catch (const EZmStreamError&) {
    return false;
  }
  return true;
}
}  // namespace

bool TZmUndoStack::Restore(TZmScene* scene, const TZmSnapshot& bytes)
{
  // A null scene also fails here, for example when SceneOf found nothing at the step's place, so
  // Undo and Redo leave Position where it was.
  if (!scene || !Reads<TZmScene>(bytes)) return false;
  TZmStream in(bytes);
  SerializeObjectTo(scene, TZmSerialization::Read, in);
  return true;
}

bool TZmUndoStack::RestoreProject(TZmHMI& root, const TZmSnapshot& bytes)
{
  if (!Reads<TZmHMI>(bytes)) return false;
  // The project is cleared only after the trial read succeeded, so a record that does not read
  // never leaves the project emptied.
  ClearProject(root);
  TZmStream in(bytes);
  SerializeObjectTo(&root, TZmSerialization::Read, in);
  return true;
}

bool TZmUndoStack::Merges(const std::string& key, TZmScene* scene) const
{
  // There is no merge into an empty history, none while redo steps wait (the edit will cut them),
  // and none when the newest step is the saved state, because changing its After would leave the
  // clean mark wrong.
  if (key.empty() || !CanUndo() || CanRedo() || IsClean()) return false;
  const Step& top = Steps.back();
  // A project edit (null scene) joins only a project step; a scene edit joins only a scene step at
  // the same group and place.
  if (top.Key != key || top.Project != (scene == nullptr)) return false;
  if (!scene) return true;
  int32_t group, place;
  return Place(scene, group, place) && group == top.Group && place == top.Place;
}

void TZmUndoStack::CloseMerge()
{
  if (!Steps.empty()) Steps.back().Key.clear();
}

bool TZmUndoStack::Record(Step step)
{
  // A merge keeps the top step's Before and replaces only its After, which is why a merging caller
  // may pass an empty Before. The selection's After moves over only when both steps know their
  // selection.
  if (Merges(step.Key, step.Project ? nullptr : SceneOf(step))) {
    Step& top = Steps.back();
    Bytes -= top.After.size();
    top.After = std::move(step.After);
    if (top.Selection.Known && step.Selection.Known) top.Selection.After = std::move(step.Selection.After);
    Bytes += top.After.size();
    if (top.After == top.Before) {
      // Typed back to where it started: no step at all.
      Bytes -= top.Before.size() + top.After.size();
      Steps.pop_back();
      Position = Steps.size();
    }
    return true;
  }
  // An empty Before is accepted only on the merge path above.
  if (step.Before.empty() || step.Before == step.After) return false;
  // Steps past Position form the redo tail and are dropped. A saved state inside that tail becomes
  // unreachable: with 5 steps, Position 3 and Clean 4, two steps go and Clean becomes -1.
  for (size_t i = Position; i < Steps.size(); ++i) Bytes -= Steps[i].Before.size() + Steps[i].After.size();
  Steps.resize(Position);
  if (Clean > static_cast<std::ptrdiff_t>(Position)) Clean = -1;
  Bytes += step.Before.size() + step.After.size();
  Steps.push_back(std::move(step));
  Position = Steps.size();
  Trim();
  return true;
}

void TZmUndoStack::Trim()
{
  // The newest step always stays, however large.
  size_t drop = 0;
  // The test drop + 1 < size keeps the newest step even when it alone exceeds kMaxBytes (256 MiB).
  while (Bytes > kMaxBytes && drop + 1 < Steps.size()) {
    Bytes -= Steps[drop].Before.size() + Steps[drop].After.size();
    ++drop;
  }
  if (drop == 0) return;
  Steps.erase(Steps.begin(), Steps.begin() + static_cast<std::ptrdiff_t>(drop));
  Position -= drop;
  // Clean shifts down by the erased count, and a saved state among the erased steps becomes
  // unreachable. With drop 2, Clean 5 becomes 3, Clean 2 becomes 0, and Clean 1 becomes -1.
  Clean = Clean >= static_cast<std::ptrdiff_t>(drop) ? Clean - static_cast<std::ptrdiff_t>(drop) : -1;
}

bool TZmUndoStack::Place(TZmScene* scene, int32_t& group, int32_t& place) const
{
  // This is a linear search by address over every group. A scene that is not under Root gives
  // false, and Push then records nothing.
  if (!scene || !Root || !Root->SceneGroups) return false;
  const auto& groups = Root->SceneGroups->Groups;
  for (size_t g = 0; g < groups.size(); ++g)
    for (size_t i = 0; i < groups[g]->Scenes.size(); ++i)
      if (groups[g]->Scenes[i] == scene) {
        group = static_cast<int32_t>(g);
        place = static_cast<int32_t>(i);
        return true;
      }
  return false;
}

bool TZmUndoStack::Push(TZmScene* scene, TZmSnapshot before, TZmSnapshot after, const std::string& key,
                        TZmStepSelection selection)
{
  Step s;
  if (!Place(scene, s.Group, s.Place)) return false;  // not a scene of this project
  s.Before = std::move(before);
  s.After = std::move(after);
  s.Selection = std::move(selection);
  s.Key = key;
  return Record(std::move(s));
}

bool TZmUndoStack::PushProject(TZmSnapshot before, TZmSnapshot after, const std::string& key)
{
  if (!Root) return false;
  Step s;
  s.Project = true;
  s.Before = std::move(before);
  s.After = std::move(after);
  s.Key = key;
  return Record(std::move(s));
}

TZmScene* TZmUndoStack::SceneOf(const Step& s) const
{
  // Bounds checks against the current lists keep a stale place from indexing past them. A miss
  // returns null, and Restore then fails.
  if (!Root || !Root->SceneGroups || s.Group < 0) return nullptr;
  const auto& groups = Root->SceneGroups->Groups;
  if (static_cast<size_t>(s.Group) >= groups.size()) return nullptr;
  const auto& scenes = groups[static_cast<size_t>(s.Group)]->Scenes;
  return static_cast<size_t>(s.Place) < scenes.size() ? scenes[static_cast<size_t>(s.Place)] : nullptr;
}

TZmUndoStack::Applied TZmUndoStack::Apply(const Step& s, const TZmSnapshot& bytes)
{
  Applied a;
  if (s.Project) {
    a.Project = true;
    a.Done = Root && RestoreProject(*Root, bytes);
    return a;
  }
  a.Scene = SceneOf(s);
  a.Done = Restore(a.Scene, bytes);
  return a;
}

TZmUndoStack::Applied TZmUndoStack::Undo()
{
  if (!CanUndo()) return {};
  const Step& s = Steps[Position - 1];
  Applied a = Apply(s, s.Before);
  a.SelectionKnown = s.Selection.Known;
  a.Selected = s.Selection.Before;
  // Position moves only when the record read, so a failed undo leaves CanUndo true and the same
  // step can be tried again.
  if (a.Done) --Position;
  return a;
}

TZmUndoStack::Applied TZmUndoStack::Redo()
{
  if (!CanRedo()) return {};
  const Step& s = Steps[Position];
  Applied a = Apply(s, s.After);
  a.SelectionKnown = s.Selection.Known;
  a.Selected = s.Selection.After;
  if (a.Done) ++Position;
  return a;
}

void TZmUndoStack::Clear()
{
  Steps.clear();
  Position = 0;
  Bytes = 0;
  // With Clean at 0, the empty history counts as equal to the file.
  Clean = 0;
}

void TZmUndoStack::Forget(const TZmScene* scene)
{
  (void)scene;
  if (Steps.empty()) return;
  // Places of scenes shift when one goes outside the history, so no step can
  // be trusted any more; the history starts afresh and can no longer lead
  // back to the saved file as a whole.
  Steps.clear();
  Position = 0;
  Bytes = 0;
  // Unlike Clear, this marks the saved state unreachable, so IsClean stays false until MarkClean.
  Clean = -1;
}
