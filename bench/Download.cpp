// How close a download comes to what the line allows: the demo's image sent
// by the download state machine over the in-memory line at 115200 baud, in
// simulated time, into the runtime's own panel-link slave. Printed per row:
// image bytes per second, the stop-and-wait bound (every request and its
// answer on the wire, back to back, no turnaround) and their ratio, for the
// PC side as it runs (1 ms ticks, an answer taken the moment it is
// complete) and, for comparison, with the documented timing (10 ms ticks,
// 20 ms of silence ending an answer). Measured from the first request to
// the answer for the last block. Goal: at least 0.85 for the first row.
//
//   bench_Download
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "base/Language.h"
#include "devices/Model.h"
#include "link/Download.h"
#include "link/SerialPair.h"
#include "model/DataRoot.h"
#include "model/Startup.h"
#include "runtime/Runtime.h"
#include "sim/Lines.h"
#include "sim/Simulator.h"

namespace {

constexpr uint32_t kBaud = 115200;
constexpr double kCharUs = 1e6 * 10 / kBaud;  // 8N1: ten bits a character

void Fail(const std::string& what)
{
  std::fprintf(stderr, "bench_Download: %s\n", what.c_str());
  std::exit(1);
}

struct Result {
  double Seconds = 0;  // simulated time of the transfer
  double Bound = 0;    // airtime of every request and answer
  bool Done = false;
};

Result Transfer(const std::vector<uint8_t>& image, uint16_t model, TZmDownload::Options options)
{
  TZmSerialPair line(kBaud);
  TZmSimulator sim;
  std::string error;
  if (!sim.LoadImage(image, error)) Fail(error);
  sim.SetLine(0, std::make_unique<TZmPairLine>(line, 0));
  TZmPairChannel pc(line, 1);
  TZmDownload download;
  sim.EachMillisecond.push_back([&](uint64_t now) {
    line.Advance(1000);
    if (download.Running() && now % static_cast<uint64_t>(options.TickMs) == 0) download.Poll();
  });
  sim.Start();
  sim.Run(50);
  sim.Runtime.ModeRequest |= rtModeLink;
  sim.Run(20);
  line.ClearLog();
  const uint64_t start = sim.Time();
  if (!download.Start(model, image, &pc, "memory", options)) Fail("the download does not start");
  // Measured up to the answer to the header's block: after the restart the
  // demo polls its controller on the same line.
  while (download.Running() && download.GetState() != TZmDownload::kRestarting && sim.Time() - start < 600000)
    sim.Step();
  Result r;
  r.Done = download.GetState() == TZmDownload::kRestarting;
  r.Seconds = (sim.Time() - start) / 1000.0;
  // Each request and the answer it asked for, once (as sent on the line);
  // the restart request, written in the same millisecond, is left out.
  r.Bound = (line.Sent(0).size() + line.Sent(1).size() - TZmDownload::RestartFrame().size()) * kCharUs / 1e6;
  return r;
}

}  // namespace

int main(int argc, char** argv)
{
  (void)argc;
  const TZmStart& start = StartProgram({argv[0], KESTRAVA_BUILD_DIR "/data", 1033});
  LoadDataRoot(start.DataRoot, start.Language ? start.Language->LanguageExtension() : std::string());
  std::vector<uint8_t> image;
  const TZmModel* model = nullptr;
  std::ostringstream messages;
  std::string error;
  if (!LoadPanelImage(KESTRAVA_BUILD_DIR "/data/demo/demo.ksv", image, model, messages, error)) Fail(error);

  std::printf("Download of the demo (%zu bytes) at %u baud on the in-memory line (goal: ratio at least 0.85)\n",
              image.size(), kBaud);
  std::printf("  %-44s %10s %12s %12s %7s\n", "PC side", "seconds", "bytes / s", "bound / s", "ratio");
  struct Row {
    const char* name;
    TZmDownload::Options options;
  } rows[] = {
      {"1 ms ticks, answers ended at their length", {1, true}},
      {"documented: 10 ms ticks, 20 ms of silence", {10, false}},
  };
  bool met = true;
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Result r = Transfer(image, static_cast<uint16_t>(model->ID), rows[i].options);
    if (!r.Done) Fail(std::string("the download failed: ") + rows[i].name);
    const double rate = image.size() / r.Seconds, bound = image.size() / r.Bound, ratio = rate / bound;
    std::printf("  %-44s %10.2f %12.0f %12.0f %7.3f\n", rows[i].name, r.Seconds, rate, bound, ratio);
    if (i == 0 && ratio < 0.85) met = false;
  }
  std::printf("%s\n", met ? "goal met" : "goal NOT met");
  return 0;
}
