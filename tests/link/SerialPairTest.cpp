// The in-memory serial line: pacing at the baud rate and the injected faults
// that the engine and download tests rely on.
#include <gtest/gtest.h>

#include <vector>

#include "link/SerialPair.h"

namespace {

std::vector<uint8_t> Received(TZmSerialPair& line, int end)
{
  std::vector<uint8_t> out(4096);
  out.resize(line.Read(end, out.data(), static_cast<int32_t>(out.size())));
  return out;
}

const std::vector<uint8_t> kFrame = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

TEST(SerialPair, CharactersArriveOneCharacterTimeApart)
{
  struct Case { uint32_t baud; uint64_t atUs; int32_t expected; } cases[] = {
    {9600, 1000, 0},     // the first character needs 1041.7 us
    {9600, 1042, 1},
    {9600, 10416, 9},
    {9600, 10417, 10},
    {115200, 86, 0},     // 86.8 us per character
    {115200, 87, 1},
    {115200, 868, 9},
    {115200, 869, 10},
  };
  for (const Case& c : cases) {
    TZmSerialPair line(c.baud);
    line.Write(0, kFrame.data(), 10);
    line.Advance(c.atUs);
    EXPECT_EQ(line.Available(1), c.expected) << c.baud << " baud at " << c.atUs << " us";
    EXPECT_EQ(line.Available(0), 0);
  }
}

TEST(SerialPair, AFrameWrittenLaterWaitsForTheLine)
{
  TZmSerialPair line(9600);
  line.Write(0, kFrame.data(), 10);
  line.Advance(5000);
  line.Write(0, kFrame.data(), 2);  // queued behind the 10 still on the wire
  line.Advance(5417);               // 10417 us: the first frame is complete
  EXPECT_EQ(line.Available(1), 10);
  line.Advance(2084);
  EXPECT_EQ(line.Available(1), 12);
  // Both directions run at once.
  line.Write(1, kFrame.data(), 1);
  line.Write(0, kFrame.data(), 1);
  line.Advance(1042);
  EXPECT_EQ(line.Available(0), 1);
  EXPECT_EQ(line.Available(1), 13);
}

TEST(SerialPair, InjectedFaults)
{
  using F = TZmSerialPair::FrameFault;
  F dropped, changed, garbage;
  dropped.DropIndex = 3;
  changed.ChangeIndex = 0;
  changed.ChangeMask = 0x80;
  garbage.Before = {0xAA, 0x55};
  garbage.After = {0xEE};
  struct Case { const char* name; F fault; std::vector<uint8_t> expected; } cases[] = {
    {"dropped", dropped, {1, 2, 3, 5, 6, 7, 8, 9, 10}},
    {"changed", changed, {0x81, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"garbage around", garbage, {0xAA, 0x55, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xEE}},
  };
  for (const Case& c : cases) {
    TZmSerialPair line(19200);
    line.Inject(0, c.fault);
    line.Write(0, kFrame.data(), 10);
    line.Write(0, kFrame.data(), 10);  // one-shot: the second frame is intact
    line.Advance(1000000);
    std::vector<uint8_t> expected = c.expected;
    expected.insert(expected.end(), kFrame.begin(), kFrame.end());
    EXPECT_EQ(Received(line, 1), expected) << c.name;
    EXPECT_EQ(line.Sent(0), expected) << c.name;
  }
}

TEST(SerialPair, EchoAndSilence)
{
  TZmSerialPair line(9600);
  line.SetLineFaults(0, {.Echo = true});
  line.Write(0, kFrame.data(), 4);
  line.Advance(100000);
  EXPECT_EQ(Received(line, 0), std::vector<uint8_t>(kFrame.begin(), kFrame.begin() + 4));
  EXPECT_EQ(Received(line, 1), std::vector<uint8_t>(kFrame.begin(), kFrame.begin() + 4));

  line.SetLineFaults(1, {.Silent = true});
  line.Write(1, kFrame.data(), 4);
  line.Advance(100000);
  EXPECT_EQ(line.Available(0), 0);
  EXPECT_EQ(line.InFlight(1), 0u);
}

TEST(SerialPair, BurstsDeliverWhatCompletedAtEachTick)
{
  // 100 bytes at 115200 baud take 8.68 ms; an adapter hands them over every
  // 8 ms, at most 62 at a time.
  TZmSerialPair line(115200);
  line.SetLineFaults(0, {.BurstMs = 8, .BurstBytes = 62});
  std::vector<uint8_t> frame(100, 0x33);
  line.Write(0, frame.data(), 100);
  std::vector<int32_t> seen;
  for (int ms = 1; ms <= 16; ++ms) {
    line.Advance(1000);
    seen.push_back(line.Available(1));
  }
  // 92 bytes are done at 8 ms, of which 62 are handed over; the rest at 16 ms.
  std::vector<int32_t> expected = {0, 0, 0, 0, 0, 0, 0, 62, 62, 62, 62, 62, 62, 62, 62, 100};
  EXPECT_EQ(seen, expected);
}

}  // namespace
