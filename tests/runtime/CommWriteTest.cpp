// Writes through the engine: an idle port starts a queued write at once,
// writes go before the next poll, three protocols get their extra frames
// around a write, the queue takes a write with its extra frames whole or
// not at all, and a write record the panel cannot trust writes nothing.
#include "CommFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kRtu = 1060208397;
enum { kHolding = 2 };

Bytes WithCrc(Bytes b)
{
  const uint16_t crc = Crc16(b);
  b.push_back(static_cast<uint8_t>(crc));
  b.push_back(static_cast<uint8_t>(crc >> 8));
  return b;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

class Writes : public CommFixture {
protected:
  // Scene 1 holds an entry that writes `address` and reads nothing from
  // the controller, so that the port has no polling list.
  std::vector<uint8_t> EntryOnly(uint32_t protocol, const std::string& address)
  {
    TZmDevice* d = Port(protocol);
    Station(d, 1);
    TZmEditNum* e = Entry(AddScene(1), address);
    e->WriteValue->ReadValue->Expression = "5";
    return Compile();
  }
};

}  // namespace

TEST_F(Writes, AnIdlePortSendsAWriteAtOnce)
{
  const auto image = EntryOnly(kRtu, "0:HR20");
  StartWith(image, MakeResponder(kRtu, 1));
  sim->Run(300);
  EXPECT_TRUE(line.Sent(0).empty());  // nothing to poll: the port stays quiet
  WriteBinding(rt(), 4, WriteRecord(1), 777);
  sim->Run(100);
  ASSERT_EQ(peer->Requests.size(), 1u);
  EXPECT_EQ(peer->Requests[0], WithCrc({1, 6, 0, 19, 0x03, 0x09}));
  EXPECT_EQ(controller->Word(kHolding, 19), 777);
  EXPECT_EQ(Panel().Count.Writes, 1u);
  EXPECT_EQ(Panel().Count.Replies, 1u);
  EXPECT_EQ(Value("0:HR20"), 0);  // the panel's copy waits for a poll
  sim->Run(300);
  EXPECT_EQ(peer->Requests.size(), 1u);
}

TEST_F(Writes, AnExceptionToAWriteIsAFailure)
{
  const auto image = EntryOnly(kRtu, "0:HR20");
  auto responder = MakeResponder(kRtu, 1);
  TZmResponder& r = *responder;
  StartOnLine(image, [&](std::span<const uint8_t> request) {
    (void)r.Answer(request);
    return WithCrc({1, 0x86, 4});  // the controller refuses
  });
  WriteBinding(rt(), 4, WriteRecord(1), 777);
  sim->Run(100);
  EXPECT_EQ(Panel().Count.Replies, 0u);
  EXPECT_EQ(Panel().Count.Rejected, 1u);
  EXPECT_TRUE(CommTakeLinkError(rt()));
}

TEST_F(Writes, AWriteGoesBeforeTheNextPoll)
{
  TZmDevice* d = Port(kRtu);
  Station(d, 1);
  TZmScene* s = AddScene(1);
  Show(s, "0:HR10");
  Entry(s, "0:HR20");
  const auto image = Compile();
  StartWith(image, MakeResponder(kRtu, 1));
  ASSERT_TRUE(RunUntil(200, [&] { return Panel().Awaiting && !Panel().Writing && peer->Requests.size() >= 2; }));
  const size_t before = peer->Requests.size();
  WriteBinding(rt(), 4, WriteRecord(1), 4660);
  sim->Run(100);
  ASSERT_GT(peer->Requests.size(), before + 1);
  EXPECT_EQ(peer->Requests[before], WithCrc({1, 6, 0, 19, 0x12, 0x34}));  // right after the poll in flight
  EXPECT_EQ(peer->Requests[before + 1][1], 3);                            // then polling goes on
  EXPECT_EQ(controller->Word(kHolding, 19), 4660);
}

TEST_F(Writes, ThreeProtocolsPutTheirFramesAroundAWrite)
{
  struct Case {
    int64_t protocol;
    const char* address;
    int space;
    int64_t word;
    std::vector<Bytes> before, after;
  } cases[] = {
      {-1020238619, "W5", 'W', 5, {Text("@01SC0253*\r")}, {Text("@01KC49*\r")}},
      {1189246966, "D100", 0, 100, {{75, 33, 5}}, {{75, 33, 5}}},
      {1299925350, "DM100", 'D', 100, {Text("CR\r\n")}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    NewProject(kModel240);
    const uint32_t uid = static_cast<uint32_t>(c.protocol);
    const auto image = EntryOnly(uid, std::string("0:") + c.address);
    line = TZmSerialPair(9600);
    StartWith(image, MakeResponder(uid, 1));
    WriteBinding(rt(), 4, WriteRecord(1), 0x2345);
    sim->Run(300);
    const std::vector<Bytes>& got = peer->Requests;
    ASSERT_EQ(got.size(), c.before.size() + 1 + c.after.size());
    EXPECT_EQ(std::vector<Bytes>(got.begin(), got.begin() + static_cast<ptrdiff_t>(c.before.size())), c.before);
    EXPECT_EQ(std::vector<Bytes>(got.end() - static_cast<ptrdiff_t>(c.after.size()), got.end()), c.after);
    EXPECT_EQ(controller->Word(c.space, c.word), 0x2345);
    EXPECT_EQ(controller->Rejected, 0);
    EXPECT_EQ(Panel().Count.Rejected, 0u);
  }
}

TEST_F(Writes, TheQueueTakesAWriteWithItsFramesWholeOrNotAtAll)
{
  const auto image = EntryOnly(1189246966, "0:D100");
  StartWith(image, MakeResponder(1189246966, 1));
  const uint32_t record = WriteRecord(1);
  for (int i = 0; i < 30; ++i) WriteBinding(rt(), 4, record, 100 + i);
  const RtPortCounters& n = Panel().Count;
  EXPECT_EQ(n.Writes + n.Dropped, 30u);
  EXPECT_GT(n.Dropped, 0u);
  sim->Run(3000);
  // Every write that went out has its frames before and after it.
  const std::vector<Bytes>& got = peer->Requests;
  const Bytes around = {75, 33, 5};
  ASSERT_EQ(got.size(), 3 * n.Writes);
  for (size_t i = 0; i < got.size(); i += 3) {
    EXPECT_EQ(got[i], around) << i;
    EXPECT_NE(got[i + 1], around) << i;
    EXPECT_EQ(got[i + 2], around) << i;
  }
  EXPECT_EQ(controller->Word(0, 100), static_cast<uint16_t>(100 + n.Writes - 1));  // the last accepted value
}

TEST_F(Writes, WriteRecordsThePanelCannotTrustWriteNothing)
{
  const auto image = EntryOnly(kRtu, "0:HR20");
  StartWith(image, MakeResponder(kRtu, 1));
  const uint32_t record = WriteRecord(1);
  const uint32_t frame = ReadU32(rt(), record + 4);
  auto patched = [&](uint32_t at, uint32_t value) {
    std::vector<uint8_t> bad = image;
    PutU32(bad.data() + at, value);
    Reseal(bad);
    return bad;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
  } cases[] = {
      {"a frame of 0 bytes", patched(frame, 0)},
      {"a frame of 60 bytes", patched(frame, 60)},
      {"port 2", patched(record, 2)},
      {"port -1 with a frame", patched(record, 0xFFFFFFFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    line = TZmSerialPair(9600);
    StartWith(c.image, MakeResponder(kRtu, 1));
    ASSERT_EQ(rt().Error, 0);
    WriteBinding(rt(), 4, record, 777);
    sim->Run(100);
    EXPECT_TRUE(peer->Requests.empty());
    EXPECT_EQ(Value("0:HR20"), 0);
  }
  // Off-line the value stays in the panel's own memory.
  Run(image, 10);
  WriteBinding(rt(), 4, WriteRecord(1), 777);
  EXPECT_EQ(Value("0:HR20"), 777);
}
