/*
 * Drawing shapes that are scene components. Each class paints its Rect through the DC after
 * SelectStyles has set the shared pen and brush, and the editor drags shapes through GetHandles
 * and MoveHandle. In this code, handle 15 moves the whole shape, 10 and 11 move the two line ends,
 * and 8 and 9 move the arc angles. With a DC, MoveHandle paints a preview and puts the shape back;
 * the line and the arc keep a change only when no DC is given. Polylines keep their source points
 * and the box around them, and draw points rescaled from those into Rect.
 */
#include "model/Shapes.h"

#include <algorithm>
#include <cmath>

#include "graphics/DC.h"
#include "graphics/Pen.h"
#include "model/Scenes.h"

// ---- common

void TZmGraphic::Initialize()
{
  // The base component is set up before the pen and brush exist.
  TZmComponent::Initialize();
  Pen = NewObject<TZmPen>();
  Brush = NewObject<TZmBrush>();
}

TZmGraphic::~TZmGraphic()
{
  delete Pen;
  delete Brush;
}

void TZmGraphic::Serialize(TZmSerialization& s)
{
  TZmComponent::Serialize(s);
  s.SerializeObject("Pen", Pen);
  s.SerializeObject("Brush", Brush);
}

void TZmGraphic::ChangeColorFormat(int32_t from, int32_t to)
{
  Pen->ChangeColorFormat(from, to);
  Brush->ChangeColorFormat(from, to);
}

// A missing brush counts as unfilled, and style index 0 means no fill.
bool TZmGraphic::Filled() const { return Brush && Brush->StyleIndex != 0; }

void TZmGraphic::SelectStyles(TZmDC& dc, TZmComponentRefs* collector, bool registerIt)
{
  // Pen and brush get the same identity source and the same colour option.
  const TZmIdentitySource* ids = BeginPaint(collector, registerIt);
  int32_t option = ColorOption();
  Pen->Select(dc, ids, option);
  Brush->Select(dc, ids, option);
}

// ---- point marker: always 8 x 8

void TZmPoint::SetBounds(int32_t left, int32_t top, int32_t, int32_t)
{
  // Inside the scene, or inside the coordinate range when it has no size:
  // the marker keeps its 8 x 8 pixels either way.
  const TZmCoordArea area = Area();
  left = area.PlaceX(left, 8);
  top = area.PlaceY(top, 8);
  // Right and bottom are 7 past the corner, with the sum saturated at the coordinate limit; the
  // given right and bottom are ignored.
  Rect = {left, top, SatAdd(left, 7), SatAdd(top, 7)};
  // The owning group is told of the change only when the marker belongs to one.
  if (Owner) Owner->MarkDirty();
}

void TZmPoint::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t, bool registerIt)
{
  SelectStyles(dc, collector, registerIt);
  // Type chooses the marker's style, drawn in the pen colour just selected.
  dc.DrawPointMarker(Rect.Left, Rect.Top, static_cast<int32_t>(Type), static_cast<uint16_t>(dc.Pen.Color));
}

int32_t TZmPoint::GetHandles(TZmHandlePoint p[kMaxHandles], uint16_t kinds[kMaxHandles], int32_t m)
{
  const TZmRectValue& r = Rect;
  // The handles sit outside the marker: 3 plus the margin above and to the left, 2 plus the margin
  // below and to the right. For Rect 10,10,17,17 and margin 2 they fall at 5 and 21 on each axis.
  const int32_t left = SatAdd(r.Left, -int64_t(m) - 3), top = SatAdd(r.Top, -int64_t(m) - 3);
  const int32_t right = SatAdd(r.Right, int64_t(m) + 2), bottom = SatAdd(r.Bottom, int64_t(m) + 2);
  const TZmHandlePoint pts[4] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
  for (int i = 0; i < 4; ++i) {
    p[i] = pts[i];
    kinds[i] = 14;
  }
  return 4;
}

void TZmPoint::MoveHandle(TZmDC* dc, int32_t handle, int32_t dx, int32_t dy)
{
  // Only a whole-body move is passed on, so the corner handles cannot resize the fixed-size
  // marker.
  if (handle != 15) return;
  TZmComponent::MoveHandle(dc, handle, dx, dy);
}

// ---- line: a normalised rectangle and a direction

void TZmLine::SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
  // Type 1 means exactly one axis runs backwards, so the line goes from the top-right to the
  // bottom-left of its normalised box. 50,10 to 10,40 gives Type 1. 50,40 to 10,10 gives Type 0,
  // the same segment as 10,10 to 50,40.
  Type = ((right < left) != (bottom < top)) ? 1 : 0;
  TZmComponent::SetBounds(left, top, right, bottom);
}

void TZmLine::Ends(TZmHandlePoint& start, TZmHandlePoint& end) const
{
  // Type 1 takes the rising diagonal of Rect; any other value takes the falling one.
  if (Type == 1) {
    start = {Rect.Right, Rect.Top};
    end = {Rect.Left, Rect.Bottom};
  } else {
    start = {Rect.Left, Rect.Top};
    end = {Rect.Right, Rect.Bottom};
  }
}

void TZmLine::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t, bool registerIt)
{
  SelectStyles(dc, collector, registerIt);
  TZmHandlePoint a, b;
  Ends(a, b);
  dc.Line(a.X, a.Y, b.X, b.Y);
}

int32_t TZmLine::GetHandles(TZmHandlePoint p[kMaxHandles], uint16_t kinds[kMaxHandles], int32_t)
{
  // The start gets kind 10 and the end kind 11, the handle numbers MoveHandle responds to.
  Ends(p[0], p[1]);
  kinds[0] = 10;
  kinds[1] = 11;
  return 2;
}

void TZmLine::MoveHandle(TZmDC* dc, int32_t handle, int32_t dx, int32_t dy)
{
  TZmHandlePoint a, b;
  Ends(a, b);
  if (handle == 10) {
    a.X = SatAdd(a.X, dx);
    a.Y = SatAdd(a.Y, dy);
  }
  if (handle == 11) {
    b.X = SatAdd(b.X, dx);
    b.Y = SatAdd(b.Y, dy);
  }
  if (handle == 15) {
    // Both ends move as one: the line keeps its length, as other objects keep their size.
    const TZmRectValue r = Area().Moved({a.X, a.Y, b.X, b.Y}, dx, dy);
    a = {r.Left, r.Top};
    b = {r.Right, r.Bottom};
  }
  // Any other handle leaves the line untouched.
  if (handle != 10 && handle != 11 && handle != 15) return;
  // Without a DC the new ends are committed.
  if (!dc) {
    SetBounds(a.X, a.Y, b.X, b.Y);
    return;
  }
  // With a DC the line is painted at its new place as a preview, with a green overlay while
  // Dragging; then Rect and Type are put back.
  TZmRectValue saved = Rect;
  uint32_t savedType = Type;
  SetBounds(a.X, a.Y, b.X, b.Y);
  Paint(*dc, nullptr, 0, false);
  if (Dragging) {
    dc->SetBlend(0x008000, 50);
    dc->BlendFill(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
  }
  Rect = saved;
  Type = savedType;
}

// ---- rectangle-like shapes

void TZmEllipse::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t, bool registerIt)
{
  SelectStyles(dc, collector, registerIt);
  dc.Ellipse(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
}

int32_t TZmEllipse::GetImageIndex() { return IsCircle() ? (Filled() ? 9 : 8) : (Filled() ? 11 : 10); }

int32_t TZmEllipse::GetTypeTextID() { return IsCircle() ? (Filled() ? 7403 : 7402) : (Filled() ? 7404 : 7002); }

void TZmRect::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t, bool registerIt)
{
  SelectStyles(dc, collector, registerIt);
  dc.Rectangle(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
}

void TZmRoundRect::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t, bool registerIt)
{
  SelectStyles(dc, collector, registerIt);
  // The corner radii are a quarter of the span on each axis, as SpanOf measures it.
  dc.RoundRect(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, SatCoord(SpanOf(Rect.Left, Rect.Right) / 4),
               SatCoord(SpanOf(Rect.Top, Rect.Bottom) / 4));
}

// ---- arcs, pies and chords

void TZmArc::Construct()
{
  // A new arc is a whole ellipse, from 0 to 360, and keeps its box square.
  StartAngle = 0;
  EndAngle = 360;
  SetKeepSquare(true);
}

void TZmArc::Serialize(TZmSerialization& s)
{
  TZmGraphic::Serialize(s);
  s.SerializeUInt32("StartAngle", StartAngle);
  s.SerializeUInt32("EndAngle", EndAngle);
}

void TZmArc::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t, bool registerIt)
{
  SelectStyles(dc, collector, registerIt);
  dc.Arc(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, static_cast<int32_t>(StartAngle), static_cast<int32_t>(EndAngle));
}

void TZmPie::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t, bool registerIt)
{
  SelectStyles(dc, collector, registerIt);
  dc.Pie(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, static_cast<int32_t>(StartAngle), static_cast<int32_t>(EndAngle));
}

void TZmChord::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t, bool registerIt)
{
  SelectStyles(dc, collector, registerIt);
  dc.Chord(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, static_cast<int32_t>(StartAngle), static_cast<int32_t>(EndAngle));
}

TZmHandlePoint TZmArc::AnglePoint(uint32_t angle) const
{
  // The point at the given angle on the ellipse inscribed in Rect, found from its centre and half
  // spans.
  int32_t cx = MidOf(Rect.Left, Rect.Right), cy = MidOf(Rect.Top, Rect.Bottom);
  TZmDCPoint p = TZmDC::EllipsePoint(cx, cy, HalfSpan(Rect.Left, Rect.Right), HalfSpan(Rect.Top, Rect.Bottom),
                                     static_cast<int32_t>(angle));
  return {p.X, p.Y};
}

int32_t TZmArc::GetHandles(TZmHandlePoint p[kMaxHandles], uint16_t kinds[kMaxHandles], int32_t margin)
{
  // The base handles are kept, and the two angle handles take slots 8 and 9 with kinds equal to
  // their handle numbers.
  TZmComponent::GetHandles(p, kinds, margin);
  p[8] = AnglePoint(StartAngle);
  p[9] = AnglePoint(EndAngle);
  kinds[8] = 8;
  kinds[9] = 9;
  return 10;
}

void TZmArc::MoveHandle(TZmDC* dc, int32_t handle, int32_t dx, int32_t dy)
{
  if (handle != 8 && handle != 9) {
    TZmComponent::MoveHandle(dc, handle, dx, dy);
    return;
  }
  // The handle's current point, moved by dx and dy, gives the new angle about the centre. y is
  // taken as cy minus the point, so upward offsets count as positive.
  TZmHandlePoint p = AnglePoint(handle == 8 ? StartAngle : EndAngle);
  int32_t cx = MidOf(Rect.Left, Rect.Right), cy = MidOf(Rect.Top, Rect.Bottom);
  uint32_t angle = static_cast<uint32_t>(
      TZmDC::AngleOf(SatAdd(SatAdd(p.X, dx), -int64_t(cx)), SatAdd(cy, -int64_t(SatAdd(p.Y, dy)))));
  uint32_t savedStart = StartAngle, savedEnd = EndAngle;
  (handle == 8 ? StartAngle : EndAngle) = angle;
  if (!dc) return;
  Paint(*dc, nullptr, 0, false);
  StartAngle = savedStart;
  EndAngle = savedEnd;
}

// ---- polylines

namespace {

std::vector<TZmDCPoint> PointsOf(const TZmStream& s)
{
  // Each point is 8 bytes, X then Y; trailing bytes short of a whole point are ignored.
  std::vector<TZmDCPoint> pts(s.Size() / 8);
  for (size_t i = 0; i < pts.size(); ++i) {
    pts[i].X = static_cast<int32_t>(GetU32(s.Data() + 8 * i));
    pts[i].Y = static_cast<int32_t>(GetU32(s.Data() + 8 * i + 4));
  }
  return pts;
}

void Put(TZmStream& s, const std::vector<TZmDCPoint>& pts)
{
  s.Clear();
  for (const auto& p : pts) {
    s.WriteI32(p.X);
    s.WriteI32(p.Y);
  }
  // Rewound so that later reads start at the first point.
  s.Seek(0);
}

}  // namespace

std::vector<TZmDCPoint> TZmPolyline::SourcePoints() const { return PointsOf(Points); }
std::vector<TZmDCPoint> TZmPolyline::DrawnPoints() const { return PointsOf(DrawPoints); }

void TZmPolyline::SetPoints(const std::vector<TZmDCPoint>& pts)
{
  Points.Clear();
  DrawPoints.Clear();
  OrgRect = {};
  // Empty input leaves both streams empty and OrgRect zeroed, while Rect keeps its old value.
  if (pts.empty()) return;
  Put(Points, pts);
  Put(DrawPoints, pts);
  OrgRect = {pts[0].X, pts[0].Y, pts[0].X, pts[0].Y};
  for (const auto& p : pts) {
    OrgRect.Left = std::min(OrgRect.Left, p.X);
    OrgRect.Top = std::min(OrgRect.Top, p.Y);
    OrgRect.Right = std::max(OrgRect.Right, p.X);
    OrgRect.Bottom = std::max(OrgRect.Bottom, p.Y);
  }
  // Rect starts equal to the source box, so the drawn points start equal to the source points.
  Rect = OrgRect;
}

void TZmPolyline::Refit()
{
  std::vector<TZmDCPoint> src = PointsOf(Points);
  // A stored source box of no width would divide by zero: take it as one pixel.
  int64_t ow = int64_t(OrgRect.Right) - OrgRect.Left + 1, oh = int64_t(OrgRect.Bottom) - OrgRect.Top + 1;
  // The scale factors compare inclusive pixel counts. OrgRect 0,0,9,9 fitted to Rect 100,50,119,69
  // gives u = v = 20 / 10 = 2, and point 5,3 is drawn at 110,56.
  float u = static_cast<float>(int64_t(Rect.Right) - Rect.Left + 1) / static_cast<float>(ow > 0 ? ow : 1);
  float v = static_cast<float>(int64_t(Rect.Bottom) - Rect.Top + 1) / static_cast<float>(oh > 0 ? oh : 1);
  // Stored points need not lie in the stored box: a point far outside it
  // lands beyond the coordinate range, where it is kept at the range's end.
  auto fit = [](float f) {
    // Truncation goes toward zero before the value is kept within the int32 range.
    double t = std::trunc(static_cast<double>(f));
    return static_cast<int32_t>(std::clamp(t, double(INT32_MIN), double(INT32_MAX)));
  };
  std::vector<TZmDCPoint> out(src.size());
  for (size_t i = 0; i < src.size(); ++i) {
    out[i].X = fit(u * static_cast<float>(int64_t(src[i].X) - OrgRect.Left) + static_cast<float>(Rect.Left));
    out[i].Y = fit(v * static_cast<float>(int64_t(src[i].Y) - OrgRect.Top) + static_cast<float>(Rect.Top));
  }
  Put(DrawPoints, out);
}

void TZmPolyline::SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
  TZmComponent::SetBounds(left, top, right, bottom);
  // Every bounds change rescales the drawn points from the stored source points, never from the
  // previous drawn ones.
  Refit();
}

void TZmPolyline::Serialize(TZmSerialization& s)
{
  TZmGraphic::Serialize(s);
  s.SerializeRect("OrgRect", OrgRect);
  s.SerializeMemory("Points", Points);
  s.SerializeMemory("DrawPoints", DrawPoints);
  if (s.Reading()) {
    // Point blocks from a file must agree with each other: whole points, the
    // same number in both; otherwise the drawn points are made again.
    Points.SetSize(Points.Size() / 8 * 8);
    if (DrawPoints.Size() != Points.Size()) Refit();
  }
}

void TZmPolyline::Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t, bool registerIt)
{
  SelectStyles(dc, collector, registerIt);
  std::vector<TZmDCPoint> pts = PointsOf(DrawPoints);
  // A brush with a fill style closes the points into a polygon; without one they form an open
  // polyline.
  if (Filled()) dc.Polygon(pts);
  else dc.Polyline(pts);
}
