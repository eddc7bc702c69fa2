#pragma once
// The size of a panel's frame buffer, shared by the compiler (image header,
// scene backgrounds) and the panel runtime, which must agree on it byte for
// byte. 1-bit displays keep whole bytes: format 8 stores rows, each padded
// to a whole byte; the other 1-bit formats store pages of eight rows, one
// byte per column, the last page padded. Colour formats pack
// width x height x bits.
#include <cstdint>

// Bytes from one row (format 8) or one page of eight rows (other 1-bit
// formats) to the next; 0 for colour formats and sizes that are not positive.
inline int64_t FrameBufferStride(int32_t width, int32_t bits, int32_t format)
{
  if (width <= 0 || bits <= 0) return 0;
  if (format == 8) return (int64_t(width) * bits + 7) / 8;
  if (bits == 1) return width;
  return 0;
}

inline int64_t FrameBufferBytes(int32_t width, int32_t height, int32_t bits, int32_t format)
{
  if (width <= 0 || height <= 0 || bits <= 0) return 0;
  if (format == 8) return FrameBufferStride(width, bits, format) * height;
  if (bits == 1) return int64_t(width) * ((int64_t(height) + 7) / 8);
  return int64_t(width) * height * bits / 8;
}
