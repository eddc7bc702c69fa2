#include "sim/Lines.h"

#include <algorithm>

bool TZmPortLine::Open(std::string& error)
{
  if (Port.IsOpen() || Port.Open()) return true;
  error = "cannot open the serial port " + Port.PortName + (Port.LastError.empty() ? "" : ": " + Port.LastError);
  return false;
}

bool TZmPortLine::Configure(int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits)
{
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
  if (!KeepLine && baud > 0) Line.SetLine(static_cast<uint32_t>(baud), static_cast<uint32_t>(1 + dataBits + (parity ? 1 : 0) + stopBits));
  return true;
}

size_t TZmPairLine::Read(std::span<uint8_t> out)
{
  int32_t n = Line.Read(End, out.data(), static_cast<int32_t>(std::min<size_t>(out.size(), INT32_MAX)));
  if (DropEcho) n = Echo.Filter(out.data(), n);
  return static_cast<size_t>(std::max(n, 0));
}

void TZmPairLine::Write(std::span<const uint8_t> bytes)
{
  const int32_t n = static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX));
  if (DropEcho) Echo.Sent(bytes.data(), n);
  Line.Write(End, bytes.data(), n);
}
