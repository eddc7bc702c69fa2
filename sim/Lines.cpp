/*
 * Adapts a PC serial port and one end of the in-memory line to RtSerialLine, clamping sizes to
 * int32 and turning failed reads into 0 bytes. Also reports PC ports that failed, each once per
 * run.
 */
#include "sim/Lines.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Texts.h"

namespace {
// "The port %s cannot be used: %s"
constexpr int kPortFailedText = 612;
}  // namespace

std::string TZmPortProblem::Text() const { return SafeFormat(MessageText(kPortFailedText), {Name, Reason}); }

bool PortFailed(const RtSerialLine* line)
{
  // Only a TZmPortLine can fail; any other line, or null, gives false.
  const auto* pc = dynamic_cast<const TZmPortLine*>(line);
  if (!pc) return false;
  const TZmSerial& port = pc->Port;
  // Gone while in use, or not opened when the panel set it up.
  return port.Lost() || (!port.IsOpen() && !port.LastError.empty());
}

std::vector<TZmPortProblem> TZmLostPorts::Check(const RtSerialLine* port0, const RtSerialLine* port1)
{
  std::vector<TZmPortProblem> out;
  const RtSerialLine* lines[2] = {port0, port1};
  for (int32_t i = 0; i < 2; ++i) {
    // A vanished port fails every call after: said once.
    if (Told[static_cast<size_t>(i)] || !PortFailed(lines[i])) continue;
    Told[static_cast<size_t>(i)] = true;
    // The cast holds because PortFailed returns true only for a TZmPortLine.
    const TZmSerial& port = static_cast<const TZmPortLine*>(lines[i])->Port;
    out.push_back({i, port.PortName, port.LastError});
  }
  return out;
}

bool TZmPortLine::Open(std::string& error)
{
  // An already open port is not opened again.
  if (Port.IsOpen() || Port.Open()) return true;
  error = "cannot open the serial port " + Port.PortName + (Port.LastError.empty() ? "" : ": " + Port.LastError);
  return false;
}

bool TZmPortLine::Configure(int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits)
{
  // Data bits are passed as an offset from 5 (8 becomes 3), and stop bits as 1 for two, 0
  // otherwise.
  return Port.Reconfigure(baud, dataBits - 5, parity, stopBits == 2 ? 1 : 0);
}

size_t TZmPortLine::Read(std::span<uint8_t> out)
{
  const int32_t n = Port.Read(out.data(), static_cast<int32_t>(std::min<size_t>(out.size(), INT32_MAX)));
  return n > 0 ? static_cast<size_t>(n) : 0;
}

void TZmPortLine::Write(std::span<const uint8_t> bytes)
{
  Port.Write(bytes.data(), static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX)));
}

bool TZmPairLine::Configure(int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits)
{
  // Bits per character are a start bit plus data, parity and stop bits, e.g. 8N1 gives 10 and 8E1
  // gives 11; a baud of 0 leaves the line as it is.
  if (!KeepLine && baud > 0) Line.SetLine(static_cast<uint32_t>(baud), static_cast<uint32_t>(1 + dataBits + (parity ? 1 : 0) + stopBits));
  return true;
}

size_t TZmPairLine::Read(std::span<uint8_t> out)
{
  int32_t n = Line.Read(End, out.data(), static_cast<int32_t>(std::min<size_t>(out.size(), INT32_MAX)));
  // The filter removes this end's own echo, so fewer bytes may remain; a negative count is clamped
  // to 0 below.
  if (DropEcho) n = Echo.Filter(out.data(), n);
  return static_cast<size_t>(std::max(n, 0));
}

void TZmPairLine::Write(std::span<const uint8_t> bytes)
{
  const int32_t n = static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX));
  // The sent bytes are noted before writing, so the echo read back later can be matched against
  // them.
  if (DropEcho) Echo.Sent(bytes.data(), n);
  Line.Write(End, bytes.data(), n);
}
