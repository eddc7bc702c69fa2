/*
 * Implements screen objects, their groups and reference sets. A component keeps a rectangle
 * clamped to its scene's pixels, derives eight handles from it and moves them. Groups hold ordered
 * members, cache their union as bounds, pass drawing, moves and scaling on to members, and read
 * nested member lists with a depth limit and a fallback for unknown classes. Reference sets hold
 * component pointers, count groups and other objects, map identity colours back to objects, and
 * write or read the clipboard's object list. A component's destructor takes it out of its owner,
 * and group clearing depends on that.
 */
#include "model/Component.h"

#include "model/Registry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "base/Format.h"
#include "base/Texts.h"
#include "image/Context.h"
#include "devices/Model.h"
#include "graphics/Color.h"
#include "model/Scenes.h"

namespace {

// Erases only the first match; with no match the vector is left as it was.
template <typename T>
void RemoveFrom(std::vector<T*>& v, const T* item)
{
  auto it = std::find(v.begin(), v.end(), item);
  if (it != v.end()) v.erase(it);
}

// Scene size for clamping; 0 x 0 when the model is unknown (then nothing is clamped).
void SceneSize(const TZmScene* scene, int32_t& w, int32_t& h)
{
  w = h = 0;
  if (scene) {
    w = scene->Width();
    h = scene->Height();
  }
}


}  // namespace

TZmComponent::~TZmComponent()
{
  // Keeps the owner's member list free of pointers to deleted objects; TZmComponentGroup::Clear
  // loops until these calls have emptied it.
  if (Owner) Owner->Remove(this);
}

void TZmComponent::Serialize(TZmSerialization& s)
{
  s.SerializeUInt32("ID", TypeCode);
  s.SerializeUInt32("Type", Type);
  s.SerializeUInt32("ExternFlag", ExternFlag);
  s.SerializeRect("Rect", Rect);
  s.SerializeInt32("FLock", FLock);
  // The class decides the code: a record whose stored code disagrees would
  // otherwise compile into a record the panel reads as another kind.
  if (s.Reading()) TypeCode = ClassTypeCode();
}

void TZmComponent::WriteROM(TZmCompiler& compiler)
{
  TZmStream& out = compiler.Output();
  out.WriteU32(TypeCode);
  out.WriteU32(Type);
  out.WriteU32(ExternFlag);
  out.WriteI32(Rect.Left);
  out.WriteI32(Rect.Top);
  out.WriteI32(Rect.Right);
  out.WriteI32(Rect.Bottom);
}

std::string TZmComponent::GetDisplayName()
{
  int32_t id = GetTypeTextID();
  return id >= 0 ? GetText(id) : std::string(ClassName());
}

// Walks up the owners to the first one attached to a scene; with no such owner, the object is in a
// scene only if it is itself a scene's group.
TZmScene* TZmComponent::OwnerScene() const
{
  for (const TZmComponentGroup* g = Owner; g; g = g->Owner)
    if (g->Scene) return g->Scene;
  if (auto* self = dynamic_cast<const TZmComponentGroup*>(this)) return self->Scene;
  return nullptr;
}

int32_t TZmComponent::ColorOption() const
{
  TZmScene* s = OwnerScene();
  return s ? s->Option : 0;
}

void TZmComponent::PrepareContext(TZmDC& dc, const TZmModel* model)
{
  // Without a model the context keeps whatever colours it already had.
  if (!model) return;
  dc.Colors.ColorBit = model->ColorBit;
  dc.Colors.ColorFormat = model->ColorFormat;
  dc.Colors.SceneOption = model->SceneOption;
  dc.Colors.Palette = model->Palette;
  dc.Colors.WhiteIndex = model->WhiteIndex;
  dc.Colors.GrayIndex = model->GrayIndex;
  dc.Colors.BlackIndex = model->BlackIndex;
  dc.ColorFormat = model->ColorFormat;
}

TZmCoordArea TZmComponent::Area() const
{
  int32_t w, h;
  SceneSize(OwnerScene(), w, h);
  return TZmCoordArea::OfSize(w, h);
}

// With no scene the rectangle is stored as given, even inverted; with one it is normalized,
// clamped into Area and, when keeping square, cut to the shorter side.
void TZmComponent::SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
  Rect = {left, top, right, bottom};
  if (!OwnerScene()) return;
  if (Rect.Left > Rect.Right) std::swap(Rect.Left, Rect.Right);
  if (Rect.Top > Rect.Bottom) std::swap(Rect.Top, Rect.Bottom);
  const TZmCoordArea area = Area();
  Rect = {area.ClampX(Rect.Left), area.ClampY(Rect.Top), area.ClampX(Rect.Right), area.ClampY(Rect.Bottom)};
  if (KeepSquareFlag) {
    // The spans may reach 2^32 - 1: the square's side never leaves the rectangle.
    const int64_t d = std::min(SpanOf(Rect.Left, Rect.Right), SpanOf(Rect.Top, Rect.Bottom));
    Rect.Right = SatAdd(Rect.Left, d);
    Rect.Bottom = SatAdd(Rect.Top, d);
  }
  // The owner's cached union is now stale.
  if (Owner) Owner->MarkDirty();
}

std::string TZmComponent::GetInfoLine(int32_t, int32_t) { return {}; }

void TZmComponent::NotifyChange(TZmPersistent*, int32_t, uint32_t) {}

void TZmComponent::SetKeepSquare(bool keep)
{
  // Any change of the flag reapplies the current bounds, so the square takes effect at once.
  if (keep == KeepSquareFlag) return;
  KeepSquareFlag = keep;
  SetBounds(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
}

std::string TZmComponent::GetInfoText(int32_t mode)
{
  std::string out;
  for (int32_t i = 1; i <= 7; ++i) {
    std::string line = GetInfoLine(i, mode);
    if (line.empty()) break;
    if (!out.empty()) out += "\n";
    out += line;
  }
  return out;
}

bool TZmComponent::InsideOf(const TZmRectValue& r) const
{
  // Containment includes touching edges.
  return Rect.Left >= r.Left && Rect.Top >= r.Top && Rect.Right <= r.Right && Rect.Bottom <= r.Bottom;
}

const TZmIdentitySource* TZmComponent::BeginPaint(TZmComponentRefs* collector, bool registerIt)
{
  // Only a direct member of a scene's group registers, so an object nested in a group never gets
  // an identity colour of its own.
  if (!collector) return nullptr;
  if (registerIt && Owner && Owner->Scene) collector->Collect(this);
  return collector;
}

int32_t TZmComponent::GetHandles(TZmHandlePoint p[kMaxHandles], uint16_t kinds[kMaxHandles], int32_t m)
{
  // Uses GetBounds, not Rect, so a group's handles surround its members' union.
  TZmRectValue r = GetBounds();
  int32_t h = MidOf(r.Top, r.Bottom), w = MidOf(r.Left, r.Right);
  const int32_t left = SatAdd(r.Left, -int64_t(m)), top = SatAdd(r.Top, -int64_t(m));
  const int32_t right = SatAdd(r.Right, m), bottom = SatAdd(r.Bottom, m);
  // Corners first (0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right), then edge midpoints (4
  // left, 5 bottom, 6 right, 7 top), each pushed out by the margin; MoveHandle uses the same
  // numbering.
  const TZmHandlePoint pts[8] = {{left, top},  {left, bottom}, {right, bottom}, {right, top},
                                 {left, h},    {w, bottom},    {right, h},      {w, top}};
  for (int i = 0; i < 8; ++i) {
    p[i] = pts[i];
    kinds[i] = static_cast<uint16_t>(i);
  }
  return 8;
}

void TZmComponent::MoveHandle(TZmDC* dc, int32_t handle, int32_t dx, int32_t dy)
{
  // Saturating adds keep a large drag from wrapping a coordinate.
  auto add = [](int32_t& v, int64_t d) { v = SatAdd(v, d); };
  TZmRectValue r = Rect;
  switch (handle) {
    case 0: add(r.Left, dx); add(r.Top, dy); break;
    case 1: add(r.Left, dx); add(r.Bottom, dy); break;
    case 2: add(r.Right, dx); add(r.Bottom, dy); break;
    case 3: add(r.Right, dx); add(r.Top, dy); break;
    case 4: add(r.Left, dx); break;
    case 5: add(r.Bottom, dy); break;
    case 6: add(r.Right, dx); break;
    case 7: add(r.Top, dy); break;
    // A move keeps the object's size: pushed back inside instead of squashed.
    case 15: r = Area().Moved(r, dx, dy); break;
    // Any other handle number changes nothing and draws nothing.
    default: return;
  }
  // Without a context the move is applied for good.
  if (!dc) {
    SetBounds(r.Left, r.Top, r.Right, r.Bottom);
    return;
  }
  // A preview never changes the object: the exact stored rectangle comes back.
  TZmRectValue saved = Rect;
  SetBounds(r.Left, r.Top, r.Right, r.Bottom);
  // Drawn at the previewed rectangle; when dragging, a half-strength fill marks the area it
  // covers.
  Paint(*dc, nullptr, 0, false);
  if (Dragging) {
    dc->SetBlend(0x008000, 50);
    dc->BlendFill(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
  }
  Rect = saved;
  // SetBounds marked the owner dirty while the preview rectangle was in place; marking it again
  // after the restore makes its union be recomputed from the stored one.
  if (Owner) Owner->MarkDirty();
}

void TZmComponent::PaintInfo(TZmDC& target, const TZmFontSpec& font, int32_t number, int32_t mode)
{
  std::vector<std::pair<std::string, uint16_t>> lines;
  const uint16_t green = RGBToRGB565(0x008000), red = RGBToRGB565(0x0000FF);
  bool label = mode & 1, withNumber = mode & 8;
  if (label || withNumber) {
    std::string text;
    std::string line0 = label ? GetInfoLine(0, mode) : std::string();
    if (label && withNumber) text = number >= 0 ? line0 + ": " + std::to_string(number) : line0;
    else if (label) text = line0;
    else if (number >= 0) text = std::to_string(number);
    if (!text.empty()) lines.emplace_back(text, green);
  }
  if (mode & 0x12) {
    for (int32_t i = 1; i <= 7; ++i) {
      std::string line = GetInfoLine(i, mode);
      if (line.empty()) break;
      lines.emplace_back(line, red);
    }
  }
  // With nothing to show, not even the background is drawn.
  if (lines.empty()) return;
  TZmTextStyle style;
  style.Font = font;
  style.Align = 0;
  style.Option = 1;
  int32_t width = 0, height = 0;
  std::vector<int32_t> heights;
  for (auto& [text, color] : lines) {
    TZmTextSize sz = target.MeasureText(style, text);
    width = std::max(width, sz.Width);
    heights.push_back(sz.Height);
    height += sz.Height;
  }
  TZmRectValue r = GetBounds();
  // The box starts at the object's top-left but is pulled back to fit the target, never past 0: on
  // a 200-pixel target a 50-wide box for an object at x 180 starts at 150.
  int32_t x = std::max(0, std::min(r.Left, target.Width() - width));
  int32_t y = std::max(0, std::min(r.Top, target.Height() - height));
  // Tooltip-like background, identical on every machine.
  const uint16_t background = RGBToRGB565(0xE1FFFF);
  // The background covers the widest line's width and the summed line heights.
  for (int32_t yy = y; yy < y + height; ++yy) target.HLine(x, x + width - 1, yy, background);
  // Pen, brush and colours are restored afterwards, so later drawing on the target is unaffected.
  TZmDCPen savedPen = target.Pen;
  TZmDCBrush savedBrush = target.Brush;
  TZmPanelColors savedColors = target.Colors;
  target.Colors = TZmPanelColors{};  // the label colours are RGB565 already
  for (size_t i = 0; i < lines.size(); ++i) {
    style.Color = lines[i].second;
    target.DrawText(0, x, y, x + width - 1, y + heights[i] - 1, style, nullptr, false, lines[i].first);
    y += heights[i];
  }
  target.Colors = savedColors;
  target.Pen = savedPen;
  target.Brush = savedBrush;
}

void TZmComponent::Scale(double fx, double fy)
{
  // Each edge is scaled about the origin, so the rectangle moves as well as resizes.
  int32_t l = SatCoord(Rect.Left * fx, Rect.Left), r = SatCoord(Rect.Right * fx, Rect.Right);
  int32_t t = SatCoord(Rect.Top * fy, Rect.Top), b = SatCoord(Rect.Bottom * fy, Rect.Bottom);
  int32_t w, h;
  SceneSize(OwnerScene(), w, h);
  // The shift back is counted in 64 bits: the scaled rectangle may span the whole range.
  if (w > 0 && r > w - 1) {
    // Example: scene width 100 and a scaled span of 80 to 120 give an excess of 21, so right
    // becomes 99 and left 59, keeping the width of 40; left never goes below 0.
    int64_t excess = int64_t(r) - (w - 1);
    r = w - 1;
    l = static_cast<int32_t>(std::max<int64_t>(0, l - excess));
  }
  if (h > 0 && b > h - 1) {
    int64_t excess = int64_t(b) - (h - 1);
    b = h - 1;
    t = static_cast<int32_t>(std::max<int64_t>(0, t - excess));
  }
  // SetBounds then clamps whatever is still outside, such as negative edges.
  SetBounds(l, t, r, b);
}

// ---- groups

void TZmComponentGroup::Initialize()
{
  TZmComponent::Initialize();
  Dirty = true;
}

// Deletes every member: the group owns them.
TZmComponentGroup::~TZmComponentGroup() { Clear(); }

void TZmComponentGroup::Append(TZmComponent* c)
{
  if (!c) return;
  // A component has one owner: joining here first leaves the previous group.
  if (c->Owner && c->Owner != this) c->Owner->Remove(c);
  // Appending a current member keeps its place instead of adding a duplicate.
  if (std::find(Members.begin(), Members.end(), c) == Members.end()) Members.push_back(c);
  c->Owner = this;
  Dirty = true;
}

void TZmComponentGroup::Remove(TZmComponent* c)
{
  RemoveFrom(Members, c);
  // The owner is cleared only if it is this group, so removing a component that has already moved
  // elsewhere leaves its new owner alone.
  if (c && c->Owner == this) c->Owner = nullptr;
  Dirty = true;
}

// Each delete runs the member's destructor, which calls Remove and shrinks Members; without that
// the loop would never end. Members are destroyed from the top of the paint order down.
void TZmComponentGroup::Clear()
{
  while (!Members.empty()) delete Members.back();
  Dirty = true;
}

int TZmComponentGroup::IndexOf(const TZmComponent* c) const
{
  auto it = std::find(Members.begin(), Members.end(), c);
  return it == Members.end() ? -1 : static_cast<int>(it - Members.begin());
}

// Counts unknown members through every level of nested groups.
size_t TZmComponentGroup::UnknownCount() const
{
  size_t n = 0;
  for (auto* m : Members) {
    if (dynamic_cast<TZmUnknownComponent*>(m)) ++n;
    if (auto* g = dynamic_cast<TZmComponentGroup*>(m)) n += g->UnknownCount();
  }
  return n;
}

TZmRectValue TZmComponentGroup::GetBounds()
{
  // The union is cached until Append, Remove, Clear, SetBounds, MoveHandle, Scale, Serialize or a
  // member's SetBounds marks the group dirty.
  if (Dirty) {
    // The members' union, from the first member: members may lie beyond
    // 65536 or before -1, where the empty group's bounds would cut it.
    Union = {65536, 65536, -1, -1};
    for (size_t i = 0; i < Members.size(); ++i) {
      TZmRectValue r = Members[i]->GetBounds();
      if (i == 0) Union = r;
      Union.Left = std::min(Union.Left, r.Left);
      Union.Top = std::min(Union.Top, r.Top);
      Union.Right = std::max(Union.Right, r.Right);
      Union.Bottom = std::max(Union.Bottom, r.Bottom);
    }
    Dirty = false;
  }
  // Rect mirrors the union, so base code that reads Rect, such as InsideOf, WriteROM and
  // Serialize, sees the group's extent once GetBounds has run.
  Rect = Union;
  return Union;
}

void TZmComponentGroup::SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
  // A group's rectangle is its members'; moving it moves them.
  TZmRectValue now = GetBounds();
  // An empty group has nothing to move; its bounds stay inverted.
  if (Members.empty()) return;
  const int64_t dx = SpanOf(now.Left, left), dy = SpanOf(now.Top, top);
  // With position and size unchanged nothing moves. Only left and top decide the shift; a change
  // of size alone still runs one pass with zero moves.
  if (dx == 0 && dy == 0 && SpanOf(left, right) == SpanOf(now.Left, now.Right) &&
      SpanOf(top, bottom) == SpanOf(now.Top, now.Bottom))
    return;
  // A move may span the whole range, more than one step of a handle can
  // take; even a move by nothing puts the members where they may lie.
  int64_t x = dx, y = dy;
  // Each pass moves by at most what one coordinate can hold and subtracts that, so a larger shift
  // finishes in a second pass. Handle 15 keeps each member's size and pushes it back inside its
  // area.
  do {
    for (TZmComponent* m : Members) m->MoveHandle(nullptr, 15, SatCoord(x), SatCoord(y));
    x -= SatCoord(x);
    y -= SatCoord(y);
  } while (x != 0 || y != 0);
  Dirty = true;
}

void TZmComponentGroup::NotifyChange(TZmPersistent* object, int32_t value, uint32_t kind)
{
  // Counts down by index, so a member that removes itself during its call leaves the indices still
  // to be visited unchanged.
  for (size_t i = Members.size(); i-- > 0;) Members[i]->NotifyChange(object, value, kind);
}

void TZmComponentGroup::ChangeColorFormat(int32_t from, int32_t to)
{
  for (TZmComponent* m : Members) m->ChangeColorFormat(from, to);
}

void TZmComponentGroup::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t mode, bool registerIt)
{
  // A nested group registers itself; its members draw in its identity colour.
  if (collector && registerIt && Owner && Owner->Scene) {
    collector->Collect(this);
    for (TZmComponent* m : Members) m->Paint(dc, collector, mode, false);
    return;
  }
  // Members of a scene's own group register themselves; members of a group outside any scene never
  // do.
  for (TZmComponent* m : Members) m->Paint(dc, collector, mode, registerIt && Scene != nullptr);
}

void TZmComponentGroup::MoveHandle(TZmDC* dc, int32_t handle, int32_t dx, int32_t dy)
{
  // Every member gets the same handle number, so a corner handle moves each member's own corner,
  // not the group's.
  for (TZmComponent* m : Members) m->MoveHandle(dc, handle, dx, dy);
  Dirty = true;
}

void TZmComponentGroup::PaintInfo(TZmDC& target, const TZmFontSpec& font, int32_t number, int32_t mode)
{
  // Each member shows its own info box; the group adds none.
  for (TZmComponent* m : Members) m->PaintInfo(target, font, number, mode);
}

void TZmComponentGroup::Scale(double fx, double fy)
{
  // Scaling is done per member, each about the origin and clamped to its own area.
  for (TZmComponent* m : Members) m->Scale(fx, fy);
  Dirty = true;
}

void TZmComponentGroup::Serialize(TZmSerialization& s)
{
  // Refreshes Rect first, so the stored rectangle is the members' current union.
  if (s.Writing()) GetBounds();
  TZmComponent::Serialize(s);
  TZmStream list;
  if (s.Writing()) {
    ::WriteObjectList(list, ClassName(), Members);
    s.SerializeStream("Components", list);
    return;
  }
  // The list is taken out of its blob in place: a copy at every level of
  // nested groups would make reading them cost the square of their size.
  TZmStream& blob = s.BlobForRead("Components");
  std::vector<uint8_t>& bytes = blob.Buffer();
  // The blob starts with a one-byte tag and a four-byte length; a wrong tag or a blob shorter than
  // five bytes gives length 0, and then no members are read.
  uint32_t len = bytes.size() >= 5 && bytes[0] == tagStream ? GetU32(bytes.data() + 1) : 0;
  if (len > bytes.size() - 5) ThrowReadError(TZmReadFault::PropertyCut, blob, 1);
  if (len) {
    bytes.erase(bytes.begin(), bytes.begin() + 5);
    bytes.resize(len);
    list = std::move(blob);
    // Origin moves by the five removed bytes, so errors still name offsets in the original blob.
    if (list.Origin != TZmStream::kNoOrigin) list.Origin += 5;
    list.Seek(0);
    ReadComponentList(list, *this);
  }
  Dirty = true;
}

void TZmComponentGroup::WriteROM(TZmCompiler& compiler)
{
  TZmStream& out = compiler.Output();
  uint32_t n = 0;
  for (TZmComponent* m : Members)
    if (m->WritesRecord()) ++n;
  out.WriteU32(n);
  // The slots start right after the count; each is filled through PatchSlot just before its
  // member's record is written, using the record's running index.
  size_t slots = out.Size();
  out.WriteZeros(4 * n);
  size_t i = 0;
  for (TZmComponent* m : Members) {
    if (!m->WritesRecord()) continue;
    compiler.PatchSlot(slots, i++);
    m->WriteROM(compiler);
  }
}

namespace {

// Load warnings (language texts).
enum : int { kUnknownClassText = 9829, kTooDeepText = 9830 };

// Member lists of groups are read by recursion, each level holding its part
// of the record while the levels below it are read: the depth is bounded so
// that a crafted file cannot make reading cost the square of its size.
thread_local int gGroupDepth = 0;

// Raises the depth for as long as one list is being read and lowers it on every exit, exceptions
// included.
struct TGroupDepth {
  TGroupDepth() { ++gGroupDepth; }
  ~TGroupDepth() { --gGroupDepth; }
  TGroupDepth(const TGroupDepth&) = delete;
  TGroupDepth& operator=(const TGroupDepth&) = delete;
};

}  // namespace

void ReadComponentList(TZmStream& list, TZmComponentGroup& group)
{
  int32_t count;
  // A list of another class leaves the group untouched.
  if (!ReadObjectListHeader(list, group.ClassName(), count)) return;
  TGroupDepth level;  // members of this list are groups at this depth
  // The old members are deleted only after the header has been read.
  group.Clear();
  for (int32_t i = 0; i < count; ++i) {
    // The class name is peeked and the stream put back, so SerializeObjectTo reads the whole
    // record, name included.
    size_t at = list.Position();
    std::string cls = ReadText(list);
    list.Seek(at);
    TZmClassFactory make = ScreenObjectClass(cls);
    std::unique_ptr<TZmPersistent> obj(make ? make() : nullptr);
    if (!obj || !dynamic_cast<TZmComponent*>(obj.get())) {
      // Unknown here (or not a screen object): kept as stored, never dropped.
      auto* keep = new TZmUnknownComponent(cls);
      keep->Initialize();
      obj.reset(keep);
      AddLoadWarning(SafeFormat(MessageText(kUnknownClassText), {ShownName(cls)}));
    } else if (gGroupDepth > kMaxGroupDepth && dynamic_cast<TZmComponentGroup*>(obj.get())) {
      // Deeper than any drawing nests: kept as stored, like an unknown object.
      auto* keep = new TZmUnknownComponent(cls);
      keep->Initialize();
      obj.reset(keep);
      AddLoadWarning(SafeFormat(MessageText(kTooDeepText), {kMaxGroupDepth}));
    }
    // A substitute reads the same record, so the stream stays aligned on the next member.
    SerializeObjectTo(obj.get(), TZmSerialization::Read, list);
    // Ownership passes to the group.
    group.Append(static_cast<TZmComponent*>(obj.release()));
  }
}

// ---- unknown objects

void TZmUnknownComponent::Serialize(TZmSerialization& s)
{
  // Keeps every stored property's bytes under its name, then reads the common fields;
  // ClassTypeCode returns the stored TypeCode, so the base's correction leaves it as stored.
  if (s.Reading()) {
    Kept.clear();
    for (auto& [name, blob] : s.Properties()) Kept.emplace_back(name, blob.Buffer());
    TZmComponent::Serialize(s);
    return;
  }
  // Writing emits only the kept blobs, each with its stored bytes, so the base fields are not
  // written a second time.
  for (auto& [name, bytes] : Kept) s.BlobForWrite(name).Buffer() = bytes;
}

// ---- reference sets

void TZmComponentRefs::Add(TZmComponent* c)
{
  if (!c) return;
  // Removing first keeps each object in the set once: adding one already present moves it to the
  // end and keeps the group and other counts right.
  Remove(c);
  Items.push_back(c);
  if (c->TypeCode == kTypeGroup) ++GroupCount;
  else ++OtherCount;
}

void TZmComponentRefs::Collect(TZmComponent* c)
{
  if (!c) return;
  Items.push_back(c);
  if (c->TypeCode == kTypeGroup) ++GroupCount;
  else ++OtherCount;
}

void TZmComponentRefs::Remove(TZmComponent* c)
{
  auto it = std::find(Items.begin(), Items.end(), c);
  if (it == Items.end()) return;
  if (c->TypeCode == kTypeGroup) --GroupCount;
  else --OtherCount;
  Items.erase(it);
}

void TZmComponentRefs::Clear()
{
  Items.clear();
  GroupCount = OtherCount = 0;
}

int TZmComponentRefs::IndexOf(const TZmComponent* c) const
{
  auto it = std::find(Items.begin(), Items.end(), c);
  return it == Items.end() ? -1 : static_cast<int>(it - Items.begin());
}

void TZmComponentRefs::AddAll(const TZmComponentRefs& other)
{
  // Iterates over a copy, so AddAll or RemoveAll with this set itself does not walk a vector it is
  // changing.
  for (TZmComponent* c : std::vector<TZmComponent*>(other.Items)) Add(c);
}

void TZmComponentRefs::RemoveAll(const TZmComponentRefs& other)
{
  for (TZmComponent* c : std::vector<TZmComponent*>(other.Items)) Remove(c);
}

TZmRectValue TZmComponentRefs::Bounds()
{
  TZmRectValue u{65536, 65536, -1, -1};
  // A locked scene contributes nothing; the result is then the inverted rectangle, as for an empty
  // set.
  if (Scene && Scene->FLock) return u;
  bool first = true;  // the union starts from the first object, wherever it lies
  for (TZmComponent* c : Items) {
    // Skips locked objects and objects of another scene, the same test BoundsCount uses, so a
    // count of 0 goes with the inverted rectangle.
    if (c->FLock || c->OwnerScene() != Scene) continue;
    TZmRectValue r = c->GetBounds();
    if (first) u = r;
    first = false;
    u.Left = std::min(u.Left, r.Left);
    u.Top = std::min(u.Top, r.Top);
    u.Right = std::max(u.Right, r.Right);
    u.Bottom = std::max(u.Bottom, r.Bottom);
  }
  return u;
}

size_t TZmComponentRefs::BoundsCount()
{
  if (Scene && Scene->FLock) return 0;
  size_t n = 0;
  for (TZmComponent* c : Items)
    if (!c->FLock && c->OwnerScene() == Scene) ++n;
  return n;
}

void TZmComponentRefs::ChangeColorFormat(int32_t from, int32_t to)
{
  for (TZmComponent* c : Items) c->ChangeColorFormat(from, to);
}

void TZmComponentRefs::MoveHandle(TZmDC* dc, int32_t handle, int32_t dx, int32_t dy)
{
  for (TZmComponent* c : Items) c->MoveHandle(dc, handle, dx, dy);
}

TZmComponent* TZmComponentRefs::FromIdentity(uint16_t color) const
{
  // Only colours with the top four bits set name an object; the low 12 bits are the index, so
  // 0xF003 gives Items[3], and an index past the end gives none.
  if ((color & 0xF000) != 0xF000) return nullptr;
  size_t index = color & 0x0FFF;
  return index < Items.size() ? Items[index] : nullptr;
}

void TZmComponentRefs::WriteObjectList(TZmStream& out) const
{
  // Class name, count, then each member's full record: the layout ReadObjectList expects.
  WriteText(out, "TZmComponentRefs");
  out.WriteI32(static_cast<int32_t>(Items.size()));
  for (TZmComponent* c : Items) SerializeObjectTo(c, TZmSerialization::Write, out);
}

bool TZmComponentRefs::ReadObjectList(TZmStream& in)
{
  // Without a scene there is nowhere to put the objects.
  if (!Scene) return false;
  size_t start = in.Position();
  // Fewer than 8 bytes cannot hold a list; the position is restored so the caller can read the
  // stream some other way.
  if (in.Remaining() < 8 || ReadText(in) != "TZmComponentRefs") {
    in.Seek(start);
    return false;
  }
  int32_t count;
  if (!in.ReadI32(count)) ThrowReadError(TZmReadFault::HeaderCut, in, start);
  TGroupDepth level;  // a group in the list is at depth 1, as in a scene
  // Only the set is emptied; objects already in the scene stay there.
  Clear();
  for (int32_t i = 0; i < count; ++i) {
    size_t at = in.Position();
    std::string cls = ReadText(in);
    in.Seek(at);
    TZmClassFactory make = ScreenObjectClass(cls);
    // An unknown class stops the reading; the set then holds fewer objects than announced, which
    // the clipboard reader reports.
    if (!make) break;
    std::unique_ptr<TZmPersistent> obj(make());
    SerializeObjectTo(obj.get(), TZmSerialization::Read, in);
    // Components go into the scene's group, which takes ownership, and are also added to this set;
    // a read object that is not a component is deleted with obj.
    if (auto* c = dynamic_cast<TZmComponent*>(obj.get())) {
      Scene->ComponentGroup->Append(c);
      obj.release();
      Add(c);
    }
  }
  return true;
}
