// The communication engine's ports: set-up from the device table, the 1 ms
// tick (countdowns, receiving, framing, sending) and the service of
// complete frames, failures and resends.
//
// A master port serves one transaction at a time, in polling-list order:
// queued writes first, then the scene's requests. It takes bytes only while
// it awaits a reply, so that stray bytes between exchanges never pass for
// the reply of the next request: what arrived before a request is sent is
// thrown away, every request waits until the line has been quiet for the
// inter-frame gap (3.5 characters, 1.75 ms above 19200 baud), and after a
// request that went unanswered the line is left alone for one answer time,
// so that its late answer cannot pass for the next reply either.
//
// What a master sends is always the frame record of an item of the shown
// scene's polling list or a frame of its write queue, loaded afresh; a
// resend repeats the request in flight only while its list is still shown.
#include <algorithm>

#include "base/Stream.h"
#include "runtime/Runtime.h"

namespace {

constexpr uint32_t kDeviceRecordBytes = 48;
constexpr uint32_t kFormatWords = 64;
constexpr uint32_t kPollItemLimit = 4096;
constexpr int64_t kLongestMs = 600000;  // countdowns from the image are kept below ten minutes

int32_t Ms(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, kLongestMs)); }

uint32_t CharTimeOf(uint32_t baud, int32_t dataBits, int32_t parity)
{
  const uint64_t bits = uint64_t(dataBits) + 2 + (parity ? 1 : 0);
  return static_cast<uint32_t>(std::min<uint64_t>(bits * 65536000 / std::max<uint32_t>(baud, 1), UINT32_MAX));
}

void ReadWords(RtRuntime& rt, uint32_t array, uint32_t limit, std::span<uint32_t> out, uint32_t& count)
{
  count = std::min<uint32_t>(ReadCount(rt, array, 4), std::min<uint32_t>(limit, static_cast<uint32_t>(out.size())));
  for (uint32_t i = 0; i < count; ++i) out[i] = ReadU32(rt, array + 4 + 4 * i);
}

// The format program: 0xF800nnnn sets the framing and is followed by an
// unused word, the four characters, the prefix and the suffix length;
// 0xF900nnnn is followed by one unused word; other words are skipped.
void ApplyFormat(RtRuntime& rt, RtPort& p, uint32_t array)
{
  std::array<uint32_t, kFormatWords> w{};
  uint32_t n = 0;
  ReadWords(rt, array, kFormatWords, w, n);
  for (uint32_t i = 0; i < n;) {
    const uint32_t head = w[i] >> 16;
    if (head == 0xF800) {
      const int32_t framing = static_cast<int32_t>(w[i] & 0xFF);
      p.Framing = framing <= rtFrameTimed ? framing : rtFrameTimed;
      const uint32_t chars = i + 2 < n ? w[i + 2] : 0;
      p.StartChar = static_cast<uint8_t>(chars >> 24);
      p.EndChar = static_cast<uint8_t>(chars >> 16);
      p.AckChar = static_cast<uint8_t>(chars >> 8);
      p.NakChar = static_cast<uint8_t>(chars);
      p.Prefix = i + 3 < n ? static_cast<int32_t>(std::min<uint32_t>(w[i + 3], 16)) : 0;
      p.Suffix = i + 4 < n ? static_cast<int32_t>(std::min<uint32_t>(w[i + 4], 16)) : 0;
      i += 5;
    } else {
      i += head == 0xF900 ? 2 : 1;
    }
  }
}

// Silence limit and inter-frame gap, both in whole milliseconds. Character
// framing has no gap of its own, but a master waits for it all the same: a
// reply sent twice then passes before the next request goes out.
void ApplyTiming(RtPort& p, uint32_t baud)
{
  p.SilenceLimit = p.Framing == rtFrameTimed && p.Type == 15 ? static_cast<int32_t>(10ull * p.CharTime / 65536) : 0;
  if (p.Slave) {
    p.GapMs = 0;
    return;
  }
  const uint64_t units = baud > 19200 ? 65536 * 7 / 4 : uint64_t(p.CharTime) * 7 / 2;
  p.GapMs = Ms(static_cast<int64_t>((units + 65535) / 65536));
}

void SetLinkSlave(RtPort& p)
{
  const uint32_t list = p.PollingList;
  p = RtPort{};
  p.PollingList = list;
  p.Active = p.Slave = p.LinkSlave = true;
  p.Type = 15;
  p.Protocol = kRtLinkProtocol;
  p.Framing = rtFrameTimed;
  p.CharTime = CharTimeOf(115200, 8, 0);
  ApplyTiming(p, 115200);
}

void LoadPort(RtRuntime& rt, int32_t index, uint32_t record)
{
  RtPort& p = rt.Comm.Ports[static_cast<size_t>(index)];
  const uint32_t list = p.PollingList;
  p = RtPort{};
  p.Index = index;
  p.PollingList = list;
  if (ImageRoom(rt, record) < kDeviceRecordBytes) return;
  uint8_t r[kDeviceRecordBytes];
  VirtualRead(rt, record, r);
  const uint32_t uid = GetU32(r + 8);
  if (uid == 0) return;
  const uint32_t baud = GetU32(r + 12), setup1 = GetU32(r + 16);
  const int32_t mode = static_cast<int32_t>(setup1 & 0xFF);
  const int32_t dataCode = std::min<int32_t>(static_cast<int32_t>((setup1 >> 8) & 0xFF), 3);
  const int32_t stopCode = std::min<int32_t>(static_cast<int32_t>((setup1 >> 16) & 0xFF), 1);
  const int32_t parity = std::min<int32_t>(static_cast<int32_t>(setup1 >> 24), 4);
  p.Active = true;
  p.Type = GetU16(r);
  p.Protocol = uid;
  p.Slave = uid == kRtLinkProtocol;
  p.CharTime = p.Type == 15 ? CharTimeOf(baud, dataCode + 5, parity) : 5689;
  p.RequestDelay = Ms(GetU32(r + 20));
  p.AnswerTime = Ms(GetU32(r + 24));
  p.RetryLimit = static_cast<int32_t>(std::min<uint32_t>(GetU32(r + 28), 100));
  ApplyFormat(rt, p, GetU32(r + 40));
  uint32_t n = 0;
  ReadWords(rt, GetU32(r + 44), kRtCheckWords, p.Check, n);
  p.CheckCount = static_cast<int32_t>(n);
  p.Trailer = ReplyTrailer(p.Framing, p.EndChar, p.Suffix, std::span<const uint32_t>(p.Check.data(), n));
  ApplyTiming(p, baud);
  // Off-line nothing is opened. A serial port the host cannot give (a
  // simulated panel with no PC port for it) stays idle rather than timing
  // out into the communication-error scene.
  if (p.Type == 15 && rt.Platform && !(rt.Status & rtOffline)) {
    if (!rt.Platform->SerialOpen(index, static_cast<int32_t>(std::min<uint32_t>(baud, INT32_MAX)), dataCode, parity,
                                 stopCode)) {
      p.Active = false;
      return;
    }
    rt.Platform->SetLineMode(index, mode != 2);
  }
}

// One item of the polling list into the send buffer: its frame and map
// records must lie inside the image and fit the engine's buffers.
bool LoadItem(RtRuntime& rt, RtPort& p, uint32_t item)
{
  if (ImageRoom(rt, item) < 8) return false;
  const uint32_t frame = ReadU32(rt, item), map = ReadU32(rt, item + 4);
  const uint32_t room = ImageRoom(rt, frame);
  const uint32_t length = room >= 4 ? ReadU32(rt, frame) : 0;
  if (length < 1 || length > kRtSendBytes || room - 4 < length) return false;
  uint32_t count = 0;
  if (map) {
    const uint32_t mapRoom = ImageRoom(rt, map);
    if (mapRoom < 4) return false;
    count = ReadU32(rt, map);
    if (count > kRtMapWords || (mapRoom - 4) / 4 < count) return false;
  }
  VirtualRead(rt, frame + 4, std::span(p.Send.data(), length));
  p.SendLength = static_cast<int32_t>(length);
  std::array<uint8_t, 4 * kRtMapWords> bytes;
  VirtualRead(rt, map + 4, std::span(bytes.data(), 4 * count));
  for (uint32_t i = 0; i < count; ++i) p.Map[i] = GetU32(bytes.data() + 4 * i);
  p.MapCount = static_cast<int32_t>(count);
  const uint32_t expected = count ? p.Map[0] >> 16 : 0;
  p.Expected = expected <= kRtReceiveBytes ? static_cast<int32_t>(expected) : 0;
  return true;
}

// Queued writes first, then the next item of the polling list.
bool NextRequest(RtRuntime& rt, RtPort& p)
{
  p.Retries = 0;
  p.Writing = false;
  p.MapCount = 0;
  p.Expected = 0;
  p.SendLength = 0;
  p.RequestList = 0;
  if (p.QueueUsed) {
    auto pop = [&] {
      const uint8_t b = p.Queue[p.QueueHead];
      p.QueueHead = (p.QueueHead + 1) % kRtQueueBytes;
      --p.QueueUsed;
      return b;
    };
    const uint32_t length = std::min<uint32_t>(pop(), p.QueueUsed);
    for (uint32_t i = 0; i < length; ++i) p.Send[i] = pop();
    p.SendLength = static_cast<int32_t>(length);
    p.Writing = true;
    return length > 0;
  }
  // The list of the shown scene for this very port, or nothing.
  const uint32_t link = p.PollingList;
  if (ImageRoom(rt, link) < 8 || ReadU32(rt, link) != static_cast<uint32_t>(p.Index)) return false;
  const uint32_t n = ReadCount(rt, link + 4, 4, kPollItemLimit);
  for (uint32_t tries = 0; tries < n; ++tries) {
    if (p.PollPosition >= n) p.PollPosition = 0;
    const uint32_t item = ReadU32(rt, link + 8 + 4 * p.PollPosition);
    ++p.PollPosition;
    if (LoadItem(rt, p, item)) {
      p.RequestList = link;
      return true;
    }
  }
  p.SendLength = 0;
  return false;
}

// Whatever the line delivered before a request is no answer to it.
void Drain(RtRuntime& rt, RtPort& p)
{
  uint8_t junk[kRtReadPerTick];
  for (int i = 0; i < 64 && rt.Platform->SerialRead(p.Index, junk) > 0; ++i) {
  }
}

void Transmit(RtRuntime& rt, RtPort& p)
{
  p.SendPending = false;
  if (p.SendLength <= 0) return;
  Drain(rt, p);
  const std::span<const uint8_t> frame(p.Send.data(), static_cast<size_t>(p.SendLength));
  rt.Platform->SerialWrite(p.Index, frame);
  ++p.Count.Sent;
  if (rt.CommObserver) {
    const RtSent kind = p.Retries > 0 ? RtSent::Resend : p.Writing ? RtSent::Write : RtSent::Request;
    rt.CommObserver->Sent(p.Index, frame, kind);
  }
  p.ReceiveLength = 0;
  p.InFrame = false;
  p.Complete = false;
  p.Silence = 0;
  p.Awaiting = true;
  const int64_t chars = int64_t(p.CharTime) * p.SendLength / 65536 + p.AnswerTime + 1;
  if (p.Framing == rtFrameTimedNoAnswer) {
    // No answer is awaited, so nothing is resent; but a frame that does
    // come is still taken for the answer time, after which the port moves on.
    p.CharCountdown = 0;
    p.AnswerCountdown = Ms(chars);
    return;
  }
  p.CharCountdown = Ms(chars);
  p.AnswerCountdown = Ms(p.Expected ? int64_t(p.Expected) * p.CharTime / 65536 + chars : (p.CharTime >> 8) + chars);
}

void TryTransmit(RtRuntime& rt, RtPort& p)
{
  if (p.SendPending && !p.Awaiting && p.Quiet >= p.GapMs && p.Hush == 0) Transmit(rt, p);
}

void Next(RtRuntime& rt, RtPort& p)
{
  p.DelayCountdown = 0;
  if (p.Unanswered) p.Hush = std::max(p.AnswerTime, 1);
  p.Unanswered = false;
  p.SendPending = NextRequest(rt, p);
  TryTransmit(rt, p);
}

void Finish(RtPort& p)
{
  p.Complete = true;
  p.Awaiting = false;
  p.InFrame = false;
  p.AnswerCountdown = p.CharCountdown = 0;
  p.Silence = 0;
}

void Expire(RtRuntime& rt, RtPort& p)
{
  p.AnswerCountdown = p.CharCountdown = 0;
  p.Awaiting = false;
  if (p.Framing == rtFrameTimedNoAnswer) {
    p.Failure = true;  // nothing was awaited: the port just moves on
    return;
  }
  p.Unanswered = true;
  const bool retry = p.Retries < p.RetryLimit;
  if (retry) {
    ++p.Retries;
    p.Resend = true;
  } else {
    p.LinkError = p.Failure = true;
    ++p.Count.Timeouts;
  }
  if (rt.CommObserver) rt.CommObserver->Missed(p.Index, retry);
}

std::span<const uint8_t> Received(const RtPort& p)
{
  return std::span<const uint8_t>(p.Receive.data(), static_cast<size_t>(p.ReceiveLength));
}

// A time-delimited frame ends at its expected length (a master's reply
// whose map gives one, a slave's request whose function tells it) or after
// silence: 20 ms when the length is known but not met, else the limit.
int32_t KnownLength(const RtPort& p)
{
  if (p.Slave) return SlaveRequestLength(Received(p));
  return p.Expected;
}

void TakeTimed(RtPort& p, uint8_t b)
{
  if (p.ReceiveLength >= static_cast<int32_t>(kRtReceiveBytes)) {
    p.ReceiveLength = 0;  // overflow: the frame is lost
    return;
  }
  p.Receive[static_cast<size_t>(p.ReceiveLength++)] = b;
  if (KnownLength(p) == p.ReceiveLength) Finish(p);
}

void TakeCharacter(RtPort& p, std::span<const uint8_t> bytes, size_t k)
{
  const uint8_t b = bytes[k];
  if ((p.AckChar && b == p.AckChar) || (p.NakChar && b == p.NakChar)) {
    // An acknowledgement is a frame of its own.
    p.Receive[0] = b;
    p.ReceiveLength = 1;
    Finish(p);
    return;
  }
  // Without a start character any byte opens a frame.
  const bool start = p.StartChar ? b == p.StartChar : !p.InFrame;
  if (start) {
    // A start character begins the frame again, with the prefix bytes before it.
    const size_t from = k - std::min<size_t>(k, static_cast<size_t>(p.Prefix));
    p.ReceiveLength = 0;
    for (size_t i = from; i <= k; ++i) p.Receive[static_cast<size_t>(p.ReceiveLength++)] = bytes[i];
    p.InFrame = true;
  } else if (p.InFrame) {
    if (p.ReceiveLength + 1 >= static_cast<int32_t>(kRtReceiveBytes)) {
      p.ReceiveLength = 0;  // overflow: the frame is lost
      p.InFrame = false;
      return;
    }
    p.Receive[static_cast<size_t>(p.ReceiveLength++)] = b;
  } else {
    return;  // outside a frame
  }
  const int32_t at = p.ReceiveLength - p.Suffix - 1;
  if (at >= (p.StartChar ? 1 : 0) && p.Receive[static_cast<size_t>(at)] == p.EndChar) Finish(p);
}

void ReceiveBytes(RtRuntime& rt, RtPort& p)
{
  uint8_t bytes[kRtReadPerTick];
  const size_t n = std::min(rt.Platform->SerialRead(p.Index, bytes), sizeof bytes);
  const bool taking = p.Slave || p.Awaiting;
  if (n == 0) {
    if (taking && !p.Complete && p.ReceiveLength > 0 && p.Framing != rtFrameCharacters) {
      const int32_t limit = KnownLength(p) ? std::max(p.SilenceLimit, kRtLongSilenceMs) : p.SilenceLimit;
      if (++p.Silence > limit) Finish(p);
    }
    return;
  }
  p.Quiet = 0;
  if (!taking) return;  // not awaiting anything: stray bytes are dropped
  if (p.Complete) {
    p.Complete = false;  // a frame nobody took is replaced by the new one
    p.ReceiveLength = 0;
  }
  p.Silence = 0;
  if (p.CharCountdown > 0) p.CharCountdown = std::max(p.AnswerTime, 1);
  const std::span<const uint8_t> in(bytes, n);
  for (size_t k = 0; k < n && !p.Complete; ++k) {
    if (p.Framing == rtFrameCharacters) TakeCharacter(p, in, k);
    else TakeTimed(p, in[k]);
  }
}

void Answer(RtRuntime& rt, RtPort& p)
{
  // The answer goes into the send buffer: the request is copied out first.
  std::array<uint8_t, kRtReceiveBytes> request;
  const std::span<const uint8_t> got = Received(p);
  std::copy(got.begin(), got.end(), request.begin());
  const int32_t n = SlaveAnswer(rt, std::span<const uint8_t>(request.data(), got.size()), p.Send);
  if (n <= 0) {
    ++p.Count.Ignored;
    return;
  }
  p.SendLength = n;
  const std::span<const uint8_t> answer(p.Send.data(), static_cast<size_t>(n));
  rt.Platform->SerialWrite(p.Index, answer);
  ++p.Count.Sent;
  ++p.Count.Answers;
  if (rt.CommObserver) rt.CommObserver->Sent(p.Index, answer, RtSent::Answer);
}

void HandleFrame(RtRuntime& rt, RtPort& p)
{
  p.Complete = false;
  const std::span<const uint8_t> reply = Received(p);
  const std::span<const uint32_t> check(p.Check.data(), static_cast<size_t>(p.CheckCount));
  auto taken = [&](RtRefusal why) {
    if (why != RtRefusal::None) p.LastRefusal = why;
    if (rt.CommObserver) rt.CommObserver->Taken(p.Index, reply, why);
  };
  RtRefusal why = RtRefusal::None;
  if (p.LinkSlave) {
    taken(RtRefusal::None);
    Answer(rt, p);
  } else if ((why = ReplyRefusal(check, p.AckChar, p.NakChar,
                                 p.Slave ? std::span<const uint8_t>() : std::span<const uint8_t>(p.Send.data(), size_t(p.SendLength)),
                                 reply)) != RtRefusal::None) {
    ++p.Count.Rejected;
    taken(why);
    p.LinkError = true;
    if (!p.Slave) p.Failure = true;
  } else if (p.Slave) {
    p.LinkError = false;
    taken(RtRefusal::None);
    Answer(rt, p);
  } else {
    p.LinkError = false;
    bool changed = false;
    if (!p.Writing && !StoreReply(std::span<const uint32_t>(p.Map.data(), static_cast<size_t>(p.MapCount)), reply,
                                  rt.Registers, &changed, static_cast<size_t>(p.Trailer), &why)) {
      ++p.Count.Rejected;
      taken(why);
      p.LinkError = p.Failure = true;
    } else {
      taken(RtRefusal::None);
      ++p.Count.Replies;
      if (changed) rt.Status |= rtRepaint;
      if (p.RequestDelay > 0) p.DelayCountdown = p.RequestDelay;
      else Next(rt, p);
    }
  }
  if (!p.Awaiting) p.ReceiveLength = 0;  // (a new request cleared it already)
}

bool Running(const RtRuntime& rt) { return rt.Platform && !(rt.Status & rtOffline); }

}  // namespace

void CommReset(RtRuntime& rt)
{
  rt.Comm = RtComm{};
  rt.Comm.Ports[1].Index = 1;
  SetLinkSlave(rt.Comm.Ports[0]);
}

void CommLoadDevices(RtRuntime& rt, uint32_t table)
{
  rt.Comm.DeviceTable = table;
  rt.Comm.PortCount = static_cast<int32_t>(ReadCount(rt, table, 4, kRtPorts));
  for (int32_t i = 0; i < kRtPorts; ++i)
    LoadPort(rt, i, i < rt.Comm.PortCount ? ReadU32(rt, table + 4 + 4 * static_cast<uint32_t>(i)) : 0);
}

void CommPrepare(RtRuntime& rt)
{
  if (!Running(rt)) return;
  for (RtPort& p : rt.Comm.Ports) PortKick(rt, p);
}

void CommLinkMode(RtRuntime& rt)
{
  if (!Running(rt)) return;
  SetLinkSlave(rt.Comm.Ports[0]);
  rt.Platform->SerialOpen(0, 115200, 3, 0, 0);
  rt.Platform->SetLineMode(0, true);
}

void CommSetPollingList(RtRuntime& rt, int32_t port, uint32_t link)
{
  if (port != 0 && port != 1) return;
  RtPort& p = rt.Comm.Ports[static_cast<size_t>(port)];
  p.PollingList = link;
  p.PollPosition = 0;
  if (link && Running(rt)) PortKick(rt, p);
}

bool PortIdle(const RtPort& p)
{
  return !p.Awaiting && !p.SendPending && p.DelayCountdown == 0 && !p.Complete && !p.Failure && !p.Resend;
}

void PortKick(RtRuntime& rt, RtPort& p)
{
  if (p.Active && !p.Slave && PortIdle(p) && Running(rt)) Next(rt, p);
}

bool CommTakeLinkError(RtRuntime& rt)
{
  bool failed = false;
  for (RtPort& p : rt.Comm.Ports) {
    failed = failed || (p.LinkError && p.Active && !p.Slave);
    p.LinkError = false;
  }
  return failed;
}

int32_t Tick1ms(RtRuntime& rt)
{
  if (!Running(rt)) return 0;
  int32_t events = 0;
  for (RtPort& p : rt.Comm.Ports) {
    if (!p.Active) continue;
    if (p.AnswerCountdown > 0 && --p.AnswerCountdown == 0) Expire(rt, p);
    if (p.CharCountdown > 0 && --p.CharCountdown == 0) Expire(rt, p);
    if (p.Hush > 0) --p.Hush;
    if (p.DelayCountdown > 0 && --p.DelayCountdown == 0) p.Failure = true;
    if (p.Quiet < INT32_MAX) ++p.Quiet;
    ReceiveBytes(rt, p);
    TryTransmit(rt, p);
    if (p.Complete || p.Failure || p.Resend) ++events;
  }
  return events;
}

void PortService(RtRuntime& rt)
{
  if (!Running(rt)) return;
  for (RtPort& p : rt.Comm.Ports) {
    if (!p.Active) continue;
    if (p.Complete) HandleFrame(rt, p);
    if (p.Failure) {
      p.Failure = false;
      if (!p.Slave) Next(rt, p);
    }
    if (p.Resend) {
      p.Resend = false;
      if (p.Slave) continue;
      // A request of a scene no longer shown is not repeated: the port
      // goes on with the shown scene's list.
      if (!p.Writing && p.RequestList != p.PollingList) {
        Next(rt, p);
      } else {
        p.SendPending = p.SendLength > 0;
        TryTransmit(rt, p);
      }
    }
  }
}
