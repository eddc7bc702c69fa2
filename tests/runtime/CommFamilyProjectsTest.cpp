// Every protocol family from a project: a small project with one station of
// the family compiles without errors, and its simulation polls the scripted
// controller over the in-memory line, writes a value through the panel's
// write path (with the family's extra frames) and reads it back.
#include "CommFixture.h"

namespace {

class FamilyProjects : public CommFixture {};

}  // namespace

TEST_F(FamilyProjects, EveryFamilyPollsAndWritesItsControllerFromAProject)
{
  for (int64_t family : kFamilies) {
    const uint32_t uid = static_cast<uint32_t>(family);
    const FamilyProject f = NewFamilyProject(uid);
    ASSERT_TRUE(f.Station && !f.Reg.Address.empty()) << family;
    SCOPED_TRACE(f.Protocol->Name);
    TZmStation* station = f.Station;
    const Register& reg = f.Reg;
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
