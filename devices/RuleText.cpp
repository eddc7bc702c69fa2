/*
 * Builds display texts from protocols, controllers and register rules, and checks register numbers
 * typed on a keypad against a rule. The row builders walk their lists in order and skip null
 * entries. The printers write a rule's Min, Max and Step in the notation of its Radix through
 * NumberDigits. ParseRegisterNumber splits typed text into word and bit, and RegisterDigitsValid
 * compares those parts with the rule's limits.
 */
#include "devices/RuleText.h"

#include <cstdint>

#include "base/Texts.h"
#include "devices/Protocols.h"
#include "devices/RegRule.h"

namespace {

// Word and bit of a register number in the word-and-bit radixes.
int32_t BitsPerWord(int32_t radix) { return radix == radixWordDotOctalBit ? 8 : 16; }

std::string Decimal(int64_t v) { return std::to_string(v); }

// A number as the rule list prints a bound: its notation without a width.
std::string ListBound(int32_t radix, int32_t n)
{
  // A dec-hex-bit bound prints as a decimal word and an upper-case hex bit, so 202 becomes 12A.
  const uint64_t u = n < 0 ? 0 : static_cast<uint64_t>(n);
  switch (radix) {
    case radixOctal: return NumberDigits(u, 8, 0, false);
    case radixHex: return NumberDigits(u, 16, 0, true);
    case radixDecHexBit: return Decimal(n / 16) + NumberDigits(u % 16, 16, 0, true);
    case radixWordDotBit:
    case radixWordDotOctalBit: return Decimal(n / BitsPerWord(radix)) + "." + Decimal(n % BitsPerWord(radix));
    default: return Decimal(n);
  }
}

}  // namespace

std::vector<TZmControllerRow> ControllerRows(const TZmProtocol& protocol)
{
  std::vector<TZmControllerRow> rows;
  for (TZmController* c : protocol.ControllerRefs)
    if (c) rows.push_back({c->FirmName, c->Name, c->Description, c});
  return rows;
}

std::string RuleRange(const TZmRegRule& rule)
{
  // A rule without numbers shows a single space instead of a range; otherwise the result reads
  // like 0 - 9999.
  if (rule.Radix == radixNone) return " ";
  return ListBound(rule.Radix, rule.Min) + " - " + ListBound(rule.Radix, rule.Max);
}

std::vector<TZmRuleRow> RuleRows(const TZmController& controller)
{
  std::vector<TZmRuleRow> rows;
  for (TZmRegRule* r : controller.RegRules.Items) {
    if (!r) continue;
    TZmRuleRow row;
    // kindWord2 gets its own text here, although Match treats it as a word.
    switch (r->Kind) {
      case kindBit: row.DataType = GetText(1260); break;
      case kindWord: row.DataType = GetText(1262); break;
      case kindDWord: row.DataType = GetText(1263); break;
      case kindWord2: row.DataType = GetText(1264); break;
      default: break;  // bytes, and rules whose text did not parse
    }
    row.Name = r->Mask;
    row.Range = RuleRange(*r);
    // The interval column stays empty for rules without numbers.
    if (r->Radix != radixNone) row.Interval = Decimal(r->Step);
    row.Description = r->Description;
    row.Rule = r;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string RuleExampleHint(const TZmRegRule& rule, int32_t stationId)
{
  const std::string station = stationId != 0 && stationId != 255 ? Decimal(stationId) + ":" : std::string();
  // Example: Min 0, Max 10, Step 5 gives D0 , D5 , D10 ... ; the dots follow whenever three texts
  // are shown, even when the third is Max. The counter is 64-bit, so n += Step near INT32_MAX
  // cannot wrap.
  std::vector<std::string> texts;
  // A step of 0 (or less) would show the first register three times.
  for (int64_t n = rule.Min; texts.size() < 3 && n <= rule.Max; n += rule.Step) {
    texts.push_back(station + rule.FormatNumber(static_cast<int32_t>(n)));
    if (rule.Step <= 0) break;
  }
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) out += (i ? " , " : "") + texts[i];
  if (texts.size() == 3) out += " ... ";
  return out;
}

std::string RuleBoundText(const TZmRegRule& rule, int32_t n)
{
  // Negative limits print as 0 except in plain decimal, which keeps the sign. The width pads only
  // the word part, and hex letters are upper case.
  const uint64_t u = n < 0 ? 0 : static_cast<uint64_t>(n);
  const int w = rule.Width > 0 ? rule.Width : 0;
  switch (rule.Radix) {
    case radixOctal: return NumberDigits(u, 8, w, false);
    case radixHex: return NumberDigits(u, 16, w, true);
    case radixDecHexBit: return NumberDigits(u / 16, 10, w, false) + NumberDigits(u % 16, 16, 0, true);
    case radixWordDotBit:
    case radixWordDotOctalBit: {
      const uint64_t per = static_cast<uint64_t>(BitsPerWord(rule.Radix));
      return NumberDigits(u / per, 10, w, false) + "." + NumberDigits(u % per, 10, 0, false);
    }
    default: return n < 0 ? Decimal(n) : NumberDigits(u, 10, w, false);
  }
}

bool ParseRegisterNumber(std::string_view text, int32_t radix, int32_t& word, int32_t& bit)
{
  // Both outputs are reset first, so bit stays 0 for radixes without one.
  word = bit = 0;
  if (text.empty()) return false;
  // Only upper-case hex letters count, so a lower-case letter is refused.
  auto digit = [](char c, int base) -> int {
    int v = c >= '0' && c <= '9' ? c - '0' : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1);
    return v >= 0 && v < base ? v : -1;
  };
  // Values beyond 32 bits are refused: a wrapped number could look in range.
  auto accumulate = [&](std::string_view part, int base, int32_t& into) {
    int64_t v = 0;
    for (char c : part) {
      int d = digit(c, base);
      if (d < 0) return false;
      v = v * base + d;
      if (v > INT32_MAX) return false;
    }
    into = static_cast<int32_t>(v);
    return true;
  };
  switch (radix) {
    case radixBinary: return accumulate(text, 2, word);
    case radixOctal: return accumulate(text, 8, word);
    case radixDecimal: return accumulate(text, 10, word);
    case radixHex: return accumulate(text, 16, word);
    // The last character is the hex bit and everything before it the decimal word: 12A gives word
    // 12, bit 10, and a lone A gives word 0, bit 10.
    case radixDecHexBit: return accumulate(text.substr(0, text.size() - 1), 10, word) && accumulate(text.substr(text.size() - 1), 16, bit);
    case radixWordDotBit:
    case radixWordDotOctalBit: {
      const size_t dot = text.find('.');
      // The dot needs digits on both sides; 100.5 gives word 100, bit 5, and the octal-bit form
      // accepts bit digits 0 to 7 only.
      if (dot == std::string_view::npos || dot == 0 || dot + 1 >= text.size()) return false;
      return accumulate(text.substr(0, dot), 10, word) &&
             accumulate(text.substr(dot + 1), radix == radixWordDotOctalBit ? 8 : 10, bit);
    }
    default: return false;
  }
}

bool RegisterDigitsValid(const TZmRegRule& rule, std::string_view digits)
{
  if (rule.Radix == radixNone) return true;
  // With a fixed width the typed text must have exactly that many characters.
  if (rule.Width > 0 && digits.size() != static_cast<size_t>(rule.Width)) return false;
  int32_t word, bit;
  if (!ParseRegisterNumber(digits, rule.Radix, word, bit)) return false;
  switch (rule.Radix) {
    case radixBinary:
    case radixOctal:
    case radixDecimal:
    case radixHex: return rule.Min <= word && word <= rule.Max;
    case radixDecHexBit:
    case radixWordDotBit:
    case radixWordDotOctalBit: {
      const int32_t per = BitsPerWord(rule.Radix);
      // Word and bit are checked separately against the word and bit parts of Min and Max: with 16
      // bits per word, Max 1615 allows words up to 100 and bits up to 15.
      return rule.Min / per <= word && word <= rule.Max / per && rule.Min % per <= bit && bit <= rule.Max % per;
    }
    default: return false;
  }
}
