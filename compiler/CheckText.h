#pragma once
// Checks the text of a read binding (an address or an expression) against
// a project's stations the way compiling resolves it, so an editor field can
// say at once that the text will not compile.
#include <cstdint>
#include <string>
#include <string_view>

class TZmDevices;

// True when the text compiles: empty, a constant, one address of the
// project, or an expression whose every operand is one. Otherwise `bad`
// receives the operand that does not resolve (the whole text when it is
// neither an expression nor an address).
bool CheckBindingText(const TZmDevices& devices, std::string_view text, int32_t dataType, int32_t regCnt,
                      std::string* bad = nullptr);

// True when the text is empty or one address of the project that holds
// `count` values of the data type in a register area of the accepted kinds
// (where a value is written, where a text starts). A constant or an
// expression is no such address; `bad` then receives the whole text.
bool CheckAddressText(const TZmDevices& devices, std::string_view text, int32_t dataType, int32_t count,
                      int32_t acceptedKinds, int32_t regCnt, std::string* bad = nullptr);
