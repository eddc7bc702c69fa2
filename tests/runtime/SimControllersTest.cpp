// Simulated controllers, the register table and the line monitor in the
// process: the table lists exactly what the compiled collections poll with
// the objects that use it; every family's controller learns where the
// project's registers live, so a value set there reaches the panel and a
// panel write reaches the controller; a ramp moves a bar; the values file
// goes out and comes back; and the monitor tells why a reply was refused.
#include <algorithm>
#include <cmath>
#include <set>

#include "CommFixture.h"
#include "compiler/RegCollect.h"
#include "graphics/Pen.h"
#include "model/Buttons.h"
#include "model/Displays.h"
#include "sim/LineMonitor.h"
#include "sim/SimControllers.h"
#include "sim/SimPlan.h"
#include "sim/SimRegisters.h"

namespace {

constexpr uint32_t kRtu = 1060208397;

class SimControllers : public CommFixture {
protected:
  // The plan of the project as compiled last.
  std::shared_ptr<TZmSimPlan> Plan()
  {
    auto plan = std::make_shared<TZmSimPlan>();
    plan->Build(*root, compiler);
    return plan;
  }
  // The image on a fresh simulator with simulated controllers, the table
  // and the monitor, started.
  void StartSimulated(const std::vector<uint8_t>& image)
  {
    plan = Plan();
    sim = std::make_unique<TZmSimulator>();
    std::string error;
    ASSERT_TRUE(sim->LoadImage(image, error)) << error;
    controllers = std::make_unique<TZmSimControllers>(plan);
    controllers->Attach(*sim);
    table = std::make_unique<TZmSimRegisters>(plan, TZmSimMode::Controllers);
    table->Attach(*sim, controllers.get());
    monitor = std::make_unique<TZmLineMonitor>(plan, *sim);
    sim->Runtime.CommObserver = monitor.get();
    sim->Start();
    table->PanelStarted();
  }
  void TearDown() override
  {
    sim.reset();  // before what its lines and hooks point at
    CommFixture::TearDown();
  }
  size_t Row(const std::string& address)
  {
    const int32_t row = plan->Find(address);
    EXPECT_GE(row, 0) << address;
    return static_cast<size_t>(std::max(row, 0));
  }

  std::shared_ptr<TZmSimPlan> plan;
  std::unique_ptr<TZmSimControllers> controllers;
  std::unique_ptr<TZmSimRegisters> table;
  std::unique_ptr<TZmLineMonitor> monitor;
};

std::set<std::string> Addresses(const TZmSimPlan& plan)
{
  std::set<std::string> out;
  for (const TZmSimRegister& r : plan.Registers) out.insert(r.Address);
  return out;
}

}  // namespace

// The table of a project with a 32-bit value, a bit of a word, an alarm, an
// entry, a write-only button and a panel word: exactly the registers the
// scenes' collections poll (the write-only one is not among them), then
// the panel word, each with the objects that use it and the data type the
// project reads it in.
TEST_F(SimControllers, TheTableListsWhatTheCollectionsPollWithTheirUsers)
{
  Station(Port(kRtu), 1);
  TZmScene* one = AddScene(1);
  TZmScene* two = AddScene(2);
  Show(one, "0:HR10")->ReadValue->DataType = 5;  // INT32S: HR10 and HR11
  Show(one, "LW7", 20);
  auto* lamp = Add<TZmLamp>(two, 0, 0, 40, 20);
  lamp->ReadValue->ReadValue->Expression = "0:HR30.3";
  Entry(two, "0:HR40");
  auto* set = Add<TZmButtonSetValue>(two, 0, 60, 40, 80);
  set->WriteValue->WriteValue->Expression = "0:HR50";
  root->Alarms->Append(TZmAlarm::Create(root->Alarms));
  root->Alarms->Alarms.back()->Condition->ReadValue->Expression = "0:C5";
  root->Alarms->Alarms.back()->ScreenID = 2;
  Compile();
  const auto p = Plan();

  EXPECT_EQ(Addresses(*p), (std::set<std::string>{"0:C5", "0:HR10", "0:HR11", "0:HR30", "0:HR40", "LW7"}));
  // The same as the union of what the compiled scene collections poll.
  std::set<std::pair<int32_t, int32_t>> polled;
  for (size_t i = 0; i < compiler.SceneRegisters->Count(); ++i) {
    const TZmRegCollect* c = compiler.SceneRegisters->Item(i);
    if (!c || !c->Scene) continue;
    for (int32_t id = 0; id < 255; ++id)
      if (const auto& entry = c->Stations[static_cast<size_t>(id)])
        for (const auto& item : entry->Items)
          for (int32_t n : item.Registers) polled.insert({id, static_cast<int32_t>(item.Rule->ProtocolAddress(n))});
  }
  std::set<std::pair<int32_t, int32_t>> listed;
  for (const TZmSimRegister& r : p->Registers)
    if (r.Station != kSimPanelStation) listed.insert({r.Station, static_cast<int32_t>(r.Rule->ProtocolAddress(r.Number))});
  EXPECT_EQ(listed, polled);

  auto row = [&](const std::string& a) -> const TZmSimRegister& { return p->Registers[static_cast<size_t>(p->Find(a))]; };
  EXPECT_EQ(row("0:HR10").DataType, 5);
  EXPECT_EQ(row("0:HR11").DataType, 4);  // the second word of the 32-bit value, on its own a word
  EXPECT_EQ(row("0:HR30").DataType, 4);  // a bit of a word shows the word
  EXPECT_EQ(row("0:C5").DataType, 0);
  const TZmSimUser number{1, "1", "Number display", 0, false};
  EXPECT_EQ(row("0:HR10").Users, std::vector<TZmSimUser>{number});
  EXPECT_EQ(row("0:HR11").Users, std::vector<TZmSimUser>{number});
  EXPECT_EQ(row("LW7").Users, (std::vector<TZmSimUser>{{1, "1", "Number display", 1, false}}));
  EXPECT_EQ(row("0:HR30").Users, (std::vector<TZmSimUser>{{2, "2", "Lamp", 0, false}}));
  EXPECT_EQ(row("0:HR40").Users, (std::vector<TZmSimUser>{{2, "2", "Number entry", 1, false}}));
  ASSERT_EQ(row("0:C5").Users.size(), 1u);
  EXPECT_EQ(row("0:C5").Users[0].Scene, -1);
  EXPECT_EQ(row("0:C5").Users[0].Index, 0);
  // Addresses as users type them find their rows; others none.
  EXPECT_EQ(p->Find("0:hr10"), p->Find("0:HR10"));
  EXPECT_EQ(p->Find("lw7"), p->Find("LW7"));
  for (const char* none : {"0:HR50", "0:HR12", "1:HR10", "LW8", "", "0:", "300:HR10", "HR"}) EXPECT_EQ(p->Find(none), -1) << none;
}

// Every family: the controller learns where the project's register lives,
// a value set there is what the panel reads at its next polls, and a value
// the panel writes through its own write path is what the controller holds.
TEST_F(SimControllers, EveryFamilysControllerHoldsWhatThePanelReadsAndWrites)
{
  for (int64_t family : kFamilies) {
    const uint32_t uid = static_cast<uint32_t>(family);
    const FamilyProject f = NewFamilyProject(uid);
    ASSERT_TRUE(f.Station && !f.Reg.Address.empty()) << family;
    SCOPED_TRACE(f.Protocol->Name);
    TZmStation* station = f.Station;
    const Register& reg = f.Reg;
    const std::string address = "0:" + reg.Address;
    TZmScene* scene = AddScene(1);
    Show(scene, address)->ReadValue->DataType = static_cast<uint32_t>(reg.DataType);
    Entry(scene, address, reg.DataType);
    StartSimulated(Compile());
    const size_t row = Row(address);
    ASSERT_TRUE(controllers->Known(row)) << address;
    const int64_t value = reg.DataType == 0 ? 1 : 4660;
    std::string error;
    ASSERT_TRUE(table->Set(row, value, error)) << error;
    EXPECT_TRUE(RunUntil(3000, [&] { return Value(address, reg.DataType) == value; }))
        << address << " shows " << Value(address, reg.DataType);
    const int32_t written = reg.DataType == 0 ? 0 : 22136;
    WriteBinding(rt(), reg.DataType, WriteRecord(1), written);
    int64_t held = -1;
    EXPECT_TRUE(RunUntil(3000, [&] { return table->Value(row, held) && held == written; })) << "the controller holds " << held;
    const size_t s = 0;
    EXPECT_GE(controllers->Count(s).Requests, 2u);
    EXPECT_EQ(controllers->Count(s).Refusals, 0u);
    EXPECT_EQ(monitor->Traffic(s).Refusals, 0u);
    EXPECT_EQ(monitor->Traffic(s).Timeouts, 0u);
    // Both ends count the same exchanges (an answer may still be on the line).
    EXPECT_NEAR(static_cast<double>(monitor->Traffic(s).Answers), static_cast<double>(controllers->Count(s).Answers), 1.0);
    sim.reset();
  }
}

// A Modbus RTU controller takes a request only after the line has been
// silent for 3.5 characters (1.75 ms above 19200 baud) and answers then:
// an 8-byte request written at 0 ends at 8 characters, so the answer leaves
// 3.5 characters (or 1.75 ms) later, at the next quarter millisecond.
TEST_F(SimControllers, AControllerAnswersAfterTheSilenceThatEndsARequest)
{
  struct Case {
    uint32_t Baud;
    double AnswerMs;
  };
  for (const Case& c : {Case{9600, 8 * 10000.0 / 9600 + 3.5 * 10000.0 / 9600}, Case{38400, 8 * 10000.0 / 38400 + 1.75}}) {
    SCOPED_TRACE(c.Baud);
    NewProject(kModel240);
    Station(Port(kRtu, 0, c.Baud), 1);
    AddScene(1);  // nothing polled: the line is the test's
    StartSimulated(Compile());
    TZmSerialPair* pair = controllers->Line(0);
    ASSERT_NE(pair, nullptr);
    const uint64_t start = pair->NowUs();
    const std::vector<uint8_t> request = {1, 3, 0, 11, 0, 1, 0xF5, 0xC8};
    pair->Write(0, request.data(), static_cast<int32_t>(request.size()));
    uint64_t answeredUs = 0;
    for (int ms = 0; ms < 40 && !answeredUs; ++ms) {
      sim->Step();
      if (!pair->Sent(1).empty()) answeredUs = pair->NowUs() - start;
    }
    ASSERT_GT(answeredUs, 0u) << "no answer";
    // Seen at the end of the millisecond in which the controller wrote it;
    // the controller looks at the line every quarter millisecond, so it
    // sees the last byte and the end of the silence up to 0.25 ms late each.
    EXPECT_GE(static_cast<double>(answeredUs), c.AnswerMs * 1000);
    EXPECT_LE(static_cast<double>(answeredUs), std::ceil(c.AnswerMs + 0.5) * 1000);
    EXPECT_EQ(controllers->Count(0).Answers, 1u);
    sim.reset();
  }
}

// Registers the panel cannot write (input registers, discrete inputs) are
// set in the controller all the same, and the panel's own words in its memory.
TEST_F(SimControllers, ReadOnlyAreasAndPanelWordsAreSetToo)
{
  Station(Port(kRtu), 1);
  TZmScene* scene = AddScene(1);
  Show(scene, "0:IR5");
  Show(scene, "0:DI9", 20)->ReadValue->DataType = 0;
  Show(scene, "LW3", 40);
  StartSimulated(Compile());
  std::string error;
  ASSERT_TRUE(table->Set("0:IR5", "999", error)) << error;
  ASSERT_TRUE(table->Set("0:DI9", "1", error)) << error;
  ASSERT_TRUE(table->Set("LW3", "321", error)) << error;
  EXPECT_TRUE(RunUntil(2000, [&] { return Value("0:IR5") == 999 && Value("0:DI9", 0) == 1; }));
  EXPECT_EQ(Value("LW3"), 321);
  // Bad values are refused and change nothing.
  for (const auto& [address, text] : std::vector<std::pair<std::string, std::string>>{
           {"0:IR5", "65536"}, {"0:IR5", "-32769"}, {"0:DI9", "2"}, {"0:IR5", "12a"}, {"0:IR5", ""}, {"0:HR1", "5"}}) {
    error.clear();
    EXPECT_FALSE(table->Set(address, text, error)) << address << "=" << text;
    EXPECT_FALSE(error.empty());
  }
  int64_t v;
  ASSERT_TRUE(table->Value(Row("0:IR5"), v));
  EXPECT_EQ(v, 999);
}

// Two stations on one line: each controller answers only the requests
// that name it, each keeps its own registers, and the monitor counts each
// station's exchanges apart.
TEST_F(SimControllers, TwoStationsOnOneLineAnswerEachForItself)
{
  TZmDevice* d = Port(kRtu);
  Station(d, 1);
  TZmStation* second = Station(d, 7);
  const std::string other = std::to_string(second->ID) + ":HR12";
  TZmScene* scene = AddScene(1);
  Show(scene, "0:HR12");
  Show(scene, other, 20);
  StartSimulated(Compile());
  std::string error;
  ASSERT_TRUE(table->Set("0:HR12", "111", error)) << error;
  ASSERT_TRUE(table->Set(other, "222", error)) << error;
  EXPECT_TRUE(RunUntil(2000, [&] { return Value("0:HR12") == 111 && Value(other) == 222; }));
  sim->Run(500);
  for (size_t s = 0; s < 2; ++s) {
    EXPECT_GT(controllers->Count(s).Answers, 2u) << s;
    EXPECT_GT(monitor->Traffic(s).Answers, 2u) << s;
    EXPECT_EQ(controllers->Count(s).Refusals, 0u) << s;
  }
  // Every request the monitor lists names the station whose controller answered it.
  for (const TZmLineRecord& r : monitor->Records()) {
    if (r.Out && r.Kind == RtSent::Request) {
      EXPECT_EQ(r.Bytes[0], r.Station == 0 ? 1 : 7);
    }
  }
}

// A ramp from 0 to 100 over two seconds moves a bar of that register: the
// panel's value climbs through the period and the bar fills more of its
// rectangle as it does; at the period's end it starts again.
TEST_F(SimControllers, ARampMovesABar)
{
  Station(Port(kRtu, 0, 115200), 1);
  TZmScene* scene = AddScene(1);
  auto* bar = Add<TZmBar>(scene, 10, 10, 30, 110);
  NoBevel(bar);
  bar->ReadValue->ReadValue->Expression = "0:HR12";
  bar->ReadValue->MinValue->Expression = "0";
  bar->ReadValue->MaxValue->Expression = "100";
  bar->BarBrush->Color = 1;
  StartSimulated(Compile());
  TZmValueSource ramp;
  ramp.What = TZmValueSource::Ramp;
  ramp.Low = 0;
  ramp.High = 100;
  ramp.PeriodMs = 2000;
  const size_t row = Row("0:HR12");
  table->SetSource(row, ramp);
  auto filled = [&] {
    int n = 0;
    for (int32_t y = 10; y <= 110; ++y)
      for (int32_t x = 10; x <= 30; ++x) n += GetPixel(rt(), x, y);
    return n;
  };
  std::vector<int32_t> values;
  std::vector<int> pixels;
  for (int k = 0; k < 4; ++k) {
    sim->Run(400);
    values.push_back(Value("0:HR12"));
    pixels.push_back(filled());
  }
  for (size_t k = 1; k < values.size(); ++k) {
    EXPECT_GT(values[k], values[k - 1]) << k;
    EXPECT_GT(pixels[k], pixels[k - 1]) << k;
  }
  EXPECT_GE(values.back(), 70);
  sim->Run(600);  // past the period: down again
  EXPECT_LT(Value("0:HR12"), values.back());
  EXPECT_EQ(table->Source(row), ramp);
}

// The values file: what was typed and the sources go out and come back as
// they were, entries of registers the project no longer polls are kept,
// and a file that is no values file, or (strictly read) names a register or
// value the table cannot take, changes nothing.
TEST_F(SimControllers, ValuesFileRoundTrip)
{
  Station(Port(kRtu), 1);
  TZmScene* scene = AddScene(1);
  Show(scene, "0:HR12");
  Show(scene, "0:HR13", 20)->ReadValue->DataType = 3;
  Show(scene, "LW4", 40);
  StartSimulated(Compile());
  std::string error;
  ASSERT_TRUE(table->Set("0:HR12", "75", error)) << error;
  ASSERT_TRUE(table->Set("LW4", "9", error)) << error;
  const TZmValueSource sine{TZmValueSource::Sine, -50, 50, 4000};
  table->SetSource(Row("0:HR13"), sine);
  std::vector<std::string> skipped;
  ASSERT_TRUE(table->ApplyValues(R"({"kestrava-sim-values": 1, "registers": [{"address": "0:HR99", "value": 5}]})", false,
                                 skipped, error));
  EXPECT_EQ(skipped.size(), 1u);
  const std::string saved = table->ValuesJson();

  TZmSimRegisters again(plan, TZmSimMode::Controllers);
  ASSERT_TRUE(again.ApplyValues(saved, false, skipped, error)) << error << saved;
  EXPECT_EQ(again.Typed(Row("0:HR12")), 75);
  EXPECT_EQ(again.Typed(Row("LW4")), 9);
  EXPECT_FALSE(again.Typed(Row("0:HR13")));
  EXPECT_EQ(again.Source(Row("0:HR13")), sine);
  EXPECT_EQ(again.ValuesJson(), saved);  // the foreign entry included
  // Read twice into one table, the foreign entry is still there once.
  ASSERT_TRUE(again.ApplyValues(saved, false, skipped, error)) << error;
  EXPECT_EQ(again.ValuesJson(), saved);

  const char* bad[] = {
      "",
      "[]",
      R"({"registers": []})",
      R"({"kestrava-sim-values": 2, "registers": []})",
      R"({"kestrava-sim-values": 1, "registers": [{"value": 1}]})",
      R"({"kestrava-sim-values": 1, "registers": [{"address": "0:HR12", "value": 70000}]})",
      R"({"kestrava-sim-values": 1, "registers": [{"address": "0:HR12", "value": 1.5}]})",
      R"({"kestrava-sim-values": 1, "registers": [{"address": "0:HR12", "value": 18446744073709551615}]})",
      R"({"kestrava-sim-values": 1, "registers": [{"address": "0:HR13", "source": {"kind": "saw", "low": 0, "high": 1, "period": 5}}]})",
      R"({"kestrava-sim-values": 1, "registers": [{"address": "0:HR13", "source": {"kind": "ramp", "low": 0, "high": 1, "period": 0}}]})",
      R"({"kestrava-sim-values": 1, "registers": [{"address": "0:HR13", "source": {"kind": "ramp", "low": 0, "high": 70000, "period": 5}}]})",
      R"({"kestrava-sim-values": 1, "registers": [{"address": "0:HR13", "source": 7}]})",
      R"({"kestrava-sim-values": 1, "registers": [{"address": "0:HR12", "value": 1}, {"address": "0:HR77", "value": 1}]})",
  };
  for (const char* text : bad) {
    TZmSimRegisters fresh(plan, TZmSimMode::Controllers);
    error.clear();
    EXPECT_FALSE(fresh.ApplyValues(text, true, skipped, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_FALSE(fresh.Typed(Row("0:HR12"))) << text;  // nothing applied
  }
}

// The monitor tells what became of every request and why a reply was
// refused, as the engine judged it: a reply whose station is not the
// request's fails the echo check, one whose byte count is off its length,
// one with a damaged CRC its checksum; a controller that stays silent gets
// the request resent, then given up.
TEST_F(SimControllers, TheMonitorTellsWhyRepliesWereRefused)
{
  TZmDevice* d = Port(kRtu, 0, 9600, 100, 1);
  Station(d, 1);
  Show(AddScene(1), "0:HR12");
  StartSimulated(Compile());
  ASSERT_TRUE(RunUntil(1000, [&] { return Panel().Count.Replies >= 2; }));
  TZmSerialPair* lineOfController = controllers->Line(0);
  ASSERT_NE(lineOfController, nullptr);
  struct Case {
    const char* What;
    int32_t Index;  // byte of the reply changed; -1: the controller is silent
    TZmLineOutcome Outcome;
    RtRefusal Why;
  };
  const Case cases[] = {
      {"another station", 0, TZmLineOutcome::Refused, RtRefusal::Echo},
      {"a wrong byte count", 2, TZmLineOutcome::Refused, RtRefusal::Length},
      {"a damaged CRC", 6, TZmLineOutcome::Refused, RtRefusal::Checksum},
      {"silence", -1, TZmLineOutcome::TimedOut, RtRefusal::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const uint64_t from = monitor->Published();
    if (c.Index >= 0) {
      TZmSerialPair::FrameFault f;
      f.ChangeIndex = c.Index;
      f.ChangeMask = 0x01;
      lineOfController->Inject(1, f);
    } else {
      lineOfController->SetLineFaults(1, {0, 0, false, true});
    }
    sim->Run(600);
    lineOfController->SetLineFaults(1, {});
    sim->Run(300);
    std::vector<TZmLineRecord> seen;
    for (const TZmLineRecord& r : monitor->Records())
      if (r.Serial > from) seen.push_back(r);
    const bool found = std::any_of(seen.begin(), seen.end(), [&](const TZmLineRecord& r) {
      return r.Out && r.Kind != RtSent::Write && r.Outcome == c.Outcome && r.Why == c.Why;
    });
    EXPECT_TRUE(found);
    if (c.Index >= 0) {
      EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const TZmLineRecord& r) {
        return !r.Out && r.Outcome == TZmLineOutcome::Refused && r.Why == c.Why;
      }));
      EXPECT_EQ(Panel().LastRefusal, c.Why);
    } else {
      // Sent again once (one retry), then given up.
      EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const TZmLineRecord& r) { return r.Outcome == TZmLineOutcome::Resent; }));
      EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const TZmLineRecord& r) { return r.Kind == RtSent::Resend; }));
    }
  }
  const TZmStationTraffic& t = monitor->Traffic(0);
  EXPECT_EQ(t.Refusals, 3u);
  EXPECT_GE(t.Timeouts, 1u);
  EXPECT_GT(t.MeanAnswerMs(), 10.0);  // 8 + 9 characters at 9600 baud and the silences
  EXPECT_LT(t.MeanAnswerMs(), 40.0);
  // The trace line of a record: time, port, direction, station, kind, outcome, bytes, text.
  const TZmLineRecord& last = monitor->Records().back();
  const std::string line = TraceLine(last);
  EXPECT_NE(line.find("COM1"), std::string::npos) << line;
  EXPECT_NE(line.find(std::string("  ") + KindWord(last) + " "), std::string::npos) << line;
}

// The refusal reasons of the check program and the map, on their own.
TEST(CommRefusal, CheckAndMapSayWhy)
{
  // Modbus RTU's shipped program: echo of station and function, the
  // shape of a read or write, then the CRC.
  const std::vector<uint32_t> rtu = {0xFC000002, 0, 0, 0xF3000000, 0xF1000002, 0, 2, 0x42000002};
  auto withCrc = [](std::vector<uint8_t> b) {
    const uint16_t crc = Crc16(b);
    b.push_back(static_cast<uint8_t>(crc));
    b.push_back(static_cast<uint8_t>(crc >> 8));
    return b;
  };
  const std::vector<uint8_t> read = withCrc({1, 3, 0, 10, 0, 1}), write = withCrc({1, 6, 0, 10, 0, 7});
  struct Case {
    const char* What;
    std::vector<uint8_t> Request, Reply;
    RtRefusal Why;
  };
  std::vector<uint8_t> badCrc = withCrc({1, 3, 2, 0, 5});
  badCrc.back() ^= 1;
  const Case cases[] = {
      {"a good read", read, withCrc({1, 3, 2, 0, 5}), RtRefusal::None},
      {"an exception", read, withCrc({1, 0x83, 2}), RtRefusal::Echo},
      {"another station", read, withCrc({2, 3, 2, 0, 5}), RtRefusal::Echo},
      {"a byte count off", read, withCrc({1, 3, 4, 0, 5}), RtRefusal::Length},
      {"a damaged CRC", read, badCrc, RtRefusal::Checksum},
      {"two bytes", read, {1, 3}, RtRefusal::Length},
      {"a write repeated", write, write, RtRefusal::None},
      {"a write with another value", write, withCrc({1, 6, 0, 10, 0, 8}), RtRefusal::Echo},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplyRefusal(rtu, 0, 0, c.Request, c.Reply), c.Why) << c.What;
    EXPECT_EQ(CheckReply(rtu, 0, 0, c.Request, c.Reply), c.Why == RtRefusal::None) << c.What;
  }
  std::vector<uint8_t> memory(kRtRegisterBytes);
  const std::vector<uint8_t> reply = withCrc({1, 3, 2, 0, 5});
  struct StoreCase {
    const char* What;
    std::vector<uint32_t> Map;
    RtRefusal Why;
  };
  const StoreCase stores[] = {
      {"a word", {3, 0x42000000 + 16 * 100}, RtRefusal::None},
      {"another reply length required", {3 | (9u << 16), 0x42000000}, RtRefusal::Length},
      {"data past the reply", {6, 0x42000000}, RtRefusal::Length},
      {"a destination outside the memory", {3, 0x42000000 + 8 * kRtRegisterBytes}, RtRefusal::Map},
      {"an unknown tag", {3, 0x99000000}, RtRefusal::Map},
  };
  for (const StoreCase& c : stores) {
    RtRefusal why = RtRefusal::Echo;
    EXPECT_EQ(StoreReply(c.Map, reply, memory, nullptr, 2, &why), c.Why == RtRefusal::None) << c.What;
    EXPECT_EQ(why, c.Why) << c.What;
  }
}
