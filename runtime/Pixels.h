#pragma once
// Pixel access of the 1-bit frame buffer, inline for the drawing loops
// (which clip before they plot).
#include <cstdint>

#include "runtime/Runtime.h"

inline uint8_t* PixelAt(RtDisplay& d, int32_t x, int32_t y, uint8_t& mask)
{
  if (d.Format == 8) {
    mask = static_cast<uint8_t>(1u << (x & 7));
    return d.Frame.data() + static_cast<size_t>(y) * static_cast<size_t>(d.Stride) + static_cast<size_t>(x >> 3);
  }
  mask = static_cast<uint8_t>(1u << (y & 7));
  return d.Frame.data() + static_cast<size_t>(y >> 3) * static_cast<size_t>(d.Stride) + static_cast<size_t>(x);
}

// A pixel known to lie inside the clip of a drawable (1-bit) display.
inline void Plot(RtDisplay& d, int32_t x, int32_t y, bool on)
{
  uint8_t mask;
  uint8_t* b = PixelAt(d, x, y, mask);
  *b = on ? static_cast<uint8_t>(*b | mask) : static_cast<uint8_t>(*b & ~mask);
}

inline bool Drawable(const RtDisplay& d) { return d.Bits == 1 && !d.Frame.empty(); }
