// Every protocol family from a project: a small project with one station of
// the family compiles without errors, and its simulation polls the scripted
// controller over the in-memory line, writes a value through the panel's
// write path (with the family's extra frames) and reads it back.
#include "CommFixture.h"
#include "devices/FrameBuilders.h"

namespace {

const int64_t kFamilies[] = {1060208397, 1109330756, -1802544905, 1549670432, 1299925350, 1107794329, -2144545500,
                             -746424602, 400014861,  -623554634,  1134093025, -1425300559, 649066712,  -1020238619,
                             1618513948, -1087441211, 1766187480, -416042279, 1189246966,  1088095053};

struct Register {
  std::string Address;  // empty: none found
  int32_t DataType = 4;
};

// A register of the controller that the family both polls and writes:
// a word where it has one, else a bit.
Register Pick(uint32_t uid, const TZmProtocol& protocol, const TZmController& controller, const TZmStation& station)
{
  Register bit;
  for (TZmRegRule* rule : controller.RegRules.Items) {
    const int32_t dataType = rule->Kind == kindBit ? 0 : rule->Kind == kindWord ? 4 : -1;
    if (dataType < 0) continue;
    const int32_t number = rule->Min + ((rule->Max - rule->Min) / 3) / 16 * 16;
    TZmWriteFrame w;
    if (!BuildRuleWrite(uid, station, rule, number, dataType, w)) continue;
    std::vector<TZmRegItem> regs;
    const int32_t block = rule->BlockSize > 1 ? rule->BlockSize : 1, first = number - number % block;
    for (int32_t k = 0; k < block; ++k) regs.push_back({rule, rule->ProtocolAddress(first + k), 0x20000000, first + k});
    std::vector<TZmDeviceLinkItem> link;
    BuildReadFrames(protocol, station, regs, link);
    if (link.empty() || link.back().Map.size() < 2) continue;
    Register r{rule->FormatNumber(number), dataType};
    if (dataType == 4) return r;
    if (bit.Address.empty()) bit = r;
  }
  return bit;
}

class FamilyProjects : public CommFixture {};

}  // namespace

TEST_F(FamilyProjects, EveryFamilyPollsAndWritesItsControllerFromAProject)
{
  for (int64_t family : kFamilies) {
    const uint32_t uid = static_cast<uint32_t>(family);
    const TZmProtocol* protocol = TZmControllerDB::Global().FindProtocol(uid);
    ASSERT_TRUE(protocol && !protocol->ControllerRefs.empty()) << family;
    SCOPED_TRACE(protocol->Name);
    NewProject(kModel240);
    TZmDevice* d = Port(uid);
    TZmStation* station = Station(d, static_cast<uint32_t>(protocol->Station));
    const Register reg = Pick(uid, *protocol, *station->Controller(), *station);
    ASSERT_FALSE(reg.Address.empty());
    SCOPED_TRACE(reg.Address);
    const std::string address = "0:" + reg.Address;
    TZmScene* scene = AddScene(1);
    Show(scene, address)->ReadValue->DataType = static_cast<uint32_t>(reg.DataType);
    Entry(scene, address, reg.DataType);
    const auto image = Compile();

    line = TZmSerialPair(9600);
    StartWith(image, MakeResponder(uid, station->StationNum));
    ASSERT_TRUE(RunUntil(3000, [&] { return Panel().Count.Replies >= 4; }));
    const int32_t before = Value(address, reg.DataType);
    const int32_t value = reg.DataType == 0 ? !before : (before ^ 0x5A5A) & 0xFFFF;
    WriteBinding(rt(), reg.DataType, WriteRecord(1), value);
    EXPECT_TRUE(RunUntil(3000, [&] { return Value(address, reg.DataType) == value; }))
        << "still " << Value(address, reg.DataType) << " after writing " << value;
    EXPECT_EQ(Panel().Count.Writes, 1u);
    EXPECT_EQ(Panel().Count.Rejected, 0u);
    EXPECT_EQ(Panel().Count.Timeouts, 0u);
    EXPECT_EQ(controller->Rejected, 0);
  }
}
