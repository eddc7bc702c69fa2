#pragma once
// Texts made from protocols, controllers and register rules for the editor's
// lists and the address picker: the controller rows of a port, the register
// rows of a station, the example addresses of a rule, the printed limits of a
// rule and the register numbers typed on the picker's keypad.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TZmController;
class TZmProtocol;
class TZmRegRule;

// One controller a protocol addresses: maker, name and description.
struct TZmControllerRow {
  std::string FirmName, Name, Description;
  TZmController* Controller = nullptr;
};
std::vector<TZmControllerRow> ControllerRows(const TZmProtocol& protocol);

// One register rule of a controller: the kind (texts 1260 to 1264), the
// mask, the range of register numbers, the step and the description.
struct TZmRuleRow {
  std::string DataType, Name, Range, Interval, Description;
  TZmRegRule* Rule = nullptr;
};
std::vector<TZmRuleRow> RuleRows(const TZmController& controller);
std::string RuleRange(const TZmRegRule& rule);

// Up to three example addresses of a rule from its lowest register on, with
// the station in front unless it is 0 or the panel's own (255):
// "3:D0 , 3:D5 , 3:D10 ... ".
std::string RuleExampleHint(const TZmRegRule& rule, int32_t stationId);

// A limit of a rule printed as the address picker shows it (by Radix and
// Width; word and bit apart for the word-and-bit radixes).
std::string RuleBoundText(const TZmRegRule& rule, int32_t n);

// A register number typed on the keypad, in the notation of a radix: the
// word, and the bit for the radixes that have one (5, 6, 7). False for an
// empty text, a character the notation does not have, a missing bit part,
// a value beyond 32 bits, or a radix without numbers.
bool ParseRegisterNumber(std::string_view text, int32_t radix, int32_t& word, int32_t& bit);

// Whether typed digits make an address of the rule within its limits (the
// step is not checked). A rule without numbers (radix 4) needs none.
bool RegisterDigitsValid(const TZmRegRule& rule, std::string_view digits);
