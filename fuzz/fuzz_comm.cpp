// Arbitrary bytes as what the communication engine meets from outside: a
// reply checked by a check program and stored through a read map, a write
// frame completed by a write map, and a request to the panel-link slave.
// Whatever they hold, nothing is read or written outside its buffer, a
// refused reply leaves the register memory as it was, and every answer fits
// the send buffer and carries a valid CRC.
//
// Layout: program word count, map word count, request length, ack, nak
// (bit 7 of the nak byte: give the slave's request a valid CRC), then the
// program words, the map words, the request bytes; the rest is the reply.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/Crc16.h"
#include "base/Stream.h"
#include "runtime/Host.h"
#include "runtime/Runtime.h"

namespace {

struct Cursor {
  const uint8_t* Data;
  size_t Size;
  size_t At = 0;
  uint8_t Byte() { return At < Size ? Data[At++] : 0; }
  uint32_t Word()
  {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(Byte()) << (8 * i);
    return v;
  }
};

void Check(bool ok)
{
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Cursor c{data, size};
  const size_t programWords = c.Byte() % (kRtCheckWords + 1), mapWords = c.Byte() % 65, requestBytes = c.Byte() % 64;
  const uint8_t ack = c.Byte(), nakByte = c.Byte();
  std::vector<uint32_t> program, map;
  for (size_t i = 0; i < programWords; ++i) program.push_back(c.Word());
  for (size_t i = 0; i < mapWords; ++i) map.push_back(c.Word());
  std::vector<uint8_t> request;
  for (size_t i = 0; i < requestBytes; ++i) request.push_back(c.Byte());
  std::vector<uint8_t> reply(data + std::min(c.At, size), data + size);
  if (reply.size() > kRtReceiveBytes) reply.resize(kRtReceiveBytes);

  CheckReply(program, ack, nakByte & 0x7F, request, reply);

  std::vector<uint8_t> memory(kRtRegisterBytes);
  for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 7);
  const std::vector<uint8_t> before = memory;
  bool changed = true;
  if (!StoreReply(map, reply, memory, &changed)) Check(memory == before && !changed);
  // A change is never missed; overlapping destinations that write a byte
  // and then its old value back may report one that cancelled out (it
  // costs one repaint).
  else Check(changed || memory == before);

  std::vector<uint8_t> frame(reply.begin(), reply.begin() + static_cast<ptrdiff_t>(std::min<size_t>(reply.size(), kRtMaxWriteFrame)));
  const size_t frameSize = frame.size();
  CompleteWriteFrame(frame, map, request.size() >= 4 ? GetU32(request.data()) : 0x1234);
  Check(frame.size() == frameSize);

  RtHost host;
  host.SetRom(512 * 1024);
  host.SetModel(1002, "FUZZ", 240, 128, 1, 8);
  RtRuntime rt;
  rt.Status = rtOffline;
  RuntimeInit(rt, host);
  std::copy(request.begin(), request.end(), rt.Registers.begin());
  std::vector<uint8_t> slave = reply;
  if (nakByte & 0x80) {
    const uint16_t crc = Crc16(slave);
    slave.push_back(static_cast<uint8_t>(crc));
    slave.push_back(static_cast<uint8_t>(crc >> 8));
  }
  SlaveRequestLength(slave);
  std::vector<uint8_t> answer(kRtSendBytes);
  const int32_t n = SlaveAnswer(rt, slave, answer);
  Check(n >= 0 && static_cast<size_t>(n) <= kRtSendBytes);
  if (n > 0) Check(Crc16(std::span(answer.data(), static_cast<size_t>(n))) == 0);
  return 0;
}
