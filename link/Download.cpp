/*
 * Downloads an image to a panel over a byte channel, as a state machine driven by a timer tick.
 * The sequence is: identify the panel and check its model, read the firmware version, erase sector
 * by sector, write blocks from the second one on, write the first block last, then restart. Start
 * resets the state and sends the first frame. Poll counts down the answer timeout, collects
 * received bytes into a frame, passes the frame to Handle, and writes any queued request. Handle
 * accepts only the answer to the request in flight and queues the next request. Now and Message
 * turn the state into progress figures and texts.
 */
#include "link/Download.h"

#include <algorithm>

#include "base/Crc16.h"
#include "base/Format.h"
#include "base/Texts.h"

namespace {

// Character time of the link at 115200 baud, in 1/65536 ms.
constexpr int64_t kCharTime = (655360000 + 115200 / 2) / 115200;
// The receive buffer is dropped once it would reach this size; it is larger than the longest
// answer, 4 + 256 + 2 = 262 bytes.
constexpr size_t kRxLimit = 273;

// The CRC is appended low byte first. A received frame is accepted when Crc16 over the whole
// frame, CRC included, gives 0.
std::vector<uint8_t> WithCrc(std::vector<uint8_t> frame)
{
  uint16_t crc = Crc16(frame);
  frame.push_back(static_cast<uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<uint8_t>(crc >> 8));
  return frame;
}

// Station 0, the function, then bits 16-23 and 8-15 of the offset, so the low byte is dropped and
// offsets count in 256-byte units. For example, offset 0x12300 becomes bytes 0x01, 0x23.
std::vector<uint8_t> Addressed(uint8_t function, int32_t offset)
{
  return {0, function, static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 8)};
}

}  // namespace

void TZmEchoFilter::Sent(const uint8_t* data, int32_t length)
{
  if (data && length > 0) Expected.insert(Expected.end(), data, data + length);
}

// Compacts the buffer in place, dropping bytes that match the expected echo in order; the first
// mismatch discards the rest of the expectation. For example, after sending 01 02 03, receiving 01
// 02 09 03 keeps 09 03 and returns 2.
int32_t TZmEchoFilter::Filter(uint8_t* buffer, int32_t count)
{
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (!Expected.empty() && buffer[i] == Expected.front()) {
      Expected.pop_front();
      continue;
    }
    Expected.clear();  // not (or no longer) our own bytes
    buffer[kept++] = buffer[i];
  }
  return kept;
}

std::vector<uint8_t> TZmDownload::IdentifyFrame() { return WithCrc({0, 0x70, 0, 0}); }
std::vector<uint8_t> TZmDownload::VersionFrame() { return WithCrc({0, 0x03, 0, 0xF1, 0, 1}); }
std::vector<uint8_t> TZmDownload::EraseFrame(int32_t offset) { return WithCrc(Addressed(0x74, offset)); }
std::vector<uint8_t> TZmDownload::RestartFrame() { return WithCrc({0, 0x73, 0, 0x10}); }

// The block past the image end is padded with 0xFF, and an offset outside the image gives a block
// of 0xFF only.
std::vector<uint8_t> TZmDownload::WriteFrame(const std::vector<uint8_t>& image, int32_t offset)
{
  std::vector<uint8_t> f = Addressed(0x77, offset);
  f.resize(4 + kBlock, 0xFF);
  if (offset >= 0 && static_cast<size_t>(offset) < image.size()) {
    size_t n = std::min<size_t>(kBlock, image.size() - offset);
    std::copy_n(image.begin() + offset, n, f.begin() + 4);
  }
  return WithCrc(std::move(f));
}

// Every received frame has at least 4 bytes, so the 0 returned for an unknown function never
// matches and such a request is never answered.
int32_t TZmDownload::AnswerLength(uint8_t function)
{
  switch (function) {
    case 0x70: return 4 + 256 + 2;  // the first 4 request bytes and the identity block
    case 0x03: return 3 + 2 + 2;    // station, function, byte count, one word
    case 0x73:
    case 0x74:
    case 0x77: return 4 + 2;        // the first 4 request bytes
    default: return 0;
  }
}

// Bad input returns false with State kIdle and no channel; otherwise the first request is written
// at once.
bool TZmDownload::Start(uint16_t modelId, std::vector<uint8_t> image, TZmByteChannel* channel,
                        std::string portName, Options options)
{
  Channel = nullptr;
  State = kIdle;
  // The frames address blocks with two bytes of 256-byte units.
  if (!channel || image.empty() || image.size() > 0xFFFF00) return false;
  Opt = options;
  // A tick of at least 1 ms makes Poll's countdown always decrease.
  Opt.TickMs = std::max(1, Opt.TickMs);
  Model = modelId;
  Image = std::move(image);
  Port = std::move(portName);
  FailReason.clear();
  Identity.clear();
  Version = 0;
  Offset = 0;
  Rx.clear();
  RxComplete = false;
  Silence = 0;
  Sends = 0;
  Channel = channel;
  State = kIdentify;
  Send(IdentifyFrame());
  WriteRequest();
  // A failed first write has already called Finish, which cleared Channel, so Start then returns
  // false.
  return Channel != nullptr;
}

void TZmDownload::Stop()
{
  if (Running()) Finish(kStopped);
}

// Clearing Channel is what stops Poll and makes the checks after Handle and WriteRequest return.
void TZmDownload::Finish(int32_t state)
{
  State = state;
  Channel = nullptr;
  Countdown = 0;
  SendPending = ResendPending = false;
}

void TZmDownload::Send(std::vector<uint8_t> request)
{
  Request = std::move(request);
  // Each request has its own retries: a long transfer over a line that
  // loses an answer now and then must not run out of them.
  Retries = 0;
  SendPending = true;
}

void TZmDownload::WriteRequest()
{
  SendPending = ResendPending = false;
  int32_t n = Channel->Write(Request.data(), static_cast<int32_t>(Request.size()));
  if (n < 0) {
    FailReason = Channel->Error();
    Finish(kPortFailed);
    return;
  }
  ++Sends;
  // The wait is the request's transmit time at 115200 baud plus kAnswerMs plus 1. kCharTime is
  // 655417600 / 115200 = 5689, so a 100-byte request gives 568900 >> 16 = 8 ms, and a 6-byte
  // request gives 0 ms.
  Countdown = static_cast<int32_t>((kCharTime * static_cast<int64_t>(Request.size())) >> 16) + kAnswerMs + 1;
}

bool TZmDownload::IsAnswer(const std::vector<uint8_t>& f) const
{
  if (Request.size() < 4 || f.size() < 4) return false;
  // Only the answer to the request in flight moves the transfer on: an echo
  // or a stale answer to an earlier request is ignored and resent.
  if (f[0] != 0 || f[1] != Request[1] || static_cast<int32_t>(f.size()) != AnswerLength(Request[1])) return false;
  switch (Request[1]) {
    case 0x03: return f[2] == 2;
    case 0x73:
    case 0x74:
    case 0x77: return f[2] == Request[2] && f[3] == Request[3];
    default: return true;
  }
}

void TZmDownload::Handle(const std::vector<uint8_t>& f)
{
  // Countdown is left running, so its expiry resends the request.
  if (f.size() < 4 || Crc16(f) != 0 || !IsAnswer(f)) return;  // the countdown resends
  Countdown = 0;
  const int32_t size = ImageSize();
  switch (State) {
    case kIdentify: {
      Identity.assign(f.begin() + 4, f.begin() + 4 + 256);
      // The model is read little-endian from bytes 84-85 of the identity block.
      uint16_t model = static_cast<uint16_t>(Identity[84] | Identity[85] << 8);
      if (model != Model) return Finish(kWrongModel);
      State = kVersion;
      Send(VersionFrame());
      break;
    }
    case kVersion:
      Version = static_cast<uint16_t>(f[3] << 8 | f[4]);
      // The low 4 bits are ignored: 0x0125 passes as 0x0120, while 0x011F fails as 0x0110.
      if ((Version & 0xFFF0) < 0x120) return Finish(kFirmwareTooOld);
      State = kErasing;
      Offset = 0;
      Send(EraseFrame(0));
      break;
    case kErasing:
      Offset += kSector;
      if (Offset < size) {
        Send(EraseFrame(Offset));
      } else {
        State = kWriting;
        // Block 0 is skipped here and written after all the others.
        Offset = kBlock;
        Send(WriteFrame(Image, Offset));
      }
      break;
    case kWriting:
      Offset += kBlock;
      if (Offset < size) {
        Send(WriteFrame(Image, Offset));
      } else {
        // The header goes last: until it is written the panel refuses the image.
        State = kWritingFirst;
        Offset = 0;
        Send(WriteFrame(Image, 0));
      }
      break;
    case kWritingFirst:
      State = kRestarting;
      Send(RestartFrame());
      break;
    case kRestarting:
      Finish(kDone);
      break;
    default:
      // An answer in an unlisted state ends the transfer, keeping that state.
      Finish(State);
      break;
  }
}

void TZmDownload::Poll()
{
  if (!Channel) return;
  const int32_t tick = Opt.TickMs;
  if (Countdown > 0) {
    // Each expiry of the countdown queues one resend, up to kRetries for the current request.
    Countdown = std::max(0, Countdown - tick);
    if (Countdown == 0) {
      if (Retries < kRetries) {
        ++Retries;
        ResendPending = true;
      } else {
        return Finish(kNoAnswer);
      }
    }
  }

  uint8_t buffer[32];
  int32_t n = Channel->Read(buffer, sizeof buffer);
  if (n < 0) {
    FailReason = Channel->Error();
    return Finish(kPortFailed);
  }
  if (n > 0) {
    if (RxComplete) {
      Rx.clear();
      RxComplete = false;
    }
    // An overflow drops everything collected so far rather than keeping a truncated frame.
    if (Rx.size() + n < kRxLimit)
      Rx.insert(Rx.end(), buffer, buffer + n);
    else
      Rx.clear();
    Silence = 0;
    // With EarlyEnd, a frame ends as soon as it has the expected answer length and a good CRC;
    // otherwise it ends after kSilenceMs with no new bytes.
    if (Opt.EarlyEnd && static_cast<int32_t>(Rx.size()) == AnswerLength(Request.size() > 1 ? Request[1] : 0) &&
        Crc16(Rx) == 0)
      RxComplete = true;
  } else if (!Rx.empty() && !RxComplete) {
    Silence += tick;
    if (Silence >= kSilenceMs) RxComplete = true;
  }

  if (RxComplete) {
    std::vector<uint8_t> frame;
    frame.swap(Rx);
    RxComplete = false;
    Handle(frame);
    if (!Channel) return;
  }
  if (SendPending || ResendPending) {
    // A new request from Handle takes precedence over a pending resend.
    bool resend = ResendPending && !SendPending;
    WriteRequest();
    if (!Channel) return;
    // The 30th resend is not waited for.
    if (resend && Retries >= kRetries) return Finish(kNoAnswer);
  }
}

TZmDownload::Figures TZmDownload::Now() const
{
  Figures f;
  f.Total = ImageSize();
  // The guard avoids dividing by zero when the image size is 0.
  const int64_t size = std::max<int64_t>(1, f.Total);
  const int64_t reached = std::min<int64_t>(Offset, f.Total);
  switch (State) {
    case kVersion: f.Percent = 5; break;
    case kErasing:
      // The sector at Offset is being erased; those before it are.
      f.Done = reached;
      // For example, erasing a 65536-byte image at Offset 32768 gives 10 + 32768 * 20 / 65536 = 20
      // percent.
      f.Percent = static_cast<int32_t>(10 + f.Done * 20 / size);
      break;
    case kWriting:
      // Blocks from 256 up to Offset are written; the header comes last.
      f.Done = std::max<int64_t>(0, reached - kBlock);
      f.Percent = static_cast<int32_t>(30 + f.Done * 60 / size);
      break;
    case kWritingFirst:
      f.Done = std::max<int64_t>(0, f.Total - kBlock);
      f.Percent = 90;
      break;
    case kRestarting:
      f.Done = f.Total;
      f.Percent = 98;
      break;
    case kDone:
      f.Done = f.Total;
      f.Percent = 100;
      break;
    default: break;
  }
  return f;
}

std::string TZmDownload::Message() const
{
  const Figures f = Now();
  switch (State) {
    // One dot is appended per retry so far.
    case kIdentify: return SafeFormat(GetText(600), {Port}) + std::string(static_cast<size_t>(Retries), '.');
    case kVersion: return GetText(601);
    case kErasing: return SafeFormat(GetText(602), {f.Done, f.Total});
    case kWriting: return SafeFormat(GetText(603), {f.Done, f.Total});
    case kRestarting: return GetText(604);
    case kWritingFirst: return GetText(606);
    case kDone: return GetText(607);
    case kNoAnswer: return GetText(608);
    case kWrongModel: return GetText(609);
    case kFirmwareTooOld: return GetText(610);
    case kStopped: return GetText(611);
    case kPortFailed: return SafeFormat(GetText(612), {Port, FailReason});
    default: return {};
  }
}
