// The communication engine over the in-memory line in simulated time:
// polling and storing, how replies are framed when the line misbehaves,
// retries and the communication error scene, one transaction at a time,
// the gap between frames, echo and stray bytes.
#include "CommFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kRtu = 1060208397, kAscii = 1109330756;
enum { kCoils, kInputs, kHolding, kInputRegs };

Bytes WithCrc(Bytes b)
{
  const uint16_t crc = Crc16(b);
  b.push_back(static_cast<uint8_t>(crc));
  b.push_back(static_cast<uint8_t>(crc >> 8));
  return b;
}

using Fault = TZmSerialPair::FrameFault;
using LineFaults = TZmSerialPair::LineFaults;
Fault Drop(int32_t i)
{
  Fault f;
  f.DropIndex = i;
  return f;
}
Fault Change(int32_t i, uint8_t mask)
{
  Fault f;
  f.ChangeIndex = i;
  f.ChangeMask = mask;
  return f;
}
Fault Garbage(Bytes before, Bytes after)
{
  Fault f;
  f.Before = std::move(before);
  f.After = std::move(after);
  return f;
}
LineFaults Bursts(uint32_t ms, uint32_t bytes)
{
  LineFaults f;
  f.BurstMs = ms;
  f.BurstBytes = bytes;
  return f;
}
LineFaults Echoing()
{
  LineFaults f;
  f.Echo = true;
  return f;
}

class Engine : public CommFixture {
protected:
  // Scene 1 shows HR10 and HR11 of station 0 (bus number 1) on port 0.
  std::vector<uint8_t> TwoRegisters(uint32_t protocol, uint32_t baud = 9600, uint32_t timeout = 100, uint32_t retries = 0)
  {
    TZmDevice* d = Port(protocol, 0, baud, timeout, retries);
    Station(d, 1);
    TZmScene* s = AddScene(1);
    Show(s, "0:HR10");
    Show(s, "0:HR11", 20);
    return Compile();
  }
  std::unique_ptr<TZmResponder> Controller(uint32_t protocol)
  {
    auto r = MakeResponder(protocol, 1);
    r->SetWord(kHolding, 9, 1234);
    r->SetWord(kHolding, 10, 0xFEDC);
    return r;
  }
  uint32_t Exchanges() { return Panel().Count.Replies + Panel().Count.Rejected + Panel().Count.Timeouts; }
  // The panel against a scripted controller of `protocol` whose first reply
  // goes through `change` (none: unchanged).
  void StartWithFirstReplyChanged(const std::vector<uint8_t>& image, uint32_t protocol,
                                  const std::function<Bytes(const Bytes&)>& change)
  {
    controller = Controller(protocol);
    auto first = std::make_shared<bool>(true);
    StartOnLine(image, [this, change, first](std::span<const uint8_t> request) {
      Bytes reply = controller->Answer(request);
      if (*first && change) reply = change(reply);
      *first = false;
      return reply;
    });
  }
};

}  // namespace

TEST_F(Engine, PollsTheScenesRegistersAndStoresThem)
{
  const auto image = TwoRegisters(kRtu);
  StartWith(image, Controller(kRtu));
  ASSERT_TRUE(RunUntil(500, [&] { return Panel().Count.Replies >= 3; }));
  EXPECT_EQ(Value("0:HR10"), 1234);
  EXPECT_EQ(Value("0:HR11"), 0xFEDC);
  EXPECT_EQ(Panel().Count.Rejected, 0u);
  // The compiled request goes out as it is, on a port set up as the device says.
  EXPECT_EQ(peer->Requests[0], WithCrc({1, 3, 0, 9, 0, 2}));
  const RtLineSettings& line0 = sim->Host.LineSettings(0);
  EXPECT_EQ(line0.Baud, 9600);
  EXPECT_EQ(line0.DataBits, 8);
  EXPECT_EQ(line0.Parity, 0);
  EXPECT_EQ(line0.StopBits, 1);
  // A changed value reaches the memory with the next poll and repaints.
  controller->SetWord(kHolding, 9, 77);
  const uint32_t replies = Panel().Count.Replies;
  rt().Status &= ~rtRepaint;
  ASSERT_TRUE(RunUntil(100, [&] { return Panel().Count.Replies > replies; }));
  EXPECT_EQ(Value("0:HR10"), 77);
}

TEST_F(Engine, RtuRepliesOnABadLine)
{
  const auto image = TwoRegisters(kRtu);
  struct Case {
    const char* what;
    TZmSerialPair::FrameFault fault;               // on the controller's first reply
    std::function<Bytes(const Bytes&)> change;     // of the controller's first reply
    bool stored;
  } cases[] = {
      {"a good reply", Fault(), nullptr, true},
      {"a byte lost", Drop(4), nullptr, false},
      {"a byte changed", Change(5, 0x10), nullptr, false},
      {"garbage before", Garbage({0x00}, {}), nullptr, false},
      {"garbage after", Garbage({}, {0x55, 0xAA}), nullptr, true},
      {"the CRC wrong", Fault(), [](const Bytes& r) { Bytes b = r; b.back() ^= 1; return b; }, false},
      {"two frames back to back", Fault(), [](const Bytes& r) { Bytes b = r; b.insert(b.end(), r.begin(), r.end()); return b; }, true},
      {"an exception reply", Fault(), [](const Bytes& r) { return WithCrc({r[0], 0x83, 2}); }, false},
      {"one data byte more", Fault(), [](const Bytes&) { return WithCrc({1, 3, 5, 0, 1, 0, 2, 3}); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    line = TZmSerialPair(9600);
    line.Inject(1, c.fault);
    StartWithFirstReplyChanged(image, kRtu, c.change);
    ASSERT_TRUE(RunUntil(1000, [&] { return Exchanges() >= 1; }));
    EXPECT_EQ(Panel().Count.Replies, c.stored ? 1u : 0u);
    EXPECT_EQ(Panel().Count.Rejected, c.stored ? 0u : 1u);
    EXPECT_EQ(Value("0:HR10"), c.stored ? 1234 : 0);
    // The port moves on and the next exchange stores.
    ASSERT_TRUE(RunUntil(1000, [&] { return Panel().Count.Replies >= (c.stored ? 2u : 1u); }));
    EXPECT_EQ(Value("0:HR10"), 1234);
    EXPECT_EQ(Panel().Count.Timeouts, 0u);
  }
}

TEST_F(Engine, LongRepliesInUsbBurstsAreNotCut)
{
  // 64 registers: a reply of 133 bytes, delivered 62 bytes at a time, 16 ms
  // apart, at 115200 baud (where the line's own silence limit is 0 ms).
  TZmDevice* d = Port(kRtu, 0, 115200);
  Station(d, 1);
  auto* text = Add<TZmText>(AddScene(1), 0, 0, 100, 15);
  text->ReadText->ReadAddr = "0:HR1";
  text->ReadText->Lenght = 128;
  const auto image = Compile();
  line.SetLineFaults(1, Bursts(16, 62));
  auto r = MakeResponder(kRtu, 1);
  r->SetWord(kHolding, 63, 0x4142);
  StartWith(image, std::move(r));
  ASSERT_TRUE(RunUntil(500, [&] { return Exchanges() >= 2; }));
  EXPECT_EQ(Panel().Count.Rejected, 0u);
  EXPECT_EQ(Panel().Count.Replies, 2u);
  EXPECT_EQ(Value("0:HR64"), 0x4142);
  EXPECT_EQ(peer->Requests[0][5], 64);  // one request for all of them
}

TEST_F(Engine, AsciiRepliesOnABadLine)
{
  const auto image = TwoRegisters(kAscii);
  struct Case {
    const char* what;
    TZmSerialPair::FrameFault fault;
    TZmSerialPair::LineFaults lineFaults;
    std::function<Bytes(const Bytes&)> change;
    bool stored;
  } cases[] = {
      {"a good reply", Fault(), LineFaults(), nullptr, true},
      {"garbage before the start character", Garbage({'x', '\r', '\n', '0'}, {}), LineFaults(), nullptr, true},
      {"in bursts of 4 bytes 5 ms apart", Fault(), Bursts(5, 4), nullptr, true},
      {"two frames back to back", Fault(), LineFaults(), [](const Bytes& r) { Bytes b = r; b.insert(b.end(), r.begin(), r.end()); return b; }, true},
      {"the LRC wrong", Change(16, 0x01), LineFaults(), nullptr, false},
      {"an exception reply", Fault(), LineFaults(), [](const Bytes&) { const std::string s = ":018302" "7A\r\n"; return Bytes(s.begin(), s.end()); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    line = TZmSerialPair(9600);
    line.Inject(1, c.fault);
    line.SetLineFaults(1, c.lineFaults);
    StartWithFirstReplyChanged(image, kAscii, c.change);
    ASSERT_TRUE(RunUntil(1000, [&] { return Exchanges() >= 1; }));
    EXPECT_EQ(Panel().Count.Replies, c.stored ? 1u : 0u);
    EXPECT_EQ(Value("0:HR11"), c.stored ? 0xFEDC : 0);
  }
}

TEST_F(Engine, MissingRepliesAreRetriedThenShowTheErrorSceneUntilThePeerAnswers)
{
  FastAlarmScan();
  AddScene(245);
  const auto image = TwoRegisters(kRtu, 9600, 100, 2);
  std::vector<uint64_t> sentAt;
  EachMs = [&](uint64_t now) {
    if (sentAt.size() < peer->Requests.size()) sentAt.push_back(now);
  };
  StartWith(image, Controller(kRtu));
  peer->Silent = true;
  ASSERT_TRUE(RunUntil(1500, [&] { return SceneNumber(rt()) == 245; }));
  // The first request, then its two retries, each after the timeout.
  ASSERT_GE(peer->Requests.size(), 3u);
  EXPECT_EQ(peer->Requests[1], peer->Requests[0]);
  EXPECT_EQ(peer->Requests[2], peer->Requests[0]);
  EXPECT_GE(sentAt[1] - sentAt[0], 100u);
  EXPECT_GE(sentAt[2] - sentAt[1], 100u);
  EXPECT_GE(Panel().Count.Timeouts, 1u);
  EXPECT_TRUE(sim->Host.AlarmLamp);
  // The panel returns to its scene after two seconds.
  ASSERT_TRUE(RunUntil(2100, [&] { return SceneNumber(rt()) == 1; }));
  // The controller comes back: values arrive and the error scene stays away.
  peer->Silent = false;
  sim->Run(3000);
  EXPECT_EQ(SceneNumber(rt()), 1);
  EXPECT_EQ(Value("0:HR10"), 1234);
  EXPECT_GT(Panel().Count.Replies, 10u);
}

TEST_F(Engine, TwoStationsOnOnePortOneTransactionAtATime)
{
  TZmDevice* d = Port(kRtu, 0, 9600, 100, 1);
  Station(d, 1);
  Station(d, 2);  // never answers
  TZmScene* s = AddScene(1);
  Show(s, "0:HR10");
  Show(s, "1:HR10", 20);
  const auto image = Compile();
  std::vector<std::pair<uint64_t, int>> sent;  // time, bus number
  EachMs = [&](uint64_t now) {
    while (sent.size() < peer->Requests.size()) sent.push_back({now, peer->Requests[sent.size()][0]});
  };
  StartWith(image, Controller(kRtu));
  ASSERT_TRUE(RunUntil(2000, [&] { return sent.size() >= 9; }));
  // Polling-list order; the silent station gets its retry before the port moves on.
  const int order[] = {1, 2, 2, 1, 2, 2, 1, 2, 2};
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(sent[i].second, order[i]) << i;
  for (size_t i = 1; i < 9; ++i) {
    // A request to the silent station is given its whole timeout before
    // anything else is sent.
    if (sent[i - 1].second == 2) {
      EXPECT_GE(sent[i].first - sent[i - 1].first, 100u) << i;
    }
  }
  EXPECT_EQ(Value("0:HR10"), 1234);
  EXPECT_GE(Panel().Count.Timeouts, 2u);
}

TEST_F(Engine, RequestsWaitTheInterFrameGap)
{
  const auto image = TwoRegisters(kRtu);
  int64_t replyDone = -1, nextSent = -1;
  size_t sentBefore = 0;
  EachMs = [&](uint64_t now) {
    if (replyDone < 0 && peer->Answers == 1 && line.InFlight(1) == 0) {
      replyDone = static_cast<int64_t>(now);
      sentBefore = line.Sent(0).size();
    }
    if (replyDone >= 0 && nextSent < 0 && line.Sent(0).size() > sentBefore) nextSent = static_cast<int64_t>(now);
  };
  StartWith(image, Controller(kRtu));
  ASSERT_TRUE(RunUntil(500, [&] { return nextSent >= 0; }));
  // 3.5 characters at 9600 baud are 3.65 ms: whole milliseconds on the
  // panel's tick, plus the millisecond in which the reply's end was read.
  EXPECT_GE(nextSent - replyDone, 4);
  EXPECT_LE(nextSent - replyDone, 6);
}

TEST_F(Engine, TwoWireEchoAndStrayBytes)
{
  const auto image = TwoRegisters(kRtu);
  // A two-wire adapter hears what the panel sends; the host drops it.
  line.SetLineFaults(0, Echoing());
  StartWith(image, Controller(kRtu));
  panelEnd->DropEcho = true;
  sim->Run(300);
  EXPECT_GT(Panel().Count.Replies, 5u);
  EXPECT_EQ(Panel().Count.Rejected, 0u);
  EXPECT_EQ(Value("0:HR10"), 1234);

  // Without dropping it, the panel takes its own request (and the first
  // byte of the reply) for the reply: the echo has to go before the engine.
  line = TZmSerialPair(9600);
  line.SetLineFaults(0, Echoing());
  StartWith(image, Controller(kRtu));
  sim->Run(300);
  EXPECT_NE(Value("0:HR10"), 1234);
}

TEST_F(Engine, BytesBetweenExchangesAreDropped)
{
  TZmDevice* d = Port(kRtu);
  d->CommSetup.delay = 50;  // ms between a reply and the next request
  Station(d, 1);
  Show(AddScene(1), "0:HR10");
  const auto image = Compile();
  int stray = 0;
  EachMs = [&](uint64_t) {
    if (Panel().DelayCountdown == 25 && stray < 5) {
      const uint8_t junk[] = {1, 3, 2, 0, 9};
      line.Write(1, junk, sizeof junk);
      ++stray;
    }
  };
  StartWith(image, Controller(kRtu));
  sim->Run(1000);
  EXPECT_EQ(stray, 5);
  EXPECT_EQ(Panel().Count.Rejected, 0u);
  EXPECT_GT(Panel().Count.Replies, 10u);
  EXPECT_EQ(Value("0:HR10"), 1234);
}

TEST_F(Engine, OffLineNothingIsOpenedOrSent)
{
  const auto image = TwoRegisters(kRtu);
  Run(image, 500);  // no line attached: the simulator runs off-line
  EXPECT_TRUE(rt().Status & rtOffline);
  EXPECT_EQ(sim->Host.LineSettings(0).Opens, 0u);
  EXPECT_EQ(sim->Host.SerialOpen(0, 9600, 3, 0, 0), 0);
  EXPECT_EQ(Panel().Count.Sent, 0u);
}

// On-line with a PC port for the second panel port only: the first port,
// which the host cannot open, stays idle instead of timing out into the
// communication-error scene.
TEST_F(Engine, APortTheHostCannotOpenStaysIdle)
{
  FastAlarmScan();
  AddScene(245);
  const auto image = TwoRegisters(kRtu);
  StartOnLine(image, nullptr, 1);
  sim->Run(3000);
  EXPECT_FALSE(rt().Status & rtOffline);
  EXPECT_FALSE(Panel(0).Active);
  EXPECT_EQ(Panel(0).Count.Sent, 0u);
  EXPECT_EQ(SceneNumber(rt()), 1);
  EXPECT_FALSE(sim->Host.AlarmLamp);
}
