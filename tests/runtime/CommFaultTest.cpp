// Every protocol family on a faulty line: a controller that goes silent for
// good or for a while, answers late, or answers garbage. Whatever the line
// does, the panel shows the communication-error scene when it should, comes
// back by itself with the right values once the controller answers, sends
// nothing but its compiled frames (every byte it put on the line is checked
// against the frame records of the image and the write frames it queued),
// and never holds a value the controller did not send for that register.
#include <algorithm>

#include "CommFixture.h"
#include "base/Checksum.h"
#include "model/SystemScenes.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kAnswerMs = 300;
constexpr int32_t kRetries = 2;

enum class Fault {
  SilentForGood,
  SilentThenBack,  // two requests with their retries go unanswered
  LateOnce,        // one answer 1.5 answer times late
  BadChecksum,
  GarbageBefore,
  GarbageInside,
  GarbageAfter,
  CutShort,
  Doubled,
  Bursts,         // the line hands over a few bytes at a time, with gaps
  WriteInOutage,  // a value written while the controller is silent
};

struct FaultCase {
  const char* What;
  Fault F;
};

const FaultCase kFaults[] = {
    {"silent for good", Fault::SilentForGood},
    {"silent for two requests, then answering", Fault::SilentThenBack},
    {"one answer late by 1.5 answer times", Fault::LateOnce},
    {"a bad checksum", Fault::BadChecksum},
    {"garbage before a frame", Fault::GarbageBefore},
    {"garbage inside a frame", Fault::GarbageInside},
    {"garbage after a frame", Fault::GarbageAfter},
    {"an answer cut short", Fault::CutShort},
    {"an answer doubled", Fault::Doubled},
    {"bursts with gaps", Fault::Bursts},
    {"a write queued while the controller is silent", Fault::WriteInOutage},
};

std::string Hex(std::span<const uint8_t> b)
{
  std::string s;
  char t[4];
  for (uint8_t c : b) {
    std::snprintf(t, sizeof t, "%02X ", c);
    s += t;
  }
  return s;
}

class FaultyLine : public CommFixture, public ::testing::WithParamInterface<int64_t> {
protected:
  void SetUp() override
  {
    CommFixture::SetUp();
    uid = static_cast<uint32_t>(GetParam());
    protocol = TZmControllerDB::Global().FindProtocol(uid);
    ASSERT_TRUE(protocol && !protocol->ControllerRefs.empty());
    FastAlarmScan();
    TZmDevice* d = Port(uid, 0, 9600, kAnswerMs, kRetries);
    TZmStation* station = Station(d, static_cast<uint32_t>(protocol->Station));
    stationNum = station->StationNum;
    reg = Pick(uid, *protocol, *station->Controller(), *station);
    ASSERT_FALSE(reg.Address.empty());
    // A second register of the same area, polled by a request of its own.
    const int32_t step = 3 * std::max(reg.Block, 16);
    const int32_t other = reg.Number + step <= reg.Rule->Max ? reg.Number + step : reg.Number - step;
    ASSERT_GE(other, reg.Rule->Min);
    addressA = "0:" + reg.Address;
    addressB = "0:" + reg.Rule->FormatNumber(other);
    TZmScene* scene = AddScene(1);
    Show(scene, addressA)->ReadValue->DataType = static_cast<uint32_t>(reg.DataType);
    Show(scene, addressB, 20)->ReadValue->DataType = static_cast<uint32_t>(reg.DataType);
    Entry(scene, addressA, reg.DataType);
    AddSystemScenes(*root, *model());
    image = Compile();
    for (size_t i = 0; i < protocol->CheckArray.Count(); ++i)
      if (const uint32_t w = protocol->CheckArray.Element(i), top = w >> 24; top == 0x20 || top == 0x21 || top == 0x41 || top == 0x42)
        checksumAt = w & 0xFFFFFF;

    // The values a clean line gives.
    line = TZmSerialPair(9600);
    StartWith(image, MakeResponder(uid, stationNum));
    sim->Run(3000);
    valueA = Value(addressA, reg.DataType);
    valueB = Value(addressB, reg.DataType);
    ASSERT_NE(valueA, valueB) << "the two registers must tell their replies apart";
    ASSERT_GT(Panel().Count.Replies, 4u);
  }
  const TZmModel* model() { return TZmModels::Global().Find(kModel240); }

  // Everything the panel sent is a sequence of whole allowed frames.
  void ExpectOnlyCompiledFrames(const std::vector<Bytes>& allowed)
  {
    const Bytes& sent = line.Sent(0);
    for (size_t at = 0; at < sent.size();) {
      size_t best = 0;
      for (const Bytes& f : allowed)
        if (f.size() > best && at + f.size() <= sent.size() && std::equal(f.begin(), f.end(), sent.begin() + at)) best = f.size();
      if (!best) {
        ADD_FAILURE() << "byte " << at << " of what the panel sent is no compiled frame: "
                      << Hex(std::span(sent).subspan(at, std::min<size_t>(32, sent.size() - at)));
        return;
      }
      at += best;
    }
  }
  // Changes one answer the way the fault says; the answer's number among
  // those that carry data.
  uint64_t Shape(const FaultCase& c, const Bytes& request, Bytes& reply)
  {
    const bool data = std::find(dataFrames.begin(), dataFrames.end(), request) != dataFrames.end();
    if (c.F == Fault::SilentThenBack || c.F == Fault::WriteInOutage) {
      if (silenced < 2 * (1 + kRetries)) {
        ++silenced;
        reply.clear();
      }
      return 0;
    }
    if (!data || reply.empty() || dataAnswers++ != 1) return 0;
    switch (c.F) {
      case Fault::LateOnce: return 1500 * kAnswerMs;
      case Fault::BadChecksum: reply[reply.size() - checksumAt] ^= 0x01; break;
      case Fault::GarbageBefore: reply.insert(reply.begin(), {0x00, 0x5A, 0xA5}); break;
      case Fault::GarbageInside: reply.insert(reply.begin() + static_cast<ptrdiff_t>(reply.size() / 2), {0x55, 0xAA}); break;
      case Fault::GarbageAfter: reply.insert(reply.end(), {0x55, 0xAA, 0x00}); break;
      case Fault::CutShort: reply.resize(reply.size() / 2); break;
      case Fault::Doubled: reply.insert(reply.end(), reply.begin(), reply.end()); break;
      default: break;
    }
    return 0;
  }

  uint32_t uid = 0;
  const TZmProtocol* protocol = nullptr;
  uint32_t stationNum = 0;
  Register reg;
  std::string addressA, addressB;
  std::vector<uint8_t> image;
  uint32_t checksumAt = 0;  // the checksum's distance from the reply's end, 0: none
  int32_t valueA = 0, valueB = 0;
  std::vector<Bytes> dataFrames;
  int silenced = 0, dataAnswers = 0;
};

}  // namespace

TEST_P(FaultyLine, RecoversSendsOnlyItsFramesAndStoresOnlyValidAnswers)
{
  for (const FaultCase& c : kFaults) {
    // Families without a checksum cannot tell a changed byte.
    if (!checksumAt && (c.F == Fault::BadChecksum || c.F == Fault::GarbageInside)) continue;
    SCOPED_TRACE(c.What);
    silenced = dataAnswers = 0;
    line = TZmSerialPair(9600);
    if (c.F == Fault::Bursts) {
      TZmSerialPair::LineFaults f;
      f.BurstMs = 12;
      f.BurstBytes = 6;
      line.SetLineFaults(1, f);
    }
    StartWith(image, MakeResponder(uid, stationNum));
    std::vector<Bytes> allowed = PollFrames();
    dataFrames.clear();
    for (const Bytes& f : allowed)
      if (f.size() > 3 || uid != 1189246966) dataFrames.push_back(f);  // not the exchange opener 75, 33, 5
    if (c.F == Fault::SilentForGood) peer->Silent = true;
    peer->Shape = [&](size_t n, Bytes& reply) { return Shape(c, peer->Requests[n], reply); };

    const int32_t written = reg.DataType == 0 ? !valueA : (valueA ^ 0x5A5A) & 0xFFFF;
    bool wrong = false, errorScene = false;
    EachMs = [&](uint64_t now) {
      if (c.F == Fault::WriteInOutage && now == 100) {
        WriteBinding(rt(), reg.DataType, WriteRecord(1), written);
        for (Bytes& f : QueuedFrames()) allowed.push_back(f);
      }
      errorScene = errorScene || SceneNumber(rt()) == 245;
      const int32_t a = Value(addressA, reg.DataType), b = Value(addressB, reg.DataType);
      const bool okA = a == 0 || a == valueA || (c.F == Fault::WriteInOutage && a == written);
      if (!wrong && (!okA || (b != 0 && b != valueB))) {
        wrong = true;
        ADD_FAILURE() << "at " << now << " ms the panel holds " << a << ", " << b << " for " << valueA << ", " << valueB;
      }
    };
    if (c.F == Fault::SilentForGood) {
      sim->Run(3000);
      EXPECT_TRUE(errorScene);
      EXPECT_EQ(Value(addressA, reg.DataType), 0);
      EXPECT_GT(Panel().Count.Timeouts, 0u);
    } else {
      sim->Run(8000);
      if (c.F == Fault::SilentThenBack || c.F == Fault::WriteInOutage) {
        EXPECT_TRUE(errorScene);
      }
      // Back on its scene, polling, with the controller's values.
      EXPECT_EQ(SceneNumber(rt()), 1);
      const uint32_t replies = Panel().Count.Replies;
      sim->Run(1000);
      EXPECT_GT(Panel().Count.Replies, replies + 2);
      const int32_t a = Value(addressA, reg.DataType);
      EXPECT_TRUE(a == valueA || (c.F == Fault::WriteInOutage && a == written)) << a;
      EXPECT_EQ(Value(addressB, reg.DataType), valueB);
      EXPECT_EQ(SceneNumber(rt()), 1);
    }
    ExpectOnlyCompiledFrames(allowed);
    EachMs = nullptr;
    if (HasFailure()) return;  // one family's first failing case tells enough
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, FaultyLine, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<int64_t>& info) {
                           return "uid" + std::string(info.param < 0 ? "m" : "") + std::to_string(std::llabs(info.param));
                         });

namespace {

constexpr uint32_t kRtu = 1060208397, kStxHex = 1107794329;
enum { kHolding = 2 };

Bytes WithCrc(Bytes b)
{
  const uint16_t crc = Crc16(b);
  b.push_back(static_cast<uint8_t>(crc));
  b.push_back(static_cast<uint8_t>(crc >> 8));
  return b;
}

class Replies : public CommFixture {
protected:
  // The panel against a controller whose every answer goes through `change`.
  void Against(const std::vector<uint8_t>& image, uint32_t protocol, std::function<Bytes(const Bytes&)> change)
  {
    StartWith(image, MakeResponder(protocol, 1));
    peer->Shape = [change](size_t, Bytes& reply) {
      reply = change(reply);
      return uint64_t(0);
    };
  }
};

}  // namespace

// A scene the image gives no polling list (its slot holds 0, as every
// system scene's does) leaves the ports without one: the bytes at address 0
// are the header, never a list, whatever they hold.
TEST_F(Replies, AScenesEmptyListSlotNamesNoList)
{
  FastAlarmScan();
  Station(Port(kRtu, 0, 9600, 100, 0), 1);
  Show(AddScene(1), "0:HR10");
  AddScene(2);
  auto image = Compile();
  // The header's first words as a table of one list at 8, whose port word
  // (at 8) is 0: what a header read as a list would look like.
  PutU32(image.data(), 1);
  PutU32(image.data() + 4, 8);
  PutU32(image.data() + 8, 0);
  PutU32(image.data() + 12, 1);
  Reseal(image);
  StartWith(image, MakeResponder(kRtu, 1));
  sim->Run(100);
  ASSERT_NE(Panel().PollingList, 0u);
  GotoScene(rt(), 2, 0);
  EXPECT_EQ(Panel().PollingList, 0u);
  const size_t before = line.Sent(0).size();
  sim->Run(500);
  EXPECT_LE(line.Sent(0).size(), before + 8);  // at most the request in flight again
}

// A Modbus RTU reply whose length and CRC are right but whose byte count is
// not the count of data bytes it carries is refused.
TEST_F(Replies, ARtuByteCountThatDisagreesIsRefused)
{
  Station(Port(kRtu), 1);
  Show(AddScene(1), "0:HR10");
  const auto image = Compile();
  for (const uint8_t count : {0xFF, 1, 3, 0}) {
    SCOPED_TRACE(static_cast<int>(count));
    line = TZmSerialPair(9600);
    Against(image, kRtu, [count](const Bytes& r) { return WithCrc({r[0], r[1], count, r[3], r[4]}); });
    sim->Run(500);
    EXPECT_EQ(Panel().Count.Replies, 0u);
    EXPECT_GT(Panel().Count.Rejected, 2u);
    EXPECT_EQ(Value("0:HR10"), 0);
  }
  line = TZmSerialPair(9600);
  Against(image, kRtu, [](const Bytes& r) { return r; });
  sim->Run(500);
  EXPECT_GT(Panel().Count.Replies, 2u);
  EXPECT_EQ(Panel().Count.Rejected, 0u);
}

// A reply of the STX family with hexadecimal addresses that carries one
// data byte fewer than the map asks for, with a right checksum, is refused:
// the ETX and checksum characters are never decoded as data.
TEST_F(Replies, AReplyShorterThanItsMapsDataIsRefused)
{
  const TZmProtocol* protocol = TZmControllerDB::Global().FindProtocol(kStxHex);
  ASSERT_TRUE(protocol);
  TZmStation* station = Station(Port(kStxHex), 1);
  const Register reg = Pick(kStxHex, *protocol, *station->Controller(), *station);
  ASSERT_EQ(reg.DataType, 4);
  Show(AddScene(1), "0:" + reg.Address);
  const auto image = Compile();
  auto shorter = [](const Bytes& r) {
    if (r.size() < 8) return r;  // STX, at least two data bytes, ETX, sum
    std::string data(r.begin() + 1, r.end() - 5);  // one byte (two digits) fewer
    data += '\x03';
    const std::string sum = HexPair(Checksum(checkSum8, data));
    Bytes out = {2};
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), sum.begin(), sum.end());
    return out;
  };
  Against(image, kStxHex, shorter);
  sim->Run(500);
  EXPECT_EQ(Panel().Count.Replies, 0u);
  EXPECT_GT(Panel().Count.Rejected, 2u);
  EXPECT_EQ(Value("0:" + reg.Address), 0);
}

// Framing 0 awaits no answer: nothing is resent and no link error is
// raised, but a lost answer never stalls the port; an answer that does
// come within the answer time is stored.
TEST_F(Replies, AProtocolThatAwaitsNoAnswerNeverStalls)
{
  FastAlarmScan();
  AddSystemScenes(*root, *TZmModels::Global().Find(kModel240));
  Station(Port(kRtu, 0, 9600, 100, 2), 1);
  TZmScene* s = AddScene(1);
  Show(s, "0:HR10");
  Entry(s, "0:HR20");
  auto image = Compile();
  // The first port's format program: framing 2 made framing 0.
  const uint32_t table = GetU32(image.data() + 0x54), record = GetU32(image.data() + table + 4);
  const uint32_t format = GetU32(image.data() + record + 40);
  ASSERT_EQ(GetU32(image.data() + format + 4), 0xF8000002u);
  PutU32(image.data() + format + 4, 0xF8000000u);
  Reseal(image);

  StartWith(image, MakeResponder(kRtu, 1));
  peer->Silent = true;
  sim->Run(1000);
  const size_t sent = peer->Requests.size();
  EXPECT_GE(sent, 5u);  // one request per answer time, none resent
  WriteBinding(rt(), 4, WriteRecord(1), 77);
  sim->Run(300);
  EXPECT_EQ(peer->Requests.size() > sent && peer->Requests[sent][1] == 6, true);  // the write went out next
  EXPECT_EQ(Panel().Count.Timeouts, 0u);
  EXPECT_EQ(SceneNumber(rt()), 1);
  peer->Silent = false;
  sim->Run(500);
  EXPECT_NE(Value("0:HR10"), 0);
}
