// Numbers as the panel shows them, and a value's place between limits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "runtime/Runtime.h"

namespace {

// Turns FormatNumber's 16-bit glyphs into a std::string by casting each to char, so the table can
// compare plain ASCII text; the decimal character goes in as a glyph of its own.
std::string Text(int32_t value, int32_t width, int32_t decimals, uint32_t flags, char point = '.')
{
  std::string s;
  for (uint16_t g : FormatNumber(value, {width, decimals, flags}, static_cast<uint16_t>(point))) s.push_back(static_cast<char>(g));
  return s;
}

// Reinterprets a float's bits as the 32-bit register word that the float cases (flag 2) hand to
// FormatNumber.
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
  // The cases show the flags: 0x100 pads the integer part with zeros to Width, 0x200 reads the
  // word as unsigned, 1 as hexadecimal and 2 as float. For example, 5 with 3 digits and 2 decimals
  // is "0.05", and "000.05" with 0x100.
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
  // SCOPED_TRACE labels each failure with the expected text, because the table itself gives no
  // case names.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Text(c.Value, c.Width, c.Decimals, c.Flags, c.Point), c.Text);
  }
  // Widths from a damaged image never give more glyphs than are drawn.
  EXPECT_LE(FormatNumber(1, {INT32_MAX, INT32_MAX, 0x100}, '.').size(), kRtMaxGlyphs);
  // The float path checks the same cap: infinity's run of dashes is also held to kRtMaxGlyphs.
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
  // ScaleBetween maps Value's place between Min and Max onto 0..65535 and clamps outside. For
  // example, 50 of 0..100 gives 32767, not 32768, so the result is cut down. Reversed limits count
  // from the top: 25 of 100..0 is a quarter down from 65535, giving 0xFFFF - 16383. Type 6
  // compares the limits unsigned, so 0..-1 spans the whole 32-bit range.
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

TEST(Numbers, ParseEntryAsATable)
{
  // INT64_MIN can act as the "refused" marker because no accepted entry reaches it: every accepted
  // value fits in 32 bits.
  constexpr int64_t kFail = INT64_MIN;
  struct Case {
    const char* Text;
    uint32_t Kind;
    int32_t Decimals;
    int64_t Value;  // kFail: refused
  };
  const Case cases[] = {
      {"12.3", 0, 2, 1230},
      {"1.234", 0, 2, 123},  // digits past the decimals are cut off
      {"12", 0, 2, 1200},
      {".5", 0, 1, 5},
      {"5.", 0, 1, 50},
      {"  42", 0, 0, 42},
      {"-7.5", 0, 1, -75},
      {"-0", 0, 0, 0},
      {"-", 0, 0, kFail},
      {"", 0, 0, kFail},
      {".", 0, 2, kFail},
      {"1.2.3", 0, 2, kFail},
      {"1-", 0, 0, kFail},
      {"--1", 0, 0, kFail},
      {"12 ", 0, 0, kFail},
      {"1a", 0, 0, kFail},
      {"4294967295", 0, 0, 4294967295},
      {"4294967296", 0, 0, kFail},  // more than 32 bits hold: refused, never wrapped
      {"99999999999", 0, 0, kFail},
      {"42949672.96", 0, 2, kFail},
      {"-2147483648", 0, 0, INT32_MIN},
      {"-2147483649", 0, 0, kFail},
      {"1.0000000000000000000001", 0, 0, 1},  // long fractions are only cut
      {"2.5", 2, 1, 25},                      // floating point counts like decimal
      {"FF", 1, 0, 255},
      {"ff", 1, 0, 255},
      {"1.8", 1, 1, 0x18},
      {"A", 1, 2, 0xA00},  // four bits per decimal
      {"1.23", 1, 1, 0x12},
      {"FFFFFFFF", 1, 0, 0xFFFFFFFF},
      {"100000000", 1, 0, kFail},
      {"-1", 1, 0, kFail},  // no sign in hexadecimal
      {"G", 1, 0, kFail},
      {"1", 3, 0, kFail},  // kinds 3 and above
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.Text + "\" kind " + std::to_string(c.Kind));
    // v is read only when ParseEntry reports success, so what it holds after a refusal is never
    // checked.
    int64_t v = kFail;
    // Decimals shifts the typed value: "12.3" with 2 decimals is 1230. In kind 1 (hexadecimal)
    // each decimal is four bits, so "A" with 2 becomes 0xA00. Kind 2 counts like kind 0.
    const bool ok = ParseEntry(c.Text, c.Kind, c.Decimals, '.', v);
    EXPECT_EQ(ok, c.Value != kFail);
    if (ok) {
      EXPECT_EQ(v, c.Value);
    }
  }
  // The panel's own decimal character.
  int64_t v = 0;
  // The decimal character is an argument: with ',' the comma is accepted, and the '.' on the next
  // check is refused like any other stray character.
  EXPECT_TRUE(ParseEntry("1,5", 0, 1, ',', v));
  EXPECT_EQ(v, 15);
  EXPECT_FALSE(ParseEntry("1.5", 0, 1, ',', v));
}

TEST(Numbers, ShownValueThroughOffsetAndScale)
{
  // The braces follow Text's order: width, decimals, flags. The second format, with flag 2, treats
  // the word as a float.
  const RtNumberFormat integer{3, 1, 0}, floating{3, 1, 2};
  EXPECT_EQ(ShownValue(50, integer, 0, 1.0f), 50);
  // The shown value is (raw - offset) / scale. Here 50 / 0.1 gives 500. On the line after next,
  // (25 - 5) / 2 gives 10.
  EXPECT_EQ(ShownValue(50, integer, 0, 0.1f), 500);
  EXPECT_EQ(ShownValue(-3, integer, 0, 0.1f), -30);  // negative values round like positive ones
  EXPECT_EQ(ShownValue(25, integer, 5, 2.0f), 10);
  EXPECT_EQ(ShownValue(7, integer, 0, 0.0f), INT32_MAX);  // a zero scale saturates
  // For floats the same rule works on the float itself: (5.0 - 1) / 2 is 2.0, returned as bits.
  EXPECT_EQ(ShownValue(FloatBits(5.0f), floating, 1, 2.0f), FloatBits(2.0f));
}
