// Whether the text of a read binding will compile, as the editor's address
// fields show it while the user types.
#include <gtest/gtest.h>

#include <memory>

#include "base/Texts.h"
#include "compiler/CheckText.h"
#include "devices/Devices.h"
#include "devices/Protocols.h"
#include "devices/RegRule.h"

TEST(CheckText, AddressesAndExpressionsResolveAgainstTheStations)
{
  TZmControllerDB& db = TZmControllerDB::Global();
  db.ClearAll();
  SetTextLookup([](int n) -> std::string {
    switch (n) {
      case 3904: return "1";
      case 3911: return "4\"LW\"d0-255";
      default: return "";
    }
  });
  db.BuildInternalController();
  std::unique_ptr<TZmDevices> devices(NewObject<TZmDevices>());
  struct Case {
    const char* text;
    int32_t regCnt;
    bool ok;
    const char* bad;
  } cases[] = {
      {"", 256, true, ""},
      {"123", 256, true, ""},
      {"LW3", 256, true, ""},
      {"LW3 + LW4 * 2", 256, true, ""},
      {"255:LW3", 256, true, ""},
      {"LW300", 256, false, "LW300"},
      {"LW3 + XY9", 256, false, "XY9"},
      {"LW3 +", 256, false, "LW3 +"},  // no expression, no address: the whole text
      {"7:LW3", 256, false, "7:LW3"},   // no station 7
      {"LW200", 100, false, "LW200"},   // beyond the model's internal registers
  };
  for (const Case& c : cases) {
    std::string bad;
    EXPECT_EQ(CheckBindingText(*devices, c.text, 4, c.regCnt, &bad), c.ok) << c.text;
    EXPECT_EQ(bad, c.bad) << c.text;
  }
  // Where a value is written or a text starts: one address, nothing else.
  struct Target {
    const char* text;
    int32_t dataType, count, kinds;
    bool ok;
  } targets[] = {
      {"", 4, 1, kindAll, true},
      {"LW3", 4, 1, kindAll, true},
      {"LW3.4", 0, 1, kindAll, true},        // a bit of a word
      {"5", 4, 1, kindAll, false},           // a constant is written nowhere
      {"LW3 + 1", 4, 1, kindAll, false},     // nor is an expression
      {"LW250", 4, 8, kindWord, false},      // eight words from 250 pass the end
      {"LW248", 4, 8, kindWord, true},
      {"LW300", 4, 1, kindAll, false},
  };
  for (const Target& t : targets) {
    std::string bad;
    EXPECT_EQ(CheckAddressText(*devices, t.text, t.dataType, t.count, t.kinds, 256, &bad), t.ok) << t.text;
    EXPECT_EQ(bad, t.ok ? "" : t.text) << t.text;
  }
  devices.reset();
  SetTextLookup(nullptr);
  db.ClearAll();
}
