// How close the communication engine comes to what the line allows: a
// panel polls holding registers of Modbus RTU stations over the in-memory
// line, in simulated time, against in-process stations that behave as a
// Modbus station must: a request ends after 3.5 characters of silence (1.75
// ms above 19200 baud), and only then is it answered. Printed per row:
// transactions per second measured, the airtime bound (request and reply on
// the wire plus two such silences) and their ratio. Goal: between 0.90 and
// 1.00; above 1.00 the bench or the engine breaks the line's timing.
//
// The panel's engine runs on a 1 ms tick, so a transaction takes whole
// milliseconds: the reply is seen at the first tick after its last byte,
// and the next request waits whole ticks for the silence. The last column
// is the ratio to that tick bound, the best a 1 ms engine can do; where the
// tick bound itself is below 0.90 of the airtime (short frames at high
// speed) the row is judged by it instead.
//
//   bench_CommPolling [SECONDS]   (simulated seconds per row, default 20)
//
// The request is compiled for one register and widened in the image to the
// row's count: the generic Modbus controller's run limit (64) would split a
// read of 125 registers into two requests.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/Crc16.h"
#include "base/Language.h"
#include "base/Stream.h"
#include "compiler/Compiler.h"
#include "devices/Bindings.h"
#include "devices/Devices.h"
#include "devices/Model.h"
#include "devices/Protocols.h"
#include "image/Messages.h"
#include "model/DataRoot.h"
#include "model/Displays.h"
#include "model/Project.h"
#include "model/Scenes.h"
#include "model/Startup.h"
#include "sim/Lines.h"
#include "sim/Simulator.h"

namespace {

constexpr uint32_t kRtu = 1060208397;
constexpr uint32_t kModel = 1002;

void Fail(const char* what)
{
  std::fprintf(stderr, "bench_CommPolling: %s\n", what);
  std::exit(1);
}

std::vector<uint8_t> WithCrc(std::vector<uint8_t> b)
{
  const uint16_t crc = Crc16(b);
  b.push_back(static_cast<uint8_t>(crc));
  b.push_back(static_cast<uint8_t>(crc >> 8));
  return b;
}

void Reseal(std::vector<uint8_t>& image)
{
  const uint16_t h = Crc16(std::span(image.data(), 254));
  image[254] = static_cast<uint8_t>(h);
  image[255] = static_cast<uint8_t>(h >> 8);
  const size_t n = image.size() - 2;
  const uint16_t c = Crc16(std::span(image.data(), n));
  image[n] = static_cast<uint8_t>(c);
  image[n + 1] = static_cast<uint8_t>(c >> 8);
}

// A panel whose start scene polls `count` holding registers of each of
// `stations` stations (bus numbers 1, 2, ...), one request per station.
std::vector<uint8_t> Image(uint32_t baud, uint32_t count, uint32_t stations)
{
  std::unique_ptr<TZmHMI> root(NewObject<TZmHMI>());
  if (!NewFromModel(*root, TZmModels::Global().Find(kModel))) Fail("the 240 x 128 panel model is not installed");
  TZmDevice* port = root->Devices->Device(0);
  const TZmProtocol* rtu = TZmControllerDB::Global().FindProtocol(kRtu);
  if (!port || !rtu || rtu->ControllerRefs.empty()) Fail("the Modbus RTU protocol is not installed");
  port->SetProtocol(rtu);
  port->CommSetup.setup0 = baud;
  port->CommSetup.setup1 = 0x00000300;  // 8N1
  TZmScene* scene = TZmScene::Create(root->SceneGroups->Groups.front());
  scene->ID = 1;
  for (uint32_t s = 0; s < stations; ++s) {
    TZmStation* station = TZmStation::Create(port);
    station->StationNum = s + 1;
    station->SetController(rtu->ControllerRefs[0]);
    auto* num = CreateComponent<TZmNum>(scene->ComponentGroup);
    num->Rect = {0, static_cast<int32_t>(16 * s), 60, static_cast<int32_t>(16 * s + 15)};
    num->ReadValue->ReadValue->Expression = std::to_string(station->ID) + ":HR1";
  }
  TZmCompileDriver compiler;
  CompileProject(*root, compiler);
  int32_t errors, warnings, notes;
  compiler.Messages->Count(errors, warnings, notes);
  if (errors) Fail("the benchmark's project does not compile");
  std::vector<uint8_t> image = compiler.Output().Buffer();
  // Each station's compiled request for one register and its map, widened to `count`.
  for (uint32_t s = 1; s <= stations; ++s) {
    const std::vector<uint8_t> one = WithCrc({static_cast<uint8_t>(s), 3, 0, 0, 0, 1});
    bool found = false;
    for (size_t at = 4; !found && at + 8 + 4 * 4 <= image.size(); ++at) {
      if (GetU32(image.data() + at - 4) != 8 || !std::equal(one.begin(), one.end(), image.begin() + static_cast<ptrdiff_t>(at)))
        continue;
      const std::vector<uint8_t> wide =
          WithCrc({static_cast<uint8_t>(s), 3, 0, 0, static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)});
      std::copy(wide.begin(), wide.end(), image.begin() + static_cast<ptrdiff_t>(at));
      uint8_t* map = image.data() + at + 8;  // count, data start | reply length, count word, destination
      if (GetU32(map) != 3 || GetU32(map + 8) != 0xF0000001) Fail("the request's map is not where it was expected");
      PutU32(map + 4, 3 | ((5 + 2 * count) << 16));
      PutU32(map + 8, 0xF0000000 + count);
      found = true;
    }
    if (!found) Fail("the compiled request was not found in the image");
  }
  Reseal(image);
  return image;
}

// The stations on the line's far end: a request is whole once the line has
// been silent for 3.5 characters; the station it names answers it then,
// with its holding registers read as their address.
class Stations {
public:
  Stations(TZmSerialPair& line, uint32_t count, double silenceUs) : Line(line), Count(count), SilenceUs(silenceUs) {}
  void Poll()
  {
    uint8_t bytes[64];
    for (int32_t n; (n = Line.Read(1, bytes, sizeof bytes)) > 0;) {
      Pending.insert(Pending.end(), bytes, bytes + n);
      LastUs = Line.NowUs();
    }
    if (Pending.empty() || Line.NowUs() - LastUs < SilenceUs) return;
    const std::vector<uint8_t> r = std::move(Pending);
    Pending.clear();
    if (r.size() != 8 || Crc16(r) != 0 || r[1] != 3 || r[0] < 1 || r[0] > Count) return;
    const uint32_t start = (r[2] << 8) | r[3], count = (r[4] << 8) | r[5];
    std::vector<uint8_t> reply = {r[0], 3, static_cast<uint8_t>(2 * count)};
    for (uint32_t i = 0; i < count; ++i) {
      reply.push_back(static_cast<uint8_t>((start + i) >> 8));
      reply.push_back(static_cast<uint8_t>(start + i));
    }
    reply = WithCrc(std::move(reply));
    Line.Write(1, reply.data(), static_cast<int32_t>(reply.size()));
  }

private:
  TZmSerialPair& Line;
  uint32_t Count;
  double SilenceUs;
  std::vector<uint8_t> Pending;
  double LastUs = 0;
};

struct Row {
  uint32_t Baud, Registers, Stations;
};

}  // namespace

int main(int argc, char** argv)
{
  const uint64_t seconds = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20;
  const TZmStart& start = StartProgram({argv[0], KESTRAVA_BUILD_DIR "/data", 1033});
  LoadDataRoot(start.DataRoot, start.Language ? start.Language->LanguageExtension() : std::string());
  std::printf("Modbus RTU polling on the in-memory line, %llu simulated seconds per row\n"
              "(goal: measured / airtime between 0.90 and 1.00, or at least 0.90 of the 1 ms tick bound where that is lower)\n",
              static_cast<unsigned long long>(seconds));
  std::printf("  %6s %9s %8s %14s %14s %7s %12s\n", "baud", "registers", "stations", "measured / s", "airtime / s", "ratio",
              "ratio (tick)");
  const Row rows[] = {{9600, 1, 1},   {9600, 10, 1},   {9600, 125, 1},  {115200, 1, 1},
                      {115200, 10, 1}, {115200, 125, 1}, {9600, 10, 2}};
  bool met = true;
  for (const Row& row : rows) {
    TZmSerialPair line(row.Baud, 10);
    TZmSimulator sim;
    std::string error;
    if (!sim.LoadImage(Image(row.Baud, row.Registers, row.Stations), error)) Fail(error.c_str());
    sim.SetLine(0, std::make_unique<TZmPairLine>(line, 0));
    sim.Start();
    const double charMs = 10.0 * 1000.0 / row.Baud;
    const double gapMs = row.Baud > 19200 ? 1.75 : 3.5 * charMs;
    Stations stations(line, row.Stations, gapMs * 1000.0);
    const uint64_t ms = seconds * 1000;
    uint32_t before = 0;
    for (uint64_t t = 0; t < ms; ++t) {
      if (t == 1000) before = sim.Runtime.Comm.Ports[0].Count.Replies;  // after the first second
      sim.Step();
      // The stations look at the line every 0.1 ms.
      for (int k = 0; k < 10; ++k) {
        line.Advance(100);
        stations.Poll();
      }
    }
    const RtPortCounters& c = sim.Runtime.Comm.Ports[0].Count;
    if (c.Rejected || c.Timeouts) Fail("replies were refused or missed");
    const double measured = (c.Replies - before) / (static_cast<double>(ms - 1000) / 1000.0);
    const double requestMs = 8 * charMs, replyMs = (5 + 2.0 * row.Registers) * charMs;
    const double airtimeMs = requestMs + replyMs + 2 * gapMs;
    const double bound = 1000.0 / airtimeMs;
    // On 1 ms ticks: the reply is seen at the first tick after it ended,
    // the next request goes out whole ticks of silence after that.
    const double tickMs = std::ceil(requestMs + gapMs + replyMs) + std::ceil(gapMs);
    const double tickBound = 1000.0 / tickMs;
    const double ratio = measured / bound, tickRatio = measured / tickBound;
    const bool rowMet = ratio <= 1.0 && (tickBound / bound < 0.90 ? tickRatio >= 0.90 : ratio >= 0.90);
    met = met && rowMet;
    std::printf("  %6u %9u %8u %14.1f %14.1f %7.3f %12.3f%s\n", row.Baud, row.Registers, row.Stations, measured, bound, ratio,
                tickRatio, rowMet ? "" : "  (goal not met)");
  }
  std::printf("%s\n", met ? "goal met" : "goal NOT met");
  return met ? 0 : 1;
}
