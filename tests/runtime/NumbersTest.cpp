// Numbers as the panel shows them, and a value's place between limits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "runtime/Runtime.h"

namespace {

std::string Text(int32_t value, int32_t width, int32_t decimals, uint32_t flags, char point = '.')
{
  std::string s;
  for (uint16_t g : FormatNumber(value, {width, decimals, flags}, static_cast<uint16_t>(point))) s.push_back(static_cast<char>(g));
  return s;
}

int32_t FloatBits(float f) { return std::bit_cast<int32_t>(f); }

}  // namespace

TEST(Numbers, FormatNumberAsATable)
{
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    int32_t Value;
    int32_t Width, Decimals;
    uint32_t Flags;
    char Point;
    const char* Text;
  };
  const Case cases[] = {
      {0, 4, 0, 0, '.', "0"},
      {123, 4, 0, 0, '.', "123"},
      {-123, 4, 0, 0, '.', "-123"},
      {5, 3, 2, 0, '.', "0.05"},
      {5, 3, 2, 0x100, '.', "000.05"},
      {-5, 3, 2, 0x100, ',', "-000,05"},
      {123, 3, 1, 0, '.', "12.3"},
      {INT32_MIN, 4, 0, 0, '.', "-2147483648"},
      {INT32_MIN, 4, 0, 0x200, '.', "2147483648"},  // unsigned
      {-1, 4, 0, 0x200, '.', "4294967295"},
      {-1, 4, 0, 1, '.', "FFFFFFFF"},  // hexadecimal: no sign
      {0x1A, 4, 0, 0x101, '.', "001A"},
      {0x1A, 2, 1, 1, '.', "1.A"},
      {FloatBits(12.345f), 4, 2, 2, '.', "12.34"},  // float: truncated
      {FloatBits(-0.5f), 1, 1, 2, '.', "-0.5"},
      {FloatBits(std::nanf("")), 3, 1, 2, '.', "-----"},
      {FloatBits(inf), 4, 0, 2, '.', "----"},
      {FloatBits(-inf), 0, 0, 2, '.', "-"},
      {FloatBits(3e38f), 4, 2, 2, '.', "-------"},  // more digits than 64 bits hold
      {7, -5, -3, 0x100, '.', "7"},                 // damaged widths count as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Text(c.Value, c.Width, c.Decimals, c.Flags, c.Point), c.Text);
  }
  // Widths from a damaged image never give more glyphs than are drawn.
  EXPECT_LE(FormatNumber(1, {INT32_MAX, INT32_MAX, 0x100}, '.').size(), kRtMaxGlyphs);
  EXPECT_LE(FormatNumber(FloatBits(inf), {INT32_MAX, INT32_MAX, 2}, '.').size(), kRtMaxGlyphs);
}

TEST(Numbers, ScaleBetweenLimits)
{
  struct Case {
    const char* What;
    int32_t Value, Min, Max;
    uint32_t Type;
    int32_t Result;
  };
  const Case cases[] = {
      {"middle of 0..100", 50, 0, 100, 3, 32767},
      {"top of 0..100", 100, 0, 100, 3, 65535},
      {"clamped below", -5, 0, 100, 3, 0},
      {"clamped above", 500, 0, 100, 3, 65535},
      {"documented steps: 0..7", 7, 0, 7, 3, 65534},  // 6553500 / 7 x 7 / 100
      {"reversed limits", 25, 100, 0, 3, 0xFFFF - 16383},
      {"equal limits", 5, 5, 5, 3, 0},
      {"widest documented range", 6553500, 0, 6553500, 5, 65535},
      {"wider: exact in 64 bits", 0, INT32_MIN, INT32_MAX, 5, 32767},
      {"wider: the top", INT32_MAX, INT32_MIN, INT32_MAX, 5, 65535},
      {"wider reversed", INT32_MAX, INT32_MAX, INT32_MIN, 5, 0},
      {"unsigned comparison for type 6", -1, 0, -1, 6, 65535},
      {"unsigned: 2^31 is the middle", INT32_MIN, 0, -1, 6, 32767},
      {"unsigned: 2^31 - 1 just below the middle", INT32_MAX, 0, -1, 6, 32767},
      {"signed: the same limits are reversed", INT32_MAX, 0, -1, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(ScaleBetween(c.Value, c.Min, c.Max, c.Type), c.Result);
  }
}
