#pragma once
// Coordinate arithmetic of screen objects. A stored rectangle may hold any
// 32-bit values (a file or the clipboard says so), so every sum, difference,
// mid point and scale of coordinates is made in 64 bits and brought back
// through these: a single coordinate saturates at the end of the 32-bit
// range, and an object that moves, or has a fixed size, is pushed back
// inside the area it may occupy (its scene, or the whole range when the
// scene has no size) instead of being squashed or wrapped around.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "base/Persistent.h"

inline int32_t SatCoord(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// A scaled coordinate, truncated toward zero; `nan` when there is none (0 x infinity).
inline int32_t SatCoord(double v, int32_t nan)
{
  if (std::isnan(v)) return nan;
  return static_cast<int32_t>(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}
inline int32_t SatAdd(int32_t v, int64_t d) { return SatCoord(int64_t(v) + d); }
inline int64_t SpanOf(int32_t from, int32_t to) { return int64_t(to) - from; }
// The middle of two coordinates, halves rounded up (handles, arc centres).
inline int32_t MidOf(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t(a) + b + 1) / 2); }
inline int32_t HalfSpan(int32_t from, int32_t to) { return static_cast<int32_t>(SpanOf(from, to) / 2); }

// The area an object may occupy, inclusive on every side.
struct TZmCoordArea {
  int64_t Left = INT32_MIN, Top = INT32_MIN, Right = INT32_MAX, Bottom = INT32_MAX;

  // A scene's pixels; the whole range when the scene has no size (its model
  // is unknown), so that such objects are never collapsed to nothing.
  static TZmCoordArea OfSize(int32_t width, int32_t height)
  {
    TZmCoordArea a;
    if (width > 0 && height > 0) a = {0, 0, int64_t(width) - 1, int64_t(height) - 1};
    return a;
  }
  bool Whole() const { return Left == INT32_MIN && Right == INT32_MAX && Top == INT32_MIN && Bottom == INT32_MAX; }

  int32_t ClampX(int64_t x) const { return SatCoord(std::clamp(x, Left, Right)); }
  int32_t ClampY(int64_t y) const { return SatCoord(std::clamp(y, Top, Bottom)); }
  // Where something `size` wide starting at x starts once it lies inside
  // (at the area's start when it is wider than the area).
  int32_t PlaceX(int64_t x, int64_t size) const { return SatCoord(std::clamp(x, Left, std::max(Left, Right - size + 1))); }
  int32_t PlaceY(int64_t y, int64_t size) const { return SatCoord(std::clamp(y, Top, std::max(Top, Bottom - size + 1))); }

  // The rectangle moved by (dx, dy): its size is kept, and it is pushed back
  // inside where it went beyond (to the start where it is wider than the
  // area). Coordinates may come in either order and keep it.
  TZmRectValue Moved(const TZmRectValue& r, int64_t dx, int64_t dy) const
  {
    const int64_t sx = Shift(std::min(r.Left, r.Right) + dx, std::max(r.Left, r.Right) + dx, Left, Right) + dx;
    const int64_t sy = Shift(std::min(r.Top, r.Bottom) + dy, std::max(r.Top, r.Bottom) + dy, Top, Bottom) + dy;
    return {SatAdd(r.Left, sx), SatAdd(r.Top, sy), SatAdd(r.Right, sx), SatAdd(r.Bottom, sy)};
  }

private:
  static int64_t Shift(int64_t lo, int64_t hi, int64_t first, int64_t last)
  {
    int64_t s = 0;
    if (hi > last) s = last - hi;
    if (lo + s < first) s = first - lo;
    return s;
  }
};
