// The display: 1-bit frame buffers in both pixel layouts, their pixel
// operations, and the character console of the system screens.
#include <algorithm>

#include "base/FrameBuffer.h"
#include "runtime/Pixels.h"
#include "runtime/Runtime.h"

namespace {

// Each side is limited to this many pixels and the frame to 4 MiB, so a bad header cannot make
// DisplayCreate allocate without bound.
constexpr int32_t kMaxSide = 4096;
constexpr int64_t kMaxFrameBytes = int64_t(4) << 20;

// The rectangle, normalised and cut to the clip; false when nothing is left.
bool Clip(const RtDisplay& d, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2)
{
  // For example, (10,5)-(2,9) becomes x 2..10, and with a clip of 0..127, x 120..200 becomes
  // 120..127.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, d.ClipLeft);
  y1 = std::max(y1, d.ClipTop);
  x2 = std::min(x2, d.ClipRight);
  y2 = std::min(y2, d.ClipBottom);
  return x1 <= x2 && y1 <= y2;
}

void ConsoleChar(RtRuntime& rt, uint8_t c)
{
  RtDisplay& d = rt.Display;
  if (d.Columns <= 0 || d.Lines <= 0) return;
  // The mask makes 138 a newline too. Moving past the last line clears the frame and starts again
  // at the top.
  if ((c & 0x7F) == 10) {
    d.Column = 0;
    if (++d.Line >= d.Lines) {
      std::fill(d.Frame.begin(), d.Frame.end(), 0);
      d.Line = 0;
    }
    return;
  }
  if (c == 13) {
    d.Column = 0;
    return;
  }
  // Only 32..127 are drawn; other bytes are ignored.
  if (c < 32 || c > 127) return;
  uint8_t columns[5];
  // The font holds 5 column bytes per character, starting at the space character, so 'A' (65) lies
  // 165 bytes past the font address.
  VirtualRead(rt, kRtFontAddress - 5 * 32 + 5 * c, columns);
  // A cell is 6 by 8 pixels: 5 font columns and a blank column.
  const int32_t x = d.Column * 6, y = d.Line * 8;
  for (int32_t i = 0; i < 5; ++i)
    for (int32_t j = 0; j < 8; ++j) PutPixel(rt, x + i, y + j, (columns[i] >> j) & 1);
  // Wrapping past the last column returns to the top line without clearing, unlike a newline.
  if (++d.Column >= d.Columns) {
    d.Column = 0;
    if (++d.Line >= d.Lines) d.Line = 0;
  }
}

}  // namespace

void DisplayCreate(RtRuntime& rt, int32_t width, int32_t height, int32_t bits, int32_t format)
{
  RtDisplay& d = rt.Display;
  d = RtDisplay{};
  // Bad parameters leave Frame empty. RuntimeInit checks for this and falls back to the panel's
  // own display.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || bits <= 0 || bits > 32) return;
  const int64_t bytes = FrameBufferBytes(width, height, bits, format);
  if (bytes <= 0 || bytes > kMaxFrameBytes) return;
  d.Width = width;
  d.Height = height;
  d.Bits = bits;
  d.Format = format;
  d.Stride = static_cast<int32_t>(FrameBufferStride(width, bits, format));
  d.Frame.assign(static_cast<size_t>(bytes), 0);
  d.Second.assign(static_cast<size_t>(bytes), 0);
  d.ClipRight = width - 1;
  d.ClipBottom = height - 1;
  // The console size in cells: for example, 128 by 64 pixels gives 21 columns and 8 lines.
  d.Columns = width / 6;
  d.Lines = height / 8;
}

void DisplayFlush(RtRuntime& rt)
{
  const RtDisplay& d = rt.Display;
  // Without a platform or a frame there is nothing to send.
  if (!rt.Platform || d.Frame.empty()) return;
  rt.Platform->DisplayFlush({d.Frame, d.Width, d.Height, d.Bits, d.Format, d.Stride, rt.SceneOption});
}

void PutPixel(RtRuntime& rt, int32_t x, int32_t y, uint32_t on)
{
  RtDisplay& d = rt.Display;
  // Drawing is limited to the clip rectangle, while GetPixel below checks the whole display.
  if (!Drawable(d) || x < d.ClipLeft || x > d.ClipRight || y < d.ClipTop || y > d.ClipBottom) return;
  Plot(d, x, y, on != 0);
}

bool GetPixel(const RtRuntime& rt, int32_t x, int32_t y)
{
  const RtDisplay& d = rt.Display;
  if (!Drawable(d) || x < 0 || y < 0 || x >= d.Width || y >= d.Height) return false;
  uint8_t mask;
  // The cast only serves PixelAt's signature; the frame is only read here.
  return *PixelAt(const_cast<RtDisplay&>(d), x, y, mask) & mask;
}

void FillRect(RtRuntime& rt, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t on)
{
  RtDisplay& d = rt.Display;
  if (!Drawable(d) || !Clip(d, x1, y1, x2, y2)) return;
  // Format 8 stores rows of bits. For x 3..20, pixels 3..7 are plotted singly, 8..15 are written
  // as one byte, and 16..20 are plotted singly.
  if (d.Format == 8) {
    // Whole bytes of a row at once, the partial ones at its ends by mask.
    for (int32_t y = y1; y <= y2; ++y) {
      uint8_t* row = d.Frame.data() + static_cast<size_t>(y) * static_cast<size_t>(d.Stride);
      for (int32_t x = x1; x <= x2;) {
        if ((x & 7) == 0 && x + 7 <= x2) {
          row[x >> 3] = on ? 0xFF : 0x00;
          x += 8;
          continue;
        }
        Plot(d, x, y, on != 0);
        ++x;
      }
    }
    return;
  }
  // Pages: one byte per column holds eight rows.
  for (int32_t page = y1 >> 3; page <= y2 >> 3; ++page) {
    const int32_t from = std::max(y1, page * 8) & 7, to = std::min(y2, page * 8 + 7) & 7;
    const uint8_t mask = static_cast<uint8_t>((0xFF << from) & (0xFF >> (7 - to)));
    uint8_t* bytes = d.Frame.data() + static_cast<size_t>(page) * static_cast<size_t>(d.Stride);
    for (int32_t x = x1; x <= x2; ++x) bytes[x] = on ? static_cast<uint8_t>(bytes[x] | mask) : static_cast<uint8_t>(bytes[x] & ~mask);
  }
}

void XorRect(RtRuntime& rt, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  RtDisplay& d = rt.Display;
  if (!Drawable(d) || !Clip(d, x1, y1, x2, y2)) return;
  // Inverting goes pixel by pixel in every format, so it suits any layout PixelAt handles.
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) {
      uint8_t mask;
      *PixelAt(d, x, y, mask) ^= mask;
    }
}

void ConsoleClear(RtRuntime& rt)
{
  RtDisplay& d = rt.Display;
  // The console restarts at the top-left corner, and the cleared frame is sent at once.
  std::fill(d.Frame.begin(), d.Frame.end(), 0);
  d.Column = d.Line = 0;
  DisplayFlush(rt);
}

void ConsoleText(RtRuntime& rt, std::string_view text)
{
  for (char c : text) ConsoleChar(rt, static_cast<uint8_t>(c));
}
