/*
 * Lets an editor check binding and address texts against a project's stations without compiling:
 * each text is parsed and resolved the way the compile driver registers it. The operand or text
 * that fails is handed back through `bad`.
 */
#include "compiler/CheckText.h"

#include "compiler/Parser.h"
#include "devices/RegRule.h"
#include "devices/Resolve.h"

bool CheckBindingText(const TZmDevices& devices, std::string_view text, int32_t dataType, int32_t regCnt, std::string* bad)
{
  if (text.empty()) return true;
  uint32_t constant;
  // Constants pass before any lookup. A name must resolve as one value of its type, in any
  // register kind.
  auto resolves = [&](std::string_view name, int32_t type) {
    if (wxParser::IsConstant(name, constant)) return true;
    if (ResolveAddress(devices, name, type, 1, kindAll, regCnt).Ok) return true;
    if (bad) *bad = std::string(name);
    return false;
  };
  wxParser p(text, dataType);
  // Compiling takes a text that is no expression as one address.
  if (!p.Parse()) return resolves(text, dataType);
  for (size_t i = 0; i < p.OperandCount(); ++i)
    if (!resolves(p.OperandName(i), DataTypeOfCode(p.OperandType(i)))) return false;
  return true;
}

bool CheckAddressText(const TZmDevices& devices, std::string_view text, int32_t dataType, int32_t count,
                      int32_t acceptedKinds, int32_t regCnt, std::string* bad)
{
  if (text.empty()) return true;
  uint32_t constant;
  // A constant is refused here, unlike in CheckBindingText.
  if (!wxParser::IsConstant(text, constant) &&
      ResolveAddress(devices, text, dataType, count, acceptedKinds, regCnt).Ok)
    return true;
  if (bad) *bad = std::string(text);
  return false;
}
