// Snap lines and the snapping and clamping rules of moves and resizes.
#include "app/editor/SceneEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/editor/DrawingTools.h"
#include "app/shell/LanguageUi.h"
#include "app/editor/SceneEditOpt.h"
#include "base/Stream.h"
#include "devices/Model.h"
#include "graphics/DC.h"
#include "graphics/Pen.h"
#include "model/Buttons.h"
#include "model/Scenes.h"
#include "model/Shapes.h"

#include "app/editor/SceneEditorParts.h"

using namespace scene_edit;

// ---- snap lines

void TZmObjectSnap::Reset(int32_t w, int32_t h)
{
  // Gives every column and row of a w by h scene an empty line, then marks the scene's left, right
  // and centre columns and its top, bottom and centre rows across the whole scene. The left border
  // carries flag 4, as objects' right edges do, and the right border flag 1, as left edges do, so
  // the borders act as the edges of neighbours outside the scene.
  Cols.assign(static_cast<size_t>(std::max(w, 0)), Line{});
  Rows.assign(static_cast<size_t>(std::max(h, 0)), Line{});
  if (w <= 0 || h <= 0) return;
  auto col = [&](int32_t x, uint32_t f) {
    Cols[x].Flags |= f;
    Cols[x].Min = 0;
    Cols[x].Max = h - 1;
  };
  auto row = [&](int32_t y, uint32_t f) {
    Rows[y].Flags |= f;
    Rows[y].Min = 0;
    Rows[y].Max = w - 1;
  };
  col(0, 4), col(w - 1, 1), col(w / 2, 16);
  row(0, 8), row(h - 1, 2), row(h / 2, 32);
}

// Marks the lines of one object: its left, right and centre columns with flags 1, 4 and 16,
// spanning its rows, and its top, bottom and centre rows with 2, 8 and 32, spanning its columns.
// Lines outside the scene are skipped.
void TZmObjectSnap::Add(const TZmRectValue& r)
{
  auto widen = [](std::vector<Line>& lines, int32_t at, uint32_t f, int32_t a, int32_t b) {
    if (at < 0 || at >= static_cast<int32_t>(lines.size())) return;
    Line& l = lines[at];
    l.Flags |= f;
    l.Min = std::min(l.Min, std::min(a, b));
    l.Max = std::max(l.Max, std::max(a, b));
  };
  // Centres in 64 bits: a stored rectangle may lie anywhere, and a wrapped
  // centre once wrote before the first line.
  widen(Cols, r.Left, 1, r.Top, r.Bottom);
  widen(Cols, r.Right, 4, r.Top, r.Bottom);
  widen(Cols, SatCoord((int64_t(r.Left) + r.Right) / 2), 16, r.Top, r.Bottom);
  widen(Rows, r.Top, 2, r.Left, r.Right);
  widen(Rows, r.Bottom, 8, r.Left, r.Right);
  widen(Rows, SatCoord((int64_t(r.Top) + r.Bottom) / 2), 32, r.Left, r.Right);
}

// Looks at v first, then one step further out on each side, the higher side first, up to tolerance
// minus one away, and returns -1 when no line there carries a flag in mask. With v 10, tolerance 3
// and lines at 8 and 12, it returns 12.
int32_t TZmObjectSnap::Find(const std::vector<Line>& lines, int32_t v, int32_t tolerance, uint32_t mask)
{
  const int64_t n = static_cast<int64_t>(lines.size());
  auto hit = [&](int64_t at) { return at >= 0 && at < n && (lines[static_cast<size_t>(at)].Flags & mask); };
  if (hit(v)) return v;
  for (int64_t i = 1; i < tolerance; ++i) {
    if (hit(v + i)) return static_cast<int32_t>(v + i);
    if (hit(v - i)) return static_cast<int32_t>(v - i);
  }
  return -1;
}

int32_t TZmObjectSnap::FindColumn(int32_t x, int32_t tolerance, uint32_t mask) const { return Find(Cols, x, tolerance, mask); }
int32_t TZmObjectSnap::FindRow(int32_t y, int32_t tolerance, uint32_t mask) const { return Find(Rows, y, tolerance, mask); }

const TZmObjectSnap::Line* TZmObjectSnap::Column(int32_t x) const
{
  return x >= 0 && x < static_cast<int32_t>(Cols.size()) ? &Cols[x] : nullptr;
}

const TZmObjectSnap::Line* TZmObjectSnap::Row(int32_t y) const
{
  return y >= 0 && y < static_cast<int32_t>(Rows.size()) ? &Rows[y] : nullptr;
}

// Picks the largest whole scale from 16 down to 1 at which the picture fits the area, as a
// percentage; a picture that is empty or larger than the area gets 100. A 100 by 50 picture in a
// 350 by 400 area gets 300.
int32_t FitZoom(int32_t pw, int32_t ph, int32_t aw, int32_t ah)
{
  if (pw <= 0 || ph <= 0 || pw > aw || ph > ah) return 100;
  for (int32_t n = 16; n >= 1; --n)
    if (pw * n <= aw && ph * n <= ah) return 100 * n;
  return 100;
}

QPoint TFrameEditScene::SnapPoint(QPoint p) const
{
  if (!Scene || !Options || !Options->SnapToGrid) return p;
  const int32_t gx = std::max(1, Options->SnapSize.x()), gy = std::max(1, Options->SnapSize.y());
  // Rounds to the nearest grid multiple: with a grid of 8, x 13 becomes 16 and x 11 becomes 8; the
  // result is then kept inside the scene.
  const int32_t sx = gx * ((p.x() + gx / 2) / gx), sy = gy * ((p.y() + gy / 2) / gy);
  return {std::clamp(sx, 0, Scene->Width() - 1), std::clamp(sy, 0, Scene->Height() - 1)};
}


// Each test that finds a line overwrites dx or dy, so the last matching test on an axis wins:
// plain edge alignment over alignment at the gap, and both over centres. Every matched line is
// reported through cols and rows.
QPoint TFrameEditScene::SnapMove(const TZmRectValue& b, QPoint d, std::vector<int32_t>* cols, std::vector<int32_t>* rows) const
{
  int32_t dx = d.x(), dy = d.y();
  bool snappedX = false, snappedY = false;
  if (Options && Options->SnapToObjects && !FreeDrag) {
    int colsFound = 0, rowsFound = 0;
    const int32_t gx = Options->SnapGap.x(), gy = Options->SnapGap.y();
    auto col = [&](int32_t x, uint32_t mask, auto apply) {
      const int32_t line = Snap.FindColumn(x, kSnapTolerance, mask);
      if (line < 0) return;
      ++colsFound;
      dx = apply(line);
      if (cols) cols->push_back(line);
    };
    auto row = [&](int32_t y, uint32_t mask, auto apply) {
      const int32_t line = Snap.FindRow(y, kSnapTolerance, mask);
      if (line < 0) return;
      ++rowsFound;
      dy = apply(line);
      if (rows) rows->push_back(line);
    };
    // Sums in 64 bits, saturated: the selection may lie anywhere a file put it.
    const int32_t cx = SatCoord((int64_t(b.Left) + b.Right) / 2), cy = SatCoord((int64_t(b.Top) + b.Bottom) / 2);
    auto at = [](int32_t v, int64_t d) { return SatAdd(v, d); };
    auto to = [](int32_t l, int64_t from) { return SatCoord(l - from); };
    col(at(cx, dx), 16, [&](int32_t l) { return to(l, cx); });
    // The left edge a gap gx beyond a right edge (flag 4): a line at 50 with gx 4 places the left
    // edge at 54.
    col(at(b.Left, int64_t(dx) - gx), 4, [&](int32_t l) { return to(l, int64_t(b.Left) - gx); });
    col(at(b.Right, int64_t(dx) + gx), 1, [&](int32_t l) { return to(l, int64_t(b.Right) + gx); });
    col(at(b.Right, dx), 4, [&](int32_t l) { return to(l, b.Right); });
    col(at(b.Left, dx), 1, [&](int32_t l) { return to(l, b.Left); });
    row(at(cy, dy), 32, [&](int32_t l) { return to(l, cy); });
    row(at(b.Top, int64_t(dy) - gy), 8, [&](int32_t l) { return to(l, int64_t(b.Top) - gy); });
    row(at(b.Bottom, int64_t(dy) + gy), 2, [&](int32_t l) { return to(l, int64_t(b.Bottom) + gy); });
    row(at(b.Bottom, dy), 8, [&](int32_t l) { return to(l, b.Bottom); });
    row(at(b.Top, dy), 2, [&](int32_t l) { return to(l, b.Top); });
    snappedX = colsFound > 0;
    snappedY = rowsFound > 0;
  }
  // Objects take precedence; along an axis where no object line is near, the
  // grid that placing snaps to holds for moving too.
  if (Options && Options->SnapToGrid && !FreeDrag) {
    const int32_t sx = std::max(1, Options->SnapSize.x()), sy = std::max(1, Options->SnapSize.y());
    // The remainder is subtracted, so Left plus dx goes down to a grid multiple rather than to the
    // nearest one: Left 10, dx 7 and grid 8 give dx 6 and a left edge at 16.
    if (!snappedX) dx = SatCoord(dx - (int64_t(b.Left) + dx) % sx);
    if (!snappedY) dy = SatCoord(dy - (int64_t(b.Top) + dy) % sy);
  }
  return {dx, dy};
}

// By the tests below, handles 0, 1 and 4 move the left edge, 2, 3 and 6 the right, 0, 3 and 7 the
// top and 1, 2 and 5 the bottom. shift turns a found line into a delta for that edge, so for a
// left edge at the gap the new left is the line plus gx.
QPoint TFrameEditScene::SnapResize(const TZmRectValue& b, int32_t kind, QPoint d, std::vector<int32_t>* cols,
                                   std::vector<int32_t>* rows) const
{
  int32_t dx = d.x(), dy = d.y();
  bool snappedX = false, snappedY = false;
  if (Options && Options->SnapToObjects && !FreeDrag) {
    const int32_t gx = Options->SnapGap.x(), gy = Options->SnapGap.y();
    // Sums in 64 bits, saturated, as for moves.
    auto col = [&](int64_t x, uint32_t mask, int64_t shift) {
      const int32_t line = Snap.FindColumn(SatCoord(x), kSnapTolerance, mask);
      if (line < 0) return;
      snappedX = true;
      dx = SatCoord(line + shift);
      if (cols) cols->push_back(line);
    };
    auto row = [&](int64_t y, uint32_t mask, int64_t shift) {
      const int32_t line = Snap.FindRow(SatCoord(y), kSnapTolerance, mask);
      if (line < 0) return;
      snappedY = true;
      dy = SatCoord(line + shift);
      if (rows) rows->push_back(line);
    };
    const int64_t L = b.Left, T = b.Top, R = b.Right, B = b.Bottom;
    if (kind == 0 || kind == 1 || kind == 4) {
      col(L + dx - gx, 4, gx - L);
      col(L + dx, 1, -L);
    }
    if (kind == 2 || kind == 3 || kind == 6) {
      col(R + dx + gx, 1, -R - gx);
      col(R + dx, 4, -R);
    }
    if (kind == 0 || kind == 3 || kind == 7) {
      row(T + dy - gy, 8, gy - T);
      row(T + dy, 2, -T);
    }
    if (kind == 1 || kind == 2 || kind == 5) {
      row(B + dy + gy, 2, -B - gy);
      row(B + dy, 8, -B);
    }
  }
  if (Options && Options->SnapToGrid && !FreeDrag) {
    // The edge that follows the handle lands on the grid; a left or top
    // handle must not be snapped by where the opposite edge ends up.
    const int32_t sx = std::max(1, Options->SnapSize.x()), sy = std::max(1, Options->SnapSize.y());
    const Edges e = HandleEdges(kind);
    // An axis is put on the grid only when HandleEdges marks exactly one of its two edges, and
    // only when no object line was found on it.
    if (e.L != e.R && !snappedX) dx = SatCoord(dx - (int64_t(e.L ? b.Left : b.Right) + dx) % sx);
    if (e.T != e.B && !snappedY) dy = SatCoord(dy - (int64_t(e.T ? b.Top : b.Bottom) + dy) % sy);
  }
  return {dx, dy};
}

// Limits the delta so the rectangle stays inside the scene; Scene is used without a check. The
// right and bottom tests come last, so they win for a rectangle larger than the scene. Left 80,
// Right 95 and dx 10 in a scene 100 wide give dx 4.
QPoint TFrameEditScene::ClampMove(const TZmRectValue& b, QPoint d) const
{
  int64_t dx = d.x(), dy = d.y();
  const int64_t w = Scene->Width(), h = Scene->Height();
  if (b.Left + dx < 0) dx = -int64_t(b.Left);
  if (b.Right + dx > w - 1) dx = w - 1 - b.Right;
  if (b.Top + dy < 0) dy = -int64_t(b.Top);
  if (b.Bottom + dy > h - 1) dy = h - 1 - b.Bottom;
  return {SatCoord(dx), SatCoord(dy)};
}

