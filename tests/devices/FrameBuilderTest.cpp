// Modbus request and write frames, and the runs registers are grouped into.
#include <gtest/gtest.h>

#include <memory>

#include "base/Crc16.h"
#include "compiler/Compiler.h"
#include "compiler/RegCollect.h"
#include "devices/Devices.h"
#include "devices/FrameBuilders.h"
#include "devices/Protocols.h"
#include "devices/RegRule.h"
#include "model/Project.h"
#include "model/Scenes.h"

namespace {

// UIDs that pick the Modbus ASCII and RTU builders; Read puts one into an otherwise empty
// TZmProtocol.
constexpr uint32_t kAscii = 1109330756, kRtu = 1060208397;

// The tests address the seven rules by position: 0 is read with function 01, 2 holds input
// registers, 3 and 6 holding registers, and rule 5 reads two registers per value.
struct Fixture {
  Fixture()
  {
    for (const char* r : {"0\"C\"d1-65536", "0\"DI\"d1-65536", "4\"IR\"d1-65536", "4\"HR\"d1-65536", "5\"ID\"d1-65535%2",
                          "5\"HD\"d1-65535%2", "4\"XR\"d1-65536"})
      TZmRegRule::Create(&rules, r);
    // Index follows position at first; rule 6 is then given Index 3, so it counts as the same area
    // as rule 3 when runs are grouped.
    for (size_t i = 0; i < rules.Count(); ++i) rules.Item(i)->Index = static_cast<int32_t>(i);
    rules.Item(6)->Index = 3;  // a second rule of the holding-register area
    station.StationNum = 1;
  }
  // Each listed address becomes one register of the chosen rule, its reference 16 bits past the
  // one before; with the default reference, the second register's is 0x20001010.
  std::vector<TZmRegItem> Regs(size_t rule, std::initializer_list<int64_t> addresses, uint32_t ref = 0x20001000)
  {
    std::vector<TZmRegItem> v;
    for (int64_t a : addresses) v.push_back({rules.Item(rule), a, ref + static_cast<uint32_t>(v.size()) * 16});
    return v;
  }
  // Only the UID of the protocol is set, and the station carries only the StationNum 1 from the
  // constructor.
  std::vector<TZmDeviceLinkItem> Read(uint32_t uid, const std::vector<TZmRegItem>& regs)
  {
    TZmProtocol p;
    p.UID = uid;
    std::vector<TZmDeviceLinkItem> link;
    BuildReadFrames(p, station, regs, link);
    return link;
  }
  TZmRegRules rules;
  TZmStation station;
};

std::string Text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

}  // namespace

TEST(FrameBuilders, ModbusAsciiReads)
{
  Fixture f;
  auto link = f.Read(kAscii, f.Regs(3, {1, 2, 3}));
  ASSERT_EQ(link.size(), 1u);
  // Register 1 goes out as start address 0000, one less than its number, followed by the count
  // 0003 and the LRC.
  EXPECT_EQ(Text(link[0].Frame), ":010300000003F9\r\n");
  // Data from position 7; the reply ":", station, function, byte count, six
  // data bytes, LRC, CR LF has 23 characters.
  EXPECT_EQ(link[0].Map, (std::vector<uint32_t>{7 + (23u << 16), 0xF0000003, 0x40001000}));
  EXPECT_EQ(f.Read(kAscii, f.Regs(3, {1, 2, 4})).size(), 2u);  // a gap ends a run
  std::vector<TZmRegItem> coils;
  for (int a = 1; a <= 300; ++a) coils.push_back({f.rules.Item(0), a, 0x20000000});
  auto c = f.Read(kAscii, coils);
  ASSERT_EQ(c.size(), 2u);
  // A coil run stops at 256, so 300 coils give one full run and a remainder of 44; the map's
  // second word carries each run's count.
  EXPECT_EQ(c[0].Map[1], 0xF0000000u + 256);
  EXPECT_EQ(c[1].Map[1], 0xF0000000u + 44);
  // The reply is 11 framing characters plus two hex characters per data byte.
  EXPECT_EQ(c[0].Map[0], 7 + ((11u + 2 * 32) << 16));  // 256 coils in 32 bytes
  EXPECT_EQ(c[1].Map[0], 7 + ((11u + 2 * 6) << 16));   // 44 coils in 6 bytes
  // Different rules of one area join; different areas never do.
  auto joined = f.Regs(3, {1, 2});
  auto second = f.Regs(6, {3});
  joined.insert(joined.end(), second.begin(), second.end());
  // Rules 3 and 6 share Index 3, so addresses 1, 2 and 3 stay in one run.
  EXPECT_EQ(f.Read(kAscii, joined).size(), 1u);
  auto mixed = f.Regs(2, {1});
  auto holding = f.Regs(3, {2});
  mixed.insert(mixed.end(), holding.begin(), holding.end());
  // Rules 2 and 3 have different Index values, so adjacent addresses still split.
  EXPECT_EQ(f.Read(kAscii, mixed).size(), 2u);
  auto pairs = f.Read(kAscii, f.Regs(5, {1}));
  EXPECT_EQ(Text(pairs[0].Frame).substr(0, 13), ":010300000002");  // a 32-bit value reads two registers
  // One 32-bit value gives four data bytes: 11 + 2 x 4 = 19 characters.
  EXPECT_EQ(pairs[0].Map[0], 7 + ((11u + 2 * 4) << 16));
  EXPECT_TRUE(f.Read(0x12345, f.Regs(3, {1})).empty());  // unknown protocol: no requests
}

TEST(FrameBuilders, ModbusRtuReads)
{
  Fixture f;
  std::vector<TZmRegItem> regs;
  // Ten consecutive holding registers, all with the same reference; the map carries that
  // reference's low bits.
  for (int a = 1; a <= 10; ++a) regs.push_back({f.rules.Item(3), a, 0x20001000});
  auto link = f.Read(kRtu, regs);
  ASSERT_EQ(link.size(), 1u);
  EXPECT_EQ(link[0].Frame, (std::vector<uint8_t>{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD}));
  // Station, function, byte count, 20 data bytes, CRC: 25 bytes.
  EXPECT_EQ(link[0].Map, (std::vector<uint32_t>{3 + (25u << 16), 0xF000000A, 0x42001000}));
  auto coils = f.Read(kRtu, f.Regs(0, {17}));
  EXPECT_EQ(coils[0].Frame[1], 0x01);
  EXPECT_EQ(coils[0].Frame[3], 16);
  // The Modbus CRC taken over a frame that already ends in its CRC comes to zero, which checks the
  // appended bytes without spelling them out.
  EXPECT_EQ(Crc16(coils[0].Frame), 0);
  // The top byte of the last map word is the area's tag: 0x14 here for the coil, 0x42 for the
  // holding registers above.
  EXPECT_EQ(coils[0].Map[2] >> 24, 0x14u);
  EXPECT_EQ(coils[0].Map[0], 3 + (6u << 16));  // one coil: one data byte
}

TEST(FrameBuilders, ModbusWrites)
{
  Fixture f;
  // Each case gives the builder, the rule's Fixture position, the count, and the frame and map
  // expected.
  struct Case {
    uint32_t uid;
    size_t rule;
    int64_t count;
    std::string frame;
    std::vector<uint32_t> map;
  } cases[] = {
      {kRtu, 3, 1, std::string("\x01\x06\x00\x63\x00\x00\x00\x00", 8), {0x42000004, 0xF1000002, 0, 6, 0x42000006}},
      {kRtu, 0, 1, std::string("\x01\x05\x00\x63\x00\x00\x00\x00", 8), {0x1A000004, 0xF1000002, 0, 6, 0x42000006}},
      {kRtu, 5, 1, std::string("\x01\x10\x00\x63\x00\x02\x04\x00\x00\x00\x00\x00\x00", 13), {0x82000007, 0xF1000002, 0, 11, 0x4200000B}},
      {kRtu, 0, 10, std::string("\x01\x0F\x00\x63\x00\x0A\x02\x00\x00\x00\x00", 11),
       {0xF000000A, 0x14000007, 0xF1000002, 0, 9, 0x42000009}},
      {kAscii, 3, 1, std::string(":01060063\0\0\0\0", 13) + "96\r\n", {0x40000009, 0xF1000003, 1, 13, 0x2000000D}},
      {kAscii, 5, 1, std::string(":01100063000204") + std::string(8, '\0') + "86\r\n",
       {0xF0000001, 0x8000000F, 0xF1000003, 1, 23, 0x20000017}},
  };
  // Every case writes at ProtocolAddress 100, which appears as 0x63, one less; the value bytes are
  // zeros, and the low bits of the map words match frame positions, e.g. 4 where a function 06
  // value starts and 6 bytes before the CRC.
  for (const auto& c : cases) {
    TZmWriteTarget t;
    t.Station = &f.station;
    t.Rule = f.rules.Item(c.rule);
    t.ProtocolAddress = 100;
    t.Count = c.count;
    TZmWriteFrame w;
    // A true result alone does not mean that a frame was built, as the input-register case below
    // shows.
    ASSERT_TRUE(BuildWriteFrame(c.uid, t, w));
    EXPECT_EQ(Text(w.Frame), c.frame) << c.uid << " " << c.rule;
    EXPECT_EQ(w.Map, c.map) << c.uid << " " << c.rule;
  }
  TZmWriteTarget readOnly;
  readOnly.Station = &f.station;
  readOnly.Rule = f.rules.Item(2);
  TZmWriteFrame w;
  EXPECT_TRUE(BuildWriteFrame(kRtu, readOnly, w));  // input registers cannot be written
  EXPECT_TRUE(w.Frame.empty());
  // Only the unknown UID makes BuildWriteFrame return false; the target is the same as in the case
  // above.
  EXPECT_FALSE(BuildWriteFrame(0x12345, readOnly, w));
}

TEST(FrameBuilders, PortLinksOfAScene)
{
  // The controller database is global; it is cleared here and again at the end, so no protocol or
  // controller from this test is seen by another.
  TZmControllerDB& db = TZmControllerDB::Global();
  db.ClearAll();
  auto p = std::make_unique<TZmProtocol>();
  p->UID = kRtu;
  p->MinStationNum = 1;
  p->MaxStationNum = 247;
  bool created;
  TZmController* c = db.ControllerFor(77, created);
  // The controller's holding-register rule gets Index 3, matching the area the tests above use for
  // holding registers.
  TZmRegRule::Create(&c->RegRules, "4\"HR\"d1-65536")->Index = 3;
  p->ControllerRefs.push_back(c);
  db.Protocols.push_back(std::move(p));
  std::unique_ptr<TZmHMI> root(NewObject<TZmHMI>());
  TZmDevice* d = TZmDevice::Create(root->Devices);
  d->Type = 15;
  d->ProtocolRefUID = kRtu;
  // The station's controller is the one listed in the protocol's ControllerRefs, which links the
  // device to the RTU protocol.
  TZmStation::Create(d)->SetController(c);
  TZmScene* scene = TZmScene::Create(TZmSceneGroup::Create(root->SceneGroups));
  scene->ID = 5;
  // A second scene in the same group that reports no registers, so it should get no link offset.
  TZmScene* quiet = TZmScene::Create(root->SceneGroups->Item(0));
  quiet->ID = 6;
  TZmCompileDriver comp;
  comp.Project = root.get();
  comp.CurrentScene = scene;
  // All three registers are reported while scene 5 is current, so they all belong to it.
  for (const char* a : {"HR1", "HR2", "HR3"}) ASSERT_TRUE(comp.Report(nullptr, 0, true, 1, a, kindAll, 4, true));
  // Layout places the registers from byte 512, which shows up in the map as bit address 512 << 3.
  comp.Registers->Layout(512);
  comp.SceneRegisters->WritePortLinks(comp, *comp.Registers);
  ASSERT_EQ(comp.SceneLinks.count(5), 1u);
  EXPECT_EQ(comp.SceneLinks.count(6), 0u);  // polls nothing: offset 0
  const auto& img = comp.Output().Buffer();
  uint32_t at = comp.SceneLinks[5];
  // The scene's link record begins with the port count, then the offset of each port's record in
  // the image.
  EXPECT_EQ(GetU32(&img[at]), 1u);  // one port
  uint32_t link = GetU32(&img[at + 4]);
  EXPECT_EQ(GetU32(&img[link]), 0u);      // port index
  EXPECT_EQ(GetU32(&img[link + 4]), 1u);  // one request
  uint32_t item = GetU32(&img[link + 8]);
  // Each request item holds the offsets of its frame and of its map within the same image.
  uint32_t frame = GetU32(&img[item]), map = GetU32(&img[item + 4]);
  // A stored frame starts with its 32-bit length, 8 for this RTU read, followed by its bytes.
  EXPECT_EQ(GetU32(&img[frame]), 8u);
  EXPECT_EQ(img[frame + 4 + 5], 3);  // three registers
  // The map follows the frame directly: 4 length bytes plus 8 frame bytes puts it at frame + 12.
  EXPECT_EQ(map, frame + 12);
  EXPECT_EQ(GetU32(&img[map + 12]), 0x42000000u | (512u << 3));  // tag and the place in memory
  db.ClearAll();
}
