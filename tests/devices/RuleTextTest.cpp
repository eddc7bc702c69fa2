// Texts for the editor's port, station and address-picker views: controller
// and register rows, example addresses, printed limits, typed register
// numbers; the station pages' choices and a port's change of protocol.
#include <gtest/gtest.h>

#include <memory>

#include "base/Texts.h"
#include "devices/Devices.h"
#include "devices/Model.h"
#include "devices/Protocols.h"
#include "devices/RuleText.h"

namespace {

// Parses a format text into a fresh rule the caller owns, so a case can change Max or Step without
// touching another case's rule.
std::unique_ptr<TZmRegRule> Rule(const std::string& text)
{
  std::unique_ptr<TZmRegRule> r(new TZmRegRule());
  r->ParseFormat(text);
  return r;
}

}  // namespace

TEST(RuleText, RegisterRowsShowKindMaskRangeAndStep)
{
  // Captions come from the global text lookup, and this stub answers only ids 1260 to 1264, as
  // "kind<id>". An expected DataType therefore shows which caption id the rule's kind picked, and
  // an empty one shows it picked none in that range.
  SetTextLookup([](int n) -> std::string { return n >= 1260 && n <= 1264 ? "kind" + std::to_string(n) : ""; });
  TZmController c;
  // The mask is the prefix plus one placeholder per digit of the bound, and the number after % is
  // the step: 5"H"x0-FFFF%2 gives "H" and four 'x' for "Hxxxx", with step 2.
  struct Case {
    const char* text;
    const char* kind;
    const char* mask;
    const char* range;
    const char* step;
  } cases[] = {
      {"0\"X\"o0-377", "kind1260", "Xooo", "0 - 377", "1"},
      {"4\"D\"d0000-9999", "kind1262", "Dnnnn", "0 - 9999", "1"},
      {"5\"H\"x0-FFFF%2", "kind1263", "Hxxxx", "0 - FFFF", "2"},
      {"P\"C\"d0-199", "kind1264", "Cnnn", "0 - 199", "1"},
      {"3\"B\"d0-99", "", "Bnn", "0 - 99", "1"},  // bytes have no caption
      {"0\"R\"m0-9999F", "kind1260", "Rnnnnx", "00 - 9999F", "1"},
      {"0\"M\"e10-1599", "kind1260", "Mnn.nn", "0.10 - 99.15", "1"},  // bounds split into word and bit
      {"0\"T\"t0-77", "kind1260", "Tn.nn", "0.0 - 9.5", "1"},
      {"4\"SV\"", "kind1262", "SV", " ", ""},  // a fixed address has no range or step
  };
  // Create appends in table order, so row i must belong to RegRules.Item(i), which the loop
  // checks.
  for (const Case& k : cases) TZmRegRule::Create(&c.RegRules, k.text);
  std::vector<TZmRuleRow> rows = RuleRows(c);
  ASSERT_EQ(rows.size(), std::size(cases));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    EXPECT_EQ(rows[i].DataType, cases[i].kind);
    EXPECT_EQ(rows[i].Name, cases[i].mask);
    EXPECT_EQ(rows[i].Range, cases[i].range);
    EXPECT_EQ(rows[i].Interval, cases[i].step);
    EXPECT_EQ(rows[i].Rule, c.RegRules.Item(i));
  }
  // The lookup is global, so clearing it keeps the stub's captions out of later tests.
  SetTextLookup(nullptr);

  TZmProtocol p;
  TZmController k1, k2;
  k1.FirmName = "Maker";
  k1.Name = "K1";
  k1.Description = "first";
  k2.Name = "K2";
  p.ControllerRefs = {&k1, &k2, &k1};  // references may repeat
  // One row comes per reference, in order, so the repeated k1 yields its own third row pointing at
  // the same controller.
  std::vector<TZmControllerRow> list = ControllerRows(p);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].FirmName, "Maker");
  EXPECT_EQ(list[0].Name, "K1");
  EXPECT_EQ(list[0].Description, "first");
  EXPECT_EQ(list[1].Controller, &k2);
  EXPECT_EQ(list[2].Controller, &k1);
}

TEST(RuleText, ExampleHintShowsUpToThreeAddresses)
{
  auto d = Rule("4\"D\"d0-10%5");
  // With Min 0, Max 10 and step 5 the examples are 0, 5 and 10. Station 3 prefixes each with "3:",
  // and a third example brings the trailing " ... ".
  EXPECT_EQ(RuleExampleHint(*d, 3), "3:D0 , 3:D5 , 3:D10 ... ");
  EXPECT_EQ(RuleExampleHint(*d, 0), "D0 , D5 , D10 ... ");
  EXPECT_EQ(RuleExampleHint(*d, 255), "D0 , D5 , D10 ... ") << "the panel's own memory takes no station";
  // Examples past Max are dropped: Max 4 keeps only 0, and Max 5 keeps 0 and 5. With fewer than
  // three examples there is no ellipsis.
  d->Max = 4;
  EXPECT_EQ(RuleExampleHint(*d, 3), "3:D0");
  d->Max = 5;
  EXPECT_EQ(RuleExampleHint(*d, 3), "3:D0 , 3:D5");
  d->Step = 0;  // a step of 0 from a file: one example, not three of the same
  EXPECT_EQ(RuleExampleHint(*d, 3), "3:D0");
  // An e rule prints n as word n/16 and bit n%16, so step 1 walks the bit: 0, 1 and 2 become M0.0,
  // M0.1 and M0.2.
  EXPECT_EQ(RuleExampleHint(*Rule("0\"M\"e0-1599"), 1), "1:M0.0 , 1:M0.1 , 1:M0.2 ... ");
}

TEST(RuleText, BoundsPrintAsTheAddressPickerShowsThem)
{
  struct Case {
    const char* text;
    int32_t n;
    const char* shown;
  } cases[] = {
      {"0\"X\"o0-377", 255, "377"},      {"0\"X\"o000-377", 8, "010"},   {"4\"D\"d0-9999", 42, "42"},
      {"4\"D\"d0000-9999", 42, "0042"},  {"4\"H\"x0-FFFF", 255, "FF"},   {"4\"H\"x0000-FFFF", 255, "00FF"},
      {"0\"R\"m0-9999F", 175, "10F"},    {"0\"R\"m00000-9999F", 175, "00010F"},  // w digits for the word, then the bit
      {"0\"M\"e0-1599", 207, "12.15"},  {"0\"T\"t0-77", 15, "1.7"},     {"0\"B\"b0-1111", 5, "5"},
  };
  // The width comes from the lower bound as written, so o000 pads 8 to "010". The e rule splits
  // 207 into 12.15 (12*16+15), and the t rule splits 15 into 1.7 (1*8+7).
  for (const Case& k : cases) EXPECT_EQ(RuleBoundText(*Rule(k.text), k.n), k.shown) << k.text;
}

TEST(RuleText, TypedRegisterNumbers)
{
  // Under radixDecHexBit the last character is a hex bit and the rest a decimal word, so "10F" is
  // word 10, bit 15, and "A1" fails. "4294967301" is 2^32+5 and must fail rather than wrap.
  struct Case {
    const char* text;
    int32_t radix;
    bool ok;
    int32_t word, bit;
  } cases[] = {
      {"101", radixBinary, true, 5, 0},       {"12", radixBinary, false, 0, 0},
      {"17", radixOctal, true, 15, 0},        {"18", radixOctal, false, 0, 0},
      {"0100", radixDecimal, true, 100, 0},   {"", radixDecimal, false, 0, 0},
      {"1F", radixHex, true, 31, 0},          {"1f", radixHex, false, 0, 0},  // upper case only
      {"10F", radixDecHexBit, true, 10, 15},  {"F", radixDecHexBit, true, 0, 15},  {"1G", radixDecHexBit, false, 0, 0},
      {"A1", radixDecHexBit, false, 0, 0},    {"12.5", radixWordDotBit, true, 12, 5},
      {"12.", radixWordDotBit, false, 0, 0},  {"12.5.1", radixWordDotBit, false, 0, 0}, {"12", radixWordDotBit, false, 0, 0},
      {".5", radixWordDotBit, false, 0, 0},   {"3.7", radixWordDotOctalBit, true, 3, 7},
      {"3.8", radixWordDotOctalBit, false, 0, 0}, {"5", radixNone, false, 0, 0},
      {"2147483647", radixDecimal, true, 2147483647, 0},
      {"4294967301", radixDecimal, false, 0, 0},  // would wrap to 5
  };
  for (const Case& k : cases) {
    // Both outputs start at -1 so that a success leaving one unset is caught.
    int32_t word = -1, bit = -1;
    EXPECT_EQ(ParseRegisterNumber(k.text, k.radix, word, bit), k.ok) << k.text << " radix " << k.radix;
    if (k.ok) {
      EXPECT_EQ(word, k.word) << k.text;
      EXPECT_EQ(bit, k.bit) << k.text;
    }
  }
}

TEST(RuleText, TypedDigitsMustMakeAnAddressWithinTheLimits)
{
  auto d4 = Rule("4\"D\"d0000-9999");
  auto d = Rule("4\"D\"d10-200");
  auto m = Rule("0\"M\"e0-1599");
  auto r = Rule("0\"R\"m0-99F");
  // The result must lie in Min..Max. For m, "100.0" is 1600, past 1599. For r, "100" reads as word
  // 10, bit 0, which is 160 and fits, while "100F" is 1615, past 99F (1599). "4294967306" would
  // wrap to 10, inside d's range.
  struct Case {
    TZmRegRule* rule;
    const char* digits;
    bool valid;
  } cases[] = {
      {d4.get(), "0100", true}, {d4.get(), "100", false},  // the width is exact
      {d.get(), "10", true},    {d.get(), "200", true},    {d.get(), "9", false},  {d.get(), "201", false},
      {m.get(), "12.5", true},  {m.get(), "99.15", true},  {m.get(), "12.16", false}, {m.get(), "100.0", false},
      {r.get(), "99F", true},   {r.get(), "100F", false}, {r.get(), "100", true},
      {d.get(), "4294967306", false},
  };
  for (const Case& k : cases) EXPECT_EQ(RegisterDigitsValid(*k.rule, k.digits), k.valid) << k.rule->Format << " " << k.digits;
  EXPECT_TRUE(RegisterDigitsValid(*Rule("4\"SV\""), "")) << "a fixed address needs no digits";
}

TEST(RuleText, DescriptionLinesAndModelNames)
{
  // Items split at spaces and commas. A comma followed by a space gives no empty item, but ",,"
  // keeps one. Quoted text stays whole, and blank input gives no items.
  EXPECT_EQ(DescriptionLines("two words"), (std::vector<std::string>{"two", "words"}));
  EXPECT_EQ(DescriptionLines("320x240, 16 colours"), (std::vector<std::string>{"320x240", "16", "colours"}));
  EXPECT_EQ(DescriptionLines("\"320 x 240 pixels\",\"two ports\""),
            (std::vector<std::string>{"320 x 240 pixels", "two ports"}));
  EXPECT_EQ(DescriptionLines("a,,b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(DescriptionLines("  "), std::vector<std::string>{});

  TZmModels models;
  for (const char* name : {"B", "A"}) {
    auto m = std::make_unique<TZmModel>();
    m->Name = name;
    models.Add(std::move(m));
  }
  // Names keeps the order of adding, not sorted, and pairs each name with its model.
  auto names = models.Names();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].first, "B");
  EXPECT_EQ(names[1].first, "A");
  EXPECT_EQ(names[1].second, models.Item(1));
}

TEST(RuleText, StationChoicesAndAChangeOfProtocol)
{
  // The database is process-wide, so it is cleared before and after this test.
  TZmControllerDB& db = TZmControllerDB::Global();
  db.ClearAll();
  auto protocol = std::make_unique<TZmProtocol>();
  protocol->UID = 21;
  protocol->MinStationNum = 1;
  protocol->MaxStationNum = 4;
  protocol->BaudRate = 19200;
  protocol->RS232 = 1;
  protocol->DataBit = 3;
  protocol->StopBit = 1;
  protocol->Parity = 2;
  protocol->Delay = 10;
  protocol->Timeout = 500;
  protocol->RetryCount = 2;
  const TZmProtocol* p = protocol.get();
  db.Protocols.push_back(std::move(protocol));
  std::unique_ptr<TZmDevices> devices(NewObject<TZmDevices>());
  TZmDevice* port = TZmDevice::Create(devices.get());
  TZmDevice* other = TZmDevice::Create(devices.get());
  // ChooseProtocol copies the serial settings into the port: baud into setup0, then RS232,
  // DataBit, StopBit and Parity into setup bytes 0 to 3, then delay, timeout and retry count.
  port->ChooseProtocol(p);
  other->SetProtocol(p);
  EXPECT_EQ(port->CommSetup.setup0, 19200u);
  EXPECT_EQ(port->SetupByte(0), 1);
  EXPECT_EQ(port->SetupByte(1), 3);
  EXPECT_EQ(port->SetupByte(2), 1);
  EXPECT_EQ(port->SetupByte(3), 2);
  EXPECT_EQ(port->CommSetup.delay, 10u);
  EXPECT_EQ(port->CommSetup.timeout, 500u);
  EXPECT_EQ(port->CommSetup.reTryCnt, 2u);

  TZmStation* a = TZmStation::Create(port);  // ID 0, bus 1
  TZmStation* b = TZmStation::Create(port);  // ID 1, bus 2
  TZmStation* c = TZmStation::Create(other); // ID 2, bus 1 on the other port
  ASSERT_TRUE(a && b && c);
  // IDs 0 to 15 are offered, minus those held on any port: a has 0 and c has 2, while b keeps its
  // own 1. That leaves 1, 3, 4 … 15, which is 14 values.
  std::vector<int32_t> ids = b->IdChoices();
  ASSERT_EQ(ids.size(), 14u);
  EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.begin() + 3), (std::vector<int32_t>{1, 3, 4}));
  EXPECT_EQ(ids.back(), 15);
  EXPECT_EQ(b->StationNumChoices(), (std::vector<uint32_t>{2, 3, 4})) << "numbers of the other port do not count";
  // A typed ID may lie outside the offered 0 to 15, as 200 does, but 255 and negatives are
  // refused.
  EXPECT_TRUE(b->IdAcceptable(1));
  EXPECT_TRUE(b->IdAcceptable(200));
  EXPECT_FALSE(b->IdAcceptable(2)) << "another port's station has it";
  EXPECT_FALSE(b->IdAcceptable(255));
  EXPECT_FALSE(b->IdAcceptable(-1));
  // A station number must be in the protocol's 1 to 4 and unused on the same port, where a holds
  // 1.
  EXPECT_TRUE(b->StationNumAcceptable(4));
  EXPECT_FALSE(b->StationNumAcceptable(1));
  EXPECT_FALSE(b->StationNumAcceptable(5)) << "beyond the protocol's range";
  // Stations 0 to 15 all used: a station is offered only its own ID.
  for (int32_t id = 3; id <= 15; ++id) {
    // These are pushed straight onto the other port, so with a and c every ID from 0 to 15 except
    // b's own is taken.
    auto* s = NewObject<TZmStation>();
    s->Owner = other;
    s->ID = id;
    other->Stations.push_back(s);
  }
  EXPECT_EQ(b->IdChoices(), std::vector<int32_t>{1});

  port->ChooseProtocol(nullptr);  // no protocol: the stations go, the settings stay
  EXPECT_TRUE(port->Stations.empty());
  EXPECT_EQ(port->ProtocolRefUID, 0u);
  EXPECT_EQ(port->CommSetup.setup0, 19200u);
  // The devices are released before the database is cleared, so no port outlives the protocol it
  // points to.
  devices.reset();
  db.ClearAll();
}
