/*
 * Simulates a two-ended serial line in simulated time. Write applies the next one-shot fault for
 * the end and schedules each byte to finish one character time after the later of now and the
 * moment the line is free. Advance moves the clock and passes completed bytes to Deliver, either
 * as they finish or in bursts. Deliver applies the persistent faults and fills the receive queues
 * that Read empties. Nothing arrives until Advance is called.
 */
#include "link/SerialPair.h"

#include <algorithm>

TZmSerialPair::TZmSerialPair(uint32_t baud, uint32_t bitsPerChar) { SetLine(baud, bitsPerChar); }

void TZmSerialPair::SetLine(uint32_t baud, uint32_t bitsPerChar)
{
  // The zero checks prevent a division by zero. For example, 9600 baud with 10 bits per character
  // gives about 1041.67 µs per character.
  if (baud == 0) baud = 1;
  if (bitsPerChar == 0) bitsPerChar = 10;
  CharUs = 1e6 * bitsPerChar / baud;
}

int32_t TZmSerialPair::Write(int end, const uint8_t* data, int32_t length)
{
  if (!data || length <= 0) return 0;
  Direction& d = Dir[end & 1];
  std::vector<uint8_t> bytes;
  if (!d.Faults.empty()) {
    FrameFault f = std::move(d.Faults.front());
    d.Faults.pop_front();
    bytes = f.Before;
    for (int32_t i = 0; i < length; ++i) {
      // The dropped byte is skipped and the changed byte is XORed; the Before and After garbage
      // surround what remains, and it all goes on the line as one sequence.
      if (i == f.DropIndex) continue;
      bytes.push_back(i == f.ChangeIndex ? static_cast<uint8_t>(data[i] ^ f.ChangeMask) : data[i]);
    }
    bytes.insert(bytes.end(), f.After.begin(), f.After.end());
  } else {
    bytes.assign(data, data + length);
  }
  for (uint8_t b : bytes) {
    // A byte written while the line is idle starts at Now, and later bytes queue behind it. From
    // Now 0 at 1041.67 µs per character, bytes finish at 1041.67 µs, then 2083.33 µs, and so on.
    double start = std::max(d.LineFreeUs, static_cast<double>(Now));
    d.LineFreeUs = start + CharUs;
    d.Line.push_back({d.LineFreeUs, b});
  }
  auto& log = Log[end & 1];
  log.insert(log.end(), bytes.begin(), bytes.end());
  // The count returned is the caller's length, even when a fault changed how many bytes went onto
  // the line.
  return length;
}

int32_t TZmSerialPair::Read(int end, uint8_t* buffer, int32_t max)
{
  auto& rx = Rx[end & 1];
  int32_t n = 0;
  while (n < max && !rx.empty()) {
    buffer[n++] = rx.front();
    rx.pop_front();
  }
  return n;
}

int32_t TZmSerialPair::Available(int end) const { return static_cast<int32_t>(Rx[end & 1].size()); }

size_t TZmSerialPair::InFlight(int end) const
{
  const Direction& d = Dir[end & 1];
  return d.Line.size() + d.Held.size();
}

void TZmSerialPair::Inject(int end, const FrameFault& fault) { Dir[end & 1].Faults.push_back(fault); }

void TZmSerialPair::SetLineFaults(int end, const LineFaults& faults) { Dir[end & 1].Persistent = faults; }

void TZmSerialPair::Deliver(int from, uint8_t value)
{
  const LineFaults& f = Dir[from].Persistent;
  // A silent end's bytes are consumed from its queues but reach no receive queue, not even its own
  // echo.
  if (f.Silent) return;
  Rx[from ^ 1].push_back(value);
  if (f.Echo) Rx[from].push_back(value);
}

void TZmSerialPair::Advance(uint64_t microseconds)
{
  const uint64_t target = Now + microseconds;
  for (int e = 0; e < 2; ++e) {
    Direction& d = Dir[e];
    const uint64_t period = uint64_t(d.Persistent.BurstMs) * 1000;
    if (period == 0) {
      // Bytes still held from an earlier burst setting are delivered first, so switching BurstMs
      // back to 0 loses nothing.
      while (!d.Held.empty()) {
        Deliver(e, d.Held.front());
        d.Held.pop_front();
      }
      while (!d.Line.empty() && d.Line.front().DoneUs <= static_cast<double>(target)) {
        Deliver(e, d.Line.front().Value);
        d.Line.pop_front();
      }
      continue;
    }
    // Bursts leave at whole multiples of the period, each with what has
    // completed on the wire by then.
    uint64_t tick = (Now / period + 1) * period;
    while (tick <= target && !(d.Line.empty() && d.Held.empty())) {
      while (!d.Line.empty() && d.Line.front().DoneUs <= static_cast<double>(tick)) {
        d.Held.push_back(d.Line.front().Value);
        d.Line.pop_front();
      }
      // A BurstBytes of 0 means there is no limit, and every held byte goes out in this burst.
      size_t n = d.Persistent.BurstBytes ? std::min<size_t>(d.Persistent.BurstBytes, d.Held.size()) : d.Held.size();
      for (size_t i = 0; i < n; ++i) {
        Deliver(e, d.Held.front());
        d.Held.pop_front();
      }
      tick += period;
    }
  }
  Now = target;
}
