// Sending a panel image to a panel over a serial port.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

#include "base/Stream.h"
#include "cli/Commands.h"
#include "devices/Model.h"
#include "link/Download.h"
#include "link/Serial.h"
#include "sim/Simulator.h"

namespace {

std::atomic<bool> gStop{false};

extern "C" void OnStopSignal(int) { gStop = true; }

// "[#########...........]  45 %  message", redrawn in place on a terminal.
std::string Bar(int32_t percent, const std::string& message)
{
  const int width = 30, filled = std::clamp(percent, 0, 100) * width / 100;
  std::string bar = "[" + std::string(filled, '#') + std::string(width - filled, '.') + "] ";
  std::string number = std::to_string(std::clamp(percent, 0, 100));
  return bar + std::string(3 - std::min<size_t>(3, number.size()), ' ') + number + " %  " + message;
}

}  // namespace

bool StopRequested() { return gStop; }

void CatchStopSignals()
{
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

int DownloadCommand(const TZmDownloadOptions& o, std::ostream& out, std::ostream& progress, std::string& error)
{
  std::vector<uint8_t> image;
  const TZmModel* model = nullptr;
  if (!LoadPanelImage(o.File, image, model, out, error)) return 1;

  TZmSerial port;
  port.PortName = o.Port;
  port.Settings = {115200, 8, 0, 1};
  port.DropEcho = o.DropEcho;
  port.RtsTransmitEnable = o.RtsTransmitEnable;
  // A port that cannot be opened is said at once, with the system's reason.
  if (!port.Open()) {
    error = "cannot open " + o.Port + ": " + port.LastError;
    return 1;
  }
  TZmSerialChannel channel(port);
  TZmDownload download;
  // The PC side ticks every millisecond and takes an answer the moment it
  // is complete; the frames and the panel's side stay as they are.
  TZmDownload::Options options;
  options.TickMs = 1;
  options.EarlyEnd = true;
  out << "Downloading " << image.size() << " bytes to the " << model->Name << " panel on " << o.Port << "\n";
  if (!download.Start(static_cast<uint16_t>(model->ID), image, &channel, o.Port, options)) {
    error = "the image cannot be sent (" + std::to_string(image.size()) + " bytes)";
    return 1;
  }
  CatchStopSignals();
  const bool terminal = isatty(STDERR_FILENO);
  std::string shown;
  int32_t shownState = INT32_MIN;
  auto show = [&](bool last) {
    if (terminal) {
      // One line redrawn in place, padded over a longer previous one.
      std::string line = Bar(download.Progress(), download.Message());
      if (line == shown && !last) return;
      std::string padded = line;
      if (padded.size() < shown.size()) padded.append(shown.size() - padded.size(), ' ');
      progress << "\r" << padded << (last ? "\n" : "") << std::flush;
      shown = line;
    } else if (download.GetState() != shownState) {
      // Without a terminal, one line per step rather than per block.
      shownState = download.GetState();
      progress << download.Message() << "\n" << std::flush;
    }
  };
  show(false);
  auto last = std::chrono::steady_clock::now();
  while (download.Running()) {
    if (StopRequested()) {
      download.Stop();
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    const auto now = std::chrono::steady_clock::now();
    // Whole milliseconds since the last tick, caught up by count when late.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
    if (ms <= 0) continue;
    last += std::chrono::milliseconds(ms);
    for (int64_t i = 0; i < std::min<int64_t>(ms, 100) && download.Running(); ++i) download.Poll();
    show(false);
  }
  show(true);
  port.Close();
  if (!download.Succeeded()) {
    error = download.Message();
    return 1;
  }
  return 0;
}
