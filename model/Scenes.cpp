/*
 * Keeps a project's scenes in named groups under one root list, and turns them into the panel's
 * scene table when compiling. Ownership runs both ways: each scene and group holds its Owner, and
 * each destructor takes the object out of its owner's vector, which is what lets the Clear loops
 * end. Compiling starts at the root, which sorts every scene by ID. Each scene then writes its
 * header, renders and references its 1-bit background, refreshes its key buttons, and writes its
 * two object sections and its focus list. New scenes get IDs from 1 to 255 that no group uses yet,
 * from NextFreeSceneID.
 */
#include "model/Scenes.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Texts.h"
#include "image/Context.h"
#include "image/Messages.h"
#include "devices/Model.h"
#include "graphics/Bitmap.h"
#include "graphics/DC.h"
#include "model/Buttons.h"
#include "model/Component.h"
#include "model/Project.h"

namespace {
// The warning of an automatic jump to a scene that does not exist.
constexpr int kDeadJump = 9405;
}  // namespace

// Erases only the first occurrence of item, and does nothing when it is not listed.
template <typename T>
static void RemoveFrom(std::vector<T*>& list, const T* item)
{
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

void TZmScene::Initialize()
{
  Background = NewObject<TZmMemoryBitmap>();
  ComponentGroup = NewObject<TZmComponentGroup>();
  ComponentGroupEx = NewObject<TZmComponentGroup>();
  ComponentGroup->Scene = this;
  ComponentGroupEx->Scene = this;
  ID = 0;
  Option = Reserved = 0;
  FLock = 0;
  DelayJumpScene = JumpSceneID = 0;
}

TZmScene::~TZmScene()
{
  // Leaving the owner's list here is what lets the owners' Clear loops end, since they delete the
  // last entry until the list is empty.
  if (Owner) RemoveFrom(Owner->Scenes, this);
  delete ComponentGroup;
  delete ComponentGroupEx;
  delete Background;
}

// The scene is appended without an ID of its own; AddScene and CopyScene assign one after this
// call.
TZmScene* TZmScene::Create(TZmSceneGroup* group)
{
  auto* s = NewObject<TZmScene>();
  s->Owner = group;
  group->Scenes.push_back(s);
  return s;
}

// Walks from scene to group to group list to project, and gives null as soon as a link in that
// chain is missing.
TZmHMI* TZmScene::Project() const
{
  return Owner && Owner->Owner ? Owner->Owner->Owner : nullptr;
}

const TZmModel* TZmScene::Model() const
{
  TZmHMI* p = Project();
  return p ? p->Model() : nullptr;
}

int32_t TZmScene::Width() const
{
  const TZmModel* m = Model();
  return m ? m->Width() : 0;
}

int32_t TZmScene::Height() const
{
  const TZmModel* m = Model();
  return m ? m->Height() : 0;
}

void TZmScene::PaintScene(TZmDC& dc, TZmComponentRefs* collector, int32_t mode, bool editorMarks)
{
  // Only ComponentGroup is painted, so the key buttons of ComponentGroupEx never reach the
  // picture. A collector turns the editor overlay off even when editorMarks is set.
  for (TZmComponent* c : ComponentGroup->Members) {
    c->Paint(dc, collector, mode, true);
    if (!collector && editorMarks && (c->ExternFlag & 0x4000)) {
      TZmRectValue r = c->GetBounds();
      dc.SetBlend(0x008000, 50);
      dc.BlendFill(r.Left, r.Top, r.Right, r.Bottom);
    }
  }
}

void TZmScene::CollectInside(const TZmRectValue& r, TZmComponentRefs& into)
{
  for (TZmComponent* c : ComponentGroup->Members)
    if (c->InsideOf(r)) into.Add(c);
}

void TZmScene::PaintInfos(TZmDC& target, const TZmFontSpec& font, int32_t mode)
{
  // n is each member's position in list order, counting every member.
  int32_t n = 0;
  for (TZmComponent* c : ComponentGroup->Members) c->PaintInfo(target, font, n++, mode);
}

// Both object groups see every change, the key buttons as well as the visible objects.
void TZmScene::NotifyChange(TZmPersistent* object, int32_t value, uint32_t kind)
{
  ComponentGroup->NotifyChange(object, value, kind);
  ComponentGroupEx->NotifyChange(object, value, kind);
}

void TZmScene::RenderBackground()
{
  // Cleared first, so a scene with no model or no screen size ends with an empty background rather
  // than a stale one.
  Background->Image.Clear();
  const TZmModel* m = Model();
  if (!m || m->Width() <= 0 || m->Height() <= 0) return;
  TZmDC dc(m->Width(), m->Height());
  TZmComponent::PrepareContext(dc, m);
  // The model's background colour, chosen by palette index and the scene's Option, fills the
  // picture before any object is drawn.
  dc.Clear(m->PaletteColor(static_cast<uint32_t>(m->BGColorIndex), Option));
  // A clean pass of its own: no selection, overlay or grid ever reaches the panel.
  PaintScene(dc, nullptr, 1, false);
  FromSurface1Bit(*Background, dc, dc.Colors, Option);
}

std::vector<uint32_t> TZmScene::FocusList() const
{
  struct Entry {
    int64_t key;
    uint32_t index;
  };
  std::vector<Entry> entries;
  // With a width of 320, an object at Left 10, Top 20 gets key 20*320+10 = 6410; the 64-bit key
  // keeps the product from overflowing. A width of 0 (no model) leaves only Left in the key.
  int64_t width = Width();
  // record counts every member that writes a record, focusable or not, so each index is the
  // member's position among the record-writing members.
  uint32_t record = 0;
  for (TZmComponent* c : ComponentGroup->Members) {
    if (!c->WritesRecord()) continue;
    if (IsFocusable(c->TypeCode)) entries.push_back({int64_t(c->Rect.Top) * width + c->Rect.Left, record});
    ++record;
  }
  // The stable sort keeps member order among equal keys, so the first member at a place is the one
  // the dedup below keeps.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  std::vector<uint32_t> out;
  for (size_t i = 0; i < entries.size(); ++i)
    if (i == 0 || entries[i].key != entries[i - 1].key) out.push_back(entries[i].index);
  return out;
}

void TZmScene::UpdateKeyButtons()
{
  int32_t previous = 0, next = 0;
  // Previous and next stay 0 when the scene has no group, is the only scene of its group, or has
  // an ID of 232 or more.
  if (Owner && ID < 232) {
    const auto& v = Owner->Scenes;
    auto it = std::find(v.begin(), v.end(), this);
    if (it != v.end() && v.size() >= 2) {
      size_t i = static_cast<size_t>(it - v.begin()), n = v.size();
      // Neighbours wrap around: in a group of three, the first scene's previous is the third scene
      // and its next is the second.
      previous = v[(i + n - 1) % n]->ID;
      next = v[(i + 1) % n]->ID;
    }
  }
  if (const TZmModel* model = Model()) {
    // Each pass binds one model key function to one target; a model without a key for that
    // function is skipped.
    for (auto [function, target] : {std::pair<int32_t, int32_t>{1280, previous}, {1536, next}}) {
      const TZmModelKey* key = model->FindKeyByFunction(function);
      if (!key) continue;
      TZmBtnSystem* button = nullptr;
      for (TZmComponent* c : ComponentGroupEx->Members) {
        auto* b = dynamic_cast<TZmBtnSystem*>(c);
        // The button is matched by key code alone, whatever its Type.
        if (b && b->KeyValue == static_cast<uint32_t>(key->Code)) {
          button = b;
          break;
        }
      }
      if (!button) {
        button = CreateComponent<TZmBtnSystem>(ComponentGroupEx);
        button->KeyValue = static_cast<uint32_t>(key->Code);
      } else if (button->Type != 0 && button->Type != 12) {
        continue;  // the user's own binding of this key wins
      }
      button->Rect = key->Rect();  // on the panel picture, outside the screen: not clamped
      button->Type = 12;
      // When no neighbour was found the button still becomes type 12, with JumpPage 0.
      button->JumpPage = static_cast<uint32_t>(target);
      ComponentGroupEx->MarkDirty();
    }
  }
  // Objects of classes this version does not know write nothing and are
  // kept, as everywhere else, so compiling and saving loses none of them.
  std::vector<TZmComponent*> members = ComponentGroupEx->Members;
  // The walk runs over the copy taken above, so deleting members cannot disturb it. Each member
  // that is neither an unknown-class object nor a system button with a nonzero Type is deleted.
  for (TZmComponent* c : members) {
    if (dynamic_cast<TZmUnknownComponent*>(c)) continue;
    auto* b = dynamic_cast<TZmBtnSystem*>(c);
    if (!b || b->Type == 0) delete c;
  }
}

void TZmScene::WriteROM(TZmCompiler& compiler)
{
  TZmStream& out = compiler.Output();
  // Each scene record starts at the current end of the output, wherever the previous record left
  // the stream position.
  out.SeekEnd();
  ImageOffset = compiler.Offset();
  // The compiler is told the scene's ID and offset before any byte of the record is written.
  compiler.RecordScene(ID, ImageOffset);
  size_t start = out.Size();
  // In 32-bit words from start, the header holds: 0 the ID, 1 Option and a zero half, 2 and 3 the
  // section words, 4 the ID fixup, 5 the delay, 6 the jump, 7 the background and 8 the focus list.
  // PatchSlot below uses these indexes.
  out.WriteI32(ID);
  out.WriteU16(Option);
  out.WriteU16(0);
  out.WriteU32(0);  // ComponentGroup section, filled below
  out.WriteU32(0);  // ComponentGroupEx section
  compiler.WriteFixup(0x94000000u | (static_cast<uint32_t>(ID) & 0xFFFFFF));
  out.WriteU32(DelayJumpScene);
  TZmHMI* project = Project();
  // The jump is linked only when a nonzero target exists in some group; otherwise a zero word
  // takes its place.
  if (JumpSceneID != 0 && project && project->SceneGroups->FindScene(static_cast<int32_t>(JumpSceneID))) {
    compiler.WriteFixup(0x92000000u | (JumpSceneID & 0xFFFF));
  } else {
    out.WriteU32(0);
    // The jump goes nowhere on the panel; the warning leads to the scene.
    if (JumpSceneID != 0 && project)
      compiler.Messages->Add(TZmMessage::Warning, TZmMessage::ScreenObject,
                             SafeFormat(GetText(kDeadJump), {GetDisplayName(), JumpSceneID}), this, 0);
  }
  size_t backgroundSlot = out.Size();
  out.WriteU32(0);
  out.WriteU32(0);  // focus list
  // The background's bytes decide which scenes share one bitmap, so the
  // reference is taken only once they are final.
  RenderBackground();
  compiler.PatchReference(backgroundSlot, resBitmap, Background);

  // CurrentScene is set only while the two object sections are written and is restored afterwards,
  // so a caller's own scene survives this call.
  TZmPersistent* saved = compiler.CurrentScene;
  compiler.CurrentScene = this;
  // Each section's word is patched immediately before that section is written.
  compiler.PatchSlot(start, 2);
  ComponentGroup->WriteROM(compiler);
  compiler.PatchSlot(start, 3);
  // The key buttons are refreshed right before ComponentGroupEx is written, so the compiled
  // bindings follow the scene's current neighbours in its group.
  UpdateKeyButtons();
  ComponentGroupEx->WriteROM(compiler);
  compiler.CurrentScene = saved;
  compiler.PatchSlot(start, 8);
  // The focus list comes last, after both sections: a count, then one word per index.
  std::vector<uint32_t> focus = FocusList();
  out.WriteU32(static_cast<uint32_t>(focus.size()));
  for (uint32_t i : focus) out.WriteU32(i);
}

std::string TZmScene::GetDisplayName()
{
  // Scene 7 with the description Main shows as "7 : Main"; without a description it shows as "7".
  if (FDescription.empty()) return SafeFormat("%d", {ID});
  return SafeFormat("%d : %s", {ID, FDescription});
}

void TZmScene::Serialize(TZmSerialization& s)
{
  s.SerializeString("FDescription", FDescription);
  s.SerializeInt32("ID", ID);
  s.SerializeInt32("FLock", FLock);
  s.SerializeObject("ComponentGroup", ComponentGroup);
  s.SerializeObject("ComponentGroupEx", ComponentGroupEx);
  s.SerializeUInt32("DelayJumpScene", DelayJumpScene);
  s.SerializeUInt32("JumpSceneID", JumpSceneID);
  s.SerializeUInt16("Option", Option);
}

TZmSceneGroup::~TZmSceneGroup()
{
  // The scenes are deleted before the group leaves its owner's list.
  Clear();
  if (Owner) RemoveFrom(Owner->Groups, this);
}

TZmSceneGroup* TZmSceneGroup::Create(TZmSceneGroups* owner)
{
  auto* g = NewObject<TZmSceneGroup>();
  g->Owner = owner;
  g->Name = owner->NewGroupName();
  owner->Groups.push_back(g);
  return g;
}

TZmScene* TZmSceneGroup::AddScene()
{
  if (!Owner) return nullptr;
  // An empty group starts the search at 1. Otherwise it starts at the last scene's ID, which is
  // taken, so the search moves on past it.
  int32_t start = Scenes.empty() ? 1 : Scenes.back()->ID;
  int32_t id = Owner->NextFreeSceneID(start);
  // -1 means all 255 IDs are in use, and then no scene is created.
  if (id < 0) return nullptr;
  TZmScene* s = TZmScene::Create(this);
  s->ID = id;
  return s;
}

TZmScene* TZmSceneGroup::CopyScene(TZmScene* source)
{
  if (!Owner || !source) return nullptr;
  int32_t start = Scenes.empty() ? 1 : Scenes.back()->ID;
  // The ID is found before the copy exists: the copy carries the source's
  // ID until it gets its own.
  int32_t id = Owner->NextFreeSceneID(start);
  if (id < 0) return nullptr;
  TZmScene* s = TZmScene::Create(this);
  s->Assign(source);
  s->ID = id;
  return s;
}

void TZmSceneGroup::Insert(size_t at, TZmScene* scene)
{
  // A null scene, or one already in this group, is ignored, so no scene is listed twice.
  if (!scene || IndexOf(scene) >= 0) return;
  // Leaving the old group also clears Owner before this group takes the scene over.
  if (scene->Owner) scene->Owner->Remove(scene);
  // A position past the end appends.
  Scenes.insert(Scenes.begin() + static_cast<std::ptrdiff_t>(std::min(at, Scenes.size())), scene);
  scene->Owner = this;
}

void TZmSceneGroup::Remove(TZmScene* scene)
{
  auto it = std::find(Scenes.begin(), Scenes.end(), scene);
  if (it == Scenes.end()) return;
  Scenes.erase(it);
  // With Owner cleared, a later delete of the scene leaves every group untouched, and the caller
  // now holds it.
  scene->Owner = nullptr;
}

int TZmSceneGroup::IndexOf(const TZmScene* scene) const
{
  auto it = std::find(Scenes.begin(), Scenes.end(), scene);
  return it == Scenes.end() ? -1 : static_cast<int>(it - Scenes.begin());
}

void TZmSceneGroup::Clear()
{
  while (!Scenes.empty()) delete Scenes.back();
}

std::string TZmSceneGroup::GetDisplayName() { return Name.empty() ? "[Untitled]" : Name; }

void TZmSceneGroup::Serialize(TZmSerialization& s)
{
  s.SerializeString("Name", Name);
  s.SerializeString("Description", Description);
  TZmStream list;
  if (s.Writing()) {
    WriteObjectList(list, ClassName(), Scenes);
    s.SerializeStream("Scenes", list);
  } else {
    s.SerializeStream("Scenes", list);
    // Reading clears the group first. Each stored scene is then made through Create, so it joins
    // this group with Owner set.
    ReadTypedList(list, ClassName(), [this] { Clear(); },
                  [this]() -> TZmPersistent* { return TZmScene::Create(this); });
  }
}

TZmSceneGroups::~TZmSceneGroups() { Clear(); }

void TZmSceneGroups::Clear()
{
  while (!Groups.empty()) delete Groups.back();
}

// The first match wins, in group order and then scene order; with duplicate IDs the later scenes
// are never found.
TZmScene* TZmSceneGroups::FindScene(int32_t id) const
{
  for (auto* g : Groups)
    for (auto* sc : g->Scenes)
      if (sc->ID == id) return sc;
  return nullptr;
}

int32_t TZmSceneGroups::NextFreeSceneID(int32_t start) const
{
  int32_t id = start;
  // A start outside 1 to 255 begins at 1. From start 254 with 254 and 255 taken, the next
  // candidate tried is 1.
  for (int tries = 0; tries < 255; ++tries) {
    if (id < 1 || id > 255) id = 1;
    if (!IsSceneIDUsed(id)) return id;
    ++id;
  }
  // Handing out 1 again would make two scenes share an ID.
  return -1;
}

size_t TZmSceneGroups::SceneCount() const
{
  size_t n = 0;
  for (auto* g : Groups) n += g->Scenes.size();
  return n;
}

std::string TZmSceneGroups::NewGroupName() const
{
  // Numbers 0 to 255 are tried, so the first group is ScreenGroup0; the empty name comes back only
  // when all 256 names are used.
  for (int i = 0; i < 256; ++i) {
    std::string name = SafeFormat("ScreenGroup%d", {i});
    bool used = false;
    for (auto* g : Groups) used = used || g->Name == name;
    if (!used) return name;
  }
  return {};
}

void TZmSceneGroups::Insert(size_t at, TZmSceneGroup* group)
{
  // The same rules as a group's Insert: a null or already listed group is ignored, and a group
  // joining here leaves its old owner first.
  if (!group || IndexOf(group) >= 0) return;
  if (group->Owner) group->Owner->Remove(group);
  Groups.insert(Groups.begin() + static_cast<std::ptrdiff_t>(std::min(at, Groups.size())), group);
  group->Owner = this;
}

void TZmSceneGroups::Remove(TZmSceneGroup* group)
{
  auto it = std::find(Groups.begin(), Groups.end(), group);
  if (it == Groups.end()) return;
  Groups.erase(it);
  group->Owner = nullptr;
}

int TZmSceneGroups::IndexOf(const TZmSceneGroup* group) const
{
  auto it = std::find(Groups.begin(), Groups.end(), group);
  return it == Groups.end() ? -1 : static_cast<int>(it - Groups.begin());
}

TZmSceneChoiceList TZmSceneGroups::SceneChoices(bool shortList, bool withNone, int32_t selectedId) const
{
  TZmSceneChoiceList list;
  if (withNone) {
    // The none entry is pushed before any scene, so scene entries start at index 1 when it is
    // present.
    list.Entries.push_back({GetText(shortList ? 642 : 2030), nullptr});
    if (selectedId == 0) list.Selected = 0;
  }
  for (TZmSceneGroup* g : Groups)
    for (TZmScene* s : g->Scenes) {
      // Scenes at 224 and above are left out of the short list, even the one asked for, which then
      // stays unselected.
      if (shortList && s->ID >= 224) continue;
      // Only the first scene with selectedId is selected, and a selectedId of 0 never selects a
      // scene.
      if (list.Selected < 0 && selectedId != 0 && s->ID == selectedId) list.Selected = static_cast<int>(list.Entries.size());
      list.Entries.push_back({s->GetDisplayName(), s});
    }
  return list;
}

std::vector<int32_t> TZmSceneGroups::IdChoices(const TZmScene* scene) const
{
  std::vector<int32_t> ids;
  // The scene's own ID is in use, so it does not appear a second time among the free IDs that
  // follow.
  if (scene) ids.push_back(scene->ID);
  for (int32_t id = 1; id <= 255; ++id)
    if (!IsSceneIDUsed(id)) ids.push_back(id);
  return ids;
}

void TZmSceneGroups::WriteROM(TZmCompiler& compiler)
{
  std::vector<TZmScene*> scenes;
  // The scenes of all groups are flattened into one list; the stable sort keeps group order among
  // equal IDs.
  for (TZmSceneGroup* g : Groups) scenes.insert(scenes.end(), g->Scenes.begin(), g->Scenes.end());
  std::stable_sort(scenes.begin(), scenes.end(), [](const TZmScene* a, const TZmScene* b) { return a->ID < b->ID; });
  TZmStream& out = compiler.Output();
  out.WriteU32(static_cast<uint32_t>(scenes.size()));
  size_t slots = out.Size();
  // One zero word per scene, each patched through PatchSlot just before that scene's record is
  // written.
  out.WriteZeros(4 * scenes.size());
  for (size_t i = 0; i < scenes.size(); ++i) {
    compiler.PatchSlot(slots, i);
    scenes[i]->WriteROM(compiler);
  }
}

void TZmSceneGroups::Serialize(TZmSerialization& s)
{
  s.SerializeInt32("Direction", Direction);
  s.SerializeUInt32("StartupScreen", StartupScreen);
  TZmStream list;
  if (s.Writing()) {
    WriteObjectList(list, ClassName(), Groups);
    s.SerializeStream("SceneGroups", list);
  } else {
    s.SerializeStream("SceneGroups", list);
    ReadTypedList(list, ClassName(), [this] { Clear(); },
                  [this]() -> TZmPersistent* { return TZmSceneGroup::Create(this); });
  }
}
