#include "compiler/Renumber.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "compiler/Parser.h"
#include "devices/Devices.h"
#include "devices/RegRule.h"
#include "devices/Resolve.h"
#include "model/AddressTexts.h"
#include "model/Project.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The station an address names by its prefix ("12:D100"), -1 without one.
int32_t NamedStation(std::string_view address, size_t& restAt)
{
  size_t i = 0;
  while (i < address.size() && IsDigit(address[i])) ++i;
  if (i == 0 || i >= address.size() || address[i] != ':') return -1;
  int32_t id = -1;
  const auto r = std::from_chars(address.data(), address.data() + i, id);
  if (r.ec != std::errc() || id > 255) return -1;
  restAt = i + 1;
  return id;
}

// Whether an address without a station lands on station 0: its controller
// takes it in one of the usual data types.
bool LandsOnStationZero(const TZmDevices& devices, std::string_view address)
{
  for (int32_t type : {4, 0, 6}) {
    const TZmResolved r = ResolveAddress(devices, address, type, 1, kindAll, 0x7FFFFFFF);
    if (r.Ok) return !r.Internal && r.Station && r.Station->ID == 0;
  }
  return false;
}

// The address with station `to` when it names `from`; false otherwise.
bool Renumbered(const TZmDevices& devices, std::string_view address, int32_t from, int32_t to, std::string& out)
{
  size_t rest = 0;
  const int32_t named = NamedStation(address, rest);
  if (named == from) {
    out = std::to_string(to) + ":" + std::string(address.substr(rest));
    return true;
  }
  if (named < 0 && from == 0 && !address.empty() && !IsDigit(address[0]) && LandsOnStationZero(devices, address)) {
    out = std::to_string(to) + ":" + std::string(address);
    return true;
  }
  return false;
}

}  // namespace

int32_t RenumberStationAddresses(TZmHMI& root, int32_t from, int32_t to)
{
  if (!root.Devices || from == to) return 0;
  const TZmDevices& devices = *root.Devices;
  int32_t count = 0;
  ForEachAddressText(root, [&](std::string& text) {
    if (text.empty()) return;
    uint32_t constant;
    if (wxParser::IsConstant(text, constant)) return;
    // An expression's operands one by one; a text the parser cannot read is
    // one address, as compiling takes it.
    std::vector<std::pair<size_t, size_t>> spans;
    if (wxParser(text, 4).Parse()) spans = wxParser::OperandSpans(text);
    else spans = {{0, text.size()}};
    std::string out;
    size_t copied = 0;
    int32_t changed = 0;
    for (auto [at, length] : spans) {
      std::string replaced;
      if (!Renumbered(devices, std::string_view(text).substr(at, length), from, to, replaced)) continue;
      out.append(text, copied, at - copied);
      out += replaced;
      copied = at + length;
      ++changed;
    }
    if (!changed) return;
    out.append(text, copied, std::string::npos);
    text = std::move(out);
    count += changed;
  });
  return count;
}
