#pragma once
// An in-memory serial line with two ends, paced at its baud rate in
// simulated time, for tests and benchmarks that run a panel against a peer
// without a real port: what one end writes reaches the other end's receive
// queue one character time after the previous character finished, exactly
// as on a wire. Faults of real lines can be injected on what an end sends:
// a byte dropped or changed, garbage before or after a frame, delivery in
// bursts (as USB adapters deliver), the sender's own bytes echoed back
// (two-wire RS-485), or an end whose bytes never arrive (a silent peer).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "link/Download.h"

class TZmSerialPair {
public:
  // One-shot faults, applied to the next frame (one Write call) an end sends.
  struct FrameFault {
    int32_t DropIndex = -1;      // this byte of the frame is lost
    int32_t ChangeIndex = -1;    // this byte arrives XORed with ChangeMask
    uint8_t ChangeMask = 0xFF;
    std::vector<uint8_t> Before = {};  // garbage sent ahead of the frame
    std::vector<uint8_t> After = {};   // garbage sent after it
  };
  // Faults that stay in force for everything an end sends.
  struct LineFaults {
    // Bytes are handed to the receiver only every BurstMs milliseconds
    // (0: as each character completes); with BurstBytes > 0 a burst holds
    // at most that many bytes, the rest waits for the next burst.
    uint32_t BurstMs = 0;
    uint32_t BurstBytes = 0;
    bool Echo = false;    // the sender receives its own bytes as well
    bool Silent = false;  // nothing this end sends arrives anywhere
  };

  explicit TZmSerialPair(uint32_t baud = 9600, uint32_t bitsPerChar = 10);

  // Line speed of both directions; bitsPerChar counts start, data, parity
  // and stop bits (10 for 8N1).
  void SetLine(uint32_t baud, uint32_t bitsPerChar = 10);
  // Microseconds one character takes on the line.
  double CharTimeUs() const { return CharUs; }

  // End 0 or 1. Write queues the bytes for sending after what is still on
  // the line and returns the count; Read takes what has arrived, without
  // waiting.
  int32_t Write(int end, const uint8_t* data, int32_t length);
  int32_t Read(int end, uint8_t* buffer, int32_t max);
  int32_t Available(int end) const;
  // Bytes still travelling from an end (written, not yet delivered).
  size_t InFlight(int end) const;

  void Inject(int end, const FrameFault& fault);
  void SetLineFaults(int end, const LineFaults& faults);

  // Lets simulated time pass; delivers every character that completes.
  void Advance(uint64_t microseconds);
  uint64_t NowUs() const { return Now; }

  // Everything each end has sent so far, as it went onto the line (after
  // one-shot faults): for tests that check the traffic.
  const std::vector<uint8_t>& Sent(int end) const { return Log[end & 1]; }
  void ClearLog() { Log[0].clear(); Log[1].clear(); }

private:
  struct Byte { double DoneUs; uint8_t Value; };
  struct Direction {
    std::deque<Byte> Line;           // on the wire, in order of completion
    std::deque<uint8_t> Held;        // completed, waiting for the next burst
    double LineFreeUs = 0;           // when the wire is free for the next char
    uint64_t NextBurstUs = 0;
    std::deque<FrameFault> Faults;
    LineFaults Persistent;
  };
  void Deliver(int from, uint8_t value);

  Direction Dir[2];                  // Dir[e]: what end e sends
  std::deque<uint8_t> Rx[2];         // what end e has received
  std::vector<uint8_t> Log[2];
  double CharUs = 0;
  uint64_t Now = 0;
};

// One end of the in-memory line as a byte channel; DropEcho removes what
// this end just sent from what it reads, as TZmSerial does.
class TZmPairChannel : public TZmByteChannel {
public:
  TZmPairChannel(TZmSerialPair& line, int end) : Line(line), End(end) {}
  int32_t Read(uint8_t* buffer, int32_t max) override
  {
    int32_t n = Line.Read(End, buffer, max);
    return DropEcho ? Echo.Filter(buffer, n) : n;
  }
  int32_t Write(const uint8_t* data, int32_t length) override
  {
    int32_t n = Line.Write(End, data, length);
    if (DropEcho) Echo.Sent(data, n);
    return n;
  }
  bool DropEcho = false;

private:
  TZmSerialPair& Line;
  int End;
  TZmEchoFilter Echo;
};
