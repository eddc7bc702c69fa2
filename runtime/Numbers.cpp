// Numbers as the panel shows them: the text of a value in a display format,
// and a value's position between the limits of its binding.
#include <algorithm>
#include <bit>
#include <cmath>

#include "runtime/Runtime.h"

namespace {

constexpr int32_t kMaxField = static_cast<int32_t>(kRtMaxGlyphs);

// A row of "-" as wide as the field: what a value without digits shows.
std::vector<uint16_t> Dashes(const RtNumberFormat& f)
{
  const int64_t width = std::clamp(f.Width, 0, kMaxField);
  const int64_t decimals = std::clamp(f.Decimals, 0, kMaxField);
  const int64_t n = std::clamp<int64_t>(width + (decimals > 0 ? decimals + 1 : 0), 1, kMaxField);
  return std::vector<uint16_t>(static_cast<size_t>(n), '-');
}

}  // namespace

RtNumberFormat ReadNumberFormat(RtRuntime& rt, uint32_t address)
{
  RtNumberFormat f;
  if (ImageRoom(rt, address) < 12) return f;
  f.Width = static_cast<int32_t>(ReadU32(rt, address));
  f.Decimals = static_cast<int32_t>(ReadU32(rt, address + 4));
  f.Flags = ReadU32(rt, address + 8);
  return f;
}

std::vector<uint16_t> FormatNumber(int32_t value, const RtNumberFormat& format, uint16_t decimalChar)
{
  const uint32_t kind = format.Flags & 0xFF;
  const int32_t decimals = std::clamp(format.Decimals, 0, kMaxField - 2);
  bool negative = false;
  uint64_t magnitude = 0;
  uint32_t base = 10;
  if (kind == 1) {
    magnitude = static_cast<uint32_t>(value);
    base = 16;
  } else if (kind == 2) {
    const float f = std::bit_cast<float>(value);
    if (!std::isfinite(f)) return Dashes(format);
    negative = f < 0;
    const double scaled = std::fabs(static_cast<double>(f)) * std::pow(10.0, decimals);
    // Digits the field cannot hold in 64 bits show as an overflow.
    if (!(scaled < 18446744073709551616.0)) return Dashes(format);
    magnitude = static_cast<uint64_t>(scaled);
  } else if (!(format.Flags & 0x200) && value < 0) {
    negative = true;
    magnitude = 0u - static_cast<uint32_t>(value);  // INT_MIN included
  } else {
    magnitude = static_cast<uint32_t>(value);
  }

  std::vector<uint16_t> digits;  // least significant first
  do {
    const uint32_t d = static_cast<uint32_t>(magnitude % base);
    digits.push_back(static_cast<uint16_t>(d < 10 ? '0' + d : 'A' + d - 10));
    magnitude /= base;
  } while (magnitude);
  const int64_t padded = (format.Flags & 0x100) ? std::clamp(format.Width, 0, kMaxField) : 1;
  const size_t target = static_cast<size_t>(std::min<int64_t>(decimals + padded, kMaxField - 2));
  while (digits.size() < target) digits.push_back('0');

  std::vector<uint16_t> out;
  if (negative) out.push_back('-');
  for (size_t i = digits.size(); i-- > 0;) {
    out.push_back(digits[i]);
    if (decimals > 0 && i == static_cast<size_t>(decimals)) out.push_back(decimalChar);
  }
  if (out.size() > kRtMaxGlyphs) out.resize(kRtMaxGlyphs);
  return out;
}

int32_t ScaleBetween(int32_t value, int32_t min, int32_t max, uint32_t dataType)
{
  auto wide = [dataType](int32_t v) -> int64_t {
    return dataType == 6 ? int64_t(static_cast<uint32_t>(v)) : int64_t(v);
  };
  const int64_t v = wide(value), lo = wide(min), hi = wide(max);
  // The documented integer steps for ranges up to 65535 x 100; wider ranges
  // (where they would give 0) are scaled exactly in 64 bits.
  auto scale = [](int64_t offset, int64_t range) -> int64_t {
    if (range <= 6553500) return 6553500 / range * offset / 100;
    return offset * 65535 / range;
  };
  if (hi > lo) return static_cast<int32_t>(scale(std::clamp(v, lo, hi) - lo, hi - lo));
  if (hi < lo) return static_cast<int32_t>(0xFFFF - scale(std::clamp(v, hi, lo) - hi, lo - hi));
  return 0;
}

int32_t ScaleValue(RtRuntime& rt, uint32_t binding)
{
  if (ImageRoom(rt, binding) < 16) return 0;
  const uint32_t type = ReadU32(rt, binding);
  int32_t min = 0, max = 0;
  switch (type) {
    case 0: max = 1; break;
    case 1: min = -128, max = 127; break;
    case 2: max = 255; break;
    case 3: min = -32768, max = 32767; break;
    case 4: max = 65535; break;
    case 6: max = -1; break;  // 0xFFFFFFFF, compared unsigned
    default: min = INT32_MIN, max = INT32_MAX; break;
  }
  int32_t v;
  if (const uint32_t e = ReadU32(rt, binding + 8); e && Evaluate(rt, e, v)) max = v;
  if (const uint32_t e = ReadU32(rt, binding + 12); e && Evaluate(rt, e, v)) min = v;
  return ScaleBetween(BindingValue(rt, binding), min, max, type);
}

int32_t ShownValue(int32_t value, const RtNumberFormat& format, int32_t offset, float scale)
{
  if (offset == 0 && scale == 1.0f) return value;
  if ((format.Flags & 0xFF) == 2) {
    // The register holds the float itself (as the entry stores it).
    return std::bit_cast<int32_t>(static_cast<float>((std::bit_cast<float>(value) - double(offset)) / scale));
  }
  // Halves round away from zero, so that a register of -3 with scale 0.1
  // shows -30 as 3 does 30.
  const double shown = std::round((double(value) - offset) / scale);
  return std::isnan(shown) ? 0 : static_cast<int32_t>(std::clamp(shown, double(INT32_MIN), double(INT32_MAX)));
}

bool ParseEntry(std::string_view text, uint32_t kind, int32_t decimals, char point, int64_t& value)
{
  constexpr uint64_t kTop = 0xFFFFFFFF;
  if (kind > 2 || decimals < 0) return false;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const bool hex = kind == 1;
  const uint64_t base = hex ? 16 : 10;
  bool negative = false;
  if (!hex && i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  // Digits after the decimals the entry keeps are cut off; every digit kept
  // must leave the magnitude inside 32 bits, which bounds the work too.
  uint64_t magnitude = 0;
  int32_t fraction = -1;  // digits seen after the point, -1 before it
  bool digits = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int32_t d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (d < 0) {
      if (c != point || fraction >= 0) return false;
      fraction = 0;
      continue;
    }
    digits = true;
    if (fraction >= 0 && fraction++ >= decimals) continue;
    magnitude = magnitude * base + static_cast<uint64_t>(d);
    if (magnitude > kTop) return false;
  }
  if (!digits) return false;
  for (int32_t k = std::max(fraction, 0); k < decimals; ++k) {
    magnitude *= base;
    if (magnitude > kTop) return false;
  }
  if (negative && magnitude > 0x80000000ull) return false;
  value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return true;
}
