// The download state machine on its own: request bytes, answer timing and
// the answers that must not move it on. The transfer into the panel's real
// slave side is tested with the runtime.
#include <gtest/gtest.h>

#include "base/Crc16.h"
#include "link/Download.h"
#include "link/SerialPair.h"

namespace {

std::vector<uint8_t> Crc(std::vector<uint8_t> f)
{
  uint16_t c = Crc16(f);
  f.push_back(static_cast<uint8_t>(c));
  f.push_back(static_cast<uint8_t>(c >> 8));
  return f;
}

// Runs the transfer tick by tick on the in-memory line at 115200 baud.
struct Bench {
  TZmSerialPair line{115200};
  TZmPairChannel pc{line, 0};
  TZmDownload d;
  std::vector<uint8_t> image = std::vector<uint8_t>(5000, 0x5A);

  void Start(TZmDownload::Options o = {}) { ASSERT_TRUE(d.Start(1002, image, &pc, "/dev/pts/7", o)); }
  // Lets ms pass in ticks of the transfer's period.
  void Run(int ms, int tick = 10)
  {
    for (int t = 0; t < ms && d.Running(); t += tick) {
      line.Advance(uint64_t(tick) * 1000);
      d.Poll();
    }
  }
  std::vector<uint8_t> Take()
  {
    std::vector<uint8_t> got(4096);
    got.resize(line.Read(1, got.data(), 4096));
    return got;
  }
  void Answer(const std::vector<uint8_t>& f) { line.Write(1, f.data(), static_cast<int32_t>(f.size())); }
};

TEST(Download, RequestBytes)
{
  EXPECT_EQ(TZmDownload::IdentifyFrame(), Crc({0, 0x70, 0, 0}));
  EXPECT_EQ(TZmDownload::VersionFrame(), Crc({0, 0x03, 0, 0xF1, 0, 1}));
  EXPECT_EQ(TZmDownload::EraseFrame(0x12000), Crc({0, 0x74, 0x01, 0x20}));
  EXPECT_EQ(TZmDownload::RestartFrame(), Crc({0, 0x73, 0, 0x10}));
  std::vector<uint8_t> image(5000);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> last = TZmDownload::WriteFrame(image, 4864);
  ASSERT_EQ(last.size(), 262u);
  EXPECT_EQ(last[2], 0);
  EXPECT_EQ(last[3], 4864 >> 8);
  EXPECT_TRUE(std::equal(image.begin() + 4864, image.end(), last.begin() + 4));  // 136 image bytes
  EXPECT_TRUE(std::all_of(last.begin() + 4 + 136, last.end() - 2, [](uint8_t b) { return b == 0xFF; }));
  EXPECT_EQ(Crc16(last), 0);
}

TEST(Download, ASilentPanelGetsTheRequest31TimesAndTheTransferEnds)
{
  Bench b;
  b.Start();
  EXPECT_EQ(b.d.GetState(), TZmDownload::kIdentify);
  EXPECT_EQ(b.d.Message(), "Connecting to the panel on /dev/pts/7");
  b.Run(500);  // identify is 6 bytes: its answer is due after 501 ms
  EXPECT_EQ(b.d.RequestsSent(), 1);
  b.Run(10);
  EXPECT_EQ(b.d.RequestsSent(), 2);
  EXPECT_EQ(b.d.Message(), "Connecting to the panel on /dev/pts/7.");
  b.Run(60000);
  EXPECT_FALSE(b.d.Running());
  EXPECT_EQ(b.d.RequestsSent(), 31);
  EXPECT_EQ(b.d.GetState(), TZmDownload::kNoAnswer);
  EXPECT_EQ(b.d.Message(), "The panel does not answer. Check the cable, the port and the panel's download mode.");
  b.line.Advance(1000000);
  EXPECT_EQ(b.Take().size(), 31u * 6);
}

TEST(Download, OnlyTheAnswerToTheRequestInFlightMovesItOn)
{
  std::vector<uint8_t> identity(256, 0);
  identity[84] = 1002 & 0xFF;
  identity[85] = 1002 >> 8;
  std::vector<uint8_t> good = Crc({0, 0x70, 0, 0});
  good.insert(good.end() - 2, identity.begin(), identity.end());
  good = Crc(std::vector<uint8_t>(good.begin(), good.end() - 2));
  struct Case { const char* name; std::vector<uint8_t> frame; bool advances; } cases[] = {
    {"the identify answer", good, true},
    {"three bytes with a good CRC", Crc({0}), false},
    {"an echo of the request", Crc({0, 0x70, 0, 0}), false},
    {"another station", [&] { auto f = good; f[0] = 1; return Crc({f.begin(), f.end() - 2}); }(), false},
    {"a bad CRC", [&] { auto f = good; f[100] ^= 1; return f; }(), false},
    {"an erase answer", Crc({0, 0x74, 0, 0}), false},
  };
  for (const Case& c : cases) {
    Bench b;
    b.Start();
    b.Run(10);
    b.Answer(c.frame);
    b.Run(200);  // 32 bytes a tick, then 20 ms of silence
    EXPECT_EQ(b.d.GetState(), c.advances ? TZmDownload::kVersion : TZmDownload::kIdentify) << c.name;
  }
}

TEST(Download, StoppingAndNothingToSend)
{
  Bench b;
  b.Start({.TickMs = 1});
  b.d.Stop();
  EXPECT_EQ(b.d.GetState(), TZmDownload::kStopped);
  EXPECT_FALSE(b.d.Running());
  EXPECT_NE(b.d.Message().find("stopped"), std::string::npos);
  EXPECT_FALSE(b.d.Start(1002, {}, &b.pc, "x", {}));  // nothing to send
}

// A panel that answers every request at once and keeps what it was sent:
// the bar, its percentage and the byte count of the message line always
// tell the bytes the panel has confirmed, and never go back.
TEST(Download, TheProgressIsTheBytesThePanelConfirmed)
{
  Bench b;
  b.image.assign(37818, 0x5A);  // not a whole number of blocks
  b.Start({.TickMs = 1, .EarlyEnd = true});
  std::vector<uint8_t> held(b.image.size(), 0);
  int64_t erased = 0, written = 0;
  int32_t last = 0;
  int checked = 0;
  std::vector<uint8_t> req;
  for (int ms = 0; ms < 120000 && b.d.Running(); ++ms) {
    b.line.Advance(1000);
    const std::vector<uint8_t> got = b.Take();
    req.insert(req.end(), got.begin(), got.end());
    // A whole request: its length follows from its function code.
    const size_t length = req.size() < 2 ? 0 : req[1] == 0x77 ? 262 : req[1] == 0x03 ? 8 : 6;
    if (length && req.size() >= length) {
      // A new request: the transfer has taken every earlier answer, so what
      // it shows is what the panel has confirmed so far.
      const TZmDownload::Figures f = b.d.Now();
      EXPECT_GE(f.Percent, last);
      last = f.Percent;
      EXPECT_EQ(f.Total, 37818);
      EXPECT_EQ(b.d.Progress(), f.Percent);
      const std::string bytes = ": " + std::to_string(f.Done) + " of 37818 bytes";
      if (b.d.GetState() == TZmDownload::kErasing) {
        EXPECT_EQ(f.Done, erased);
        EXPECT_EQ(f.Percent, 10 + f.Done * 20 / 37818);
        EXPECT_NE(b.d.Message().find(bytes), std::string::npos) << b.d.Message();
        ++checked;
      }
      if (b.d.GetState() == TZmDownload::kWriting) {
        EXPECT_EQ(f.Done, written);
        EXPECT_EQ(f.Percent, 30 + written * 60 / 37818);
        EXPECT_NE(b.d.Message().find(bytes), std::string::npos) << b.d.Message();
        ++checked;
      }
      const int32_t at = (req[2] << 16) | (req[3] << 8);
      std::vector<uint8_t> answer;
      switch (req[1]) {
        case 0x70: {
          std::vector<uint8_t> a{0, 0x70, 0, 0};
          a.resize(260, 0);
          a[4 + 84] = 1002 & 0xFF;
          a[4 + 85] = 1002 >> 8;
          answer = Crc(a);
          break;
        }
        case 0x03: answer = Crc({0, 0x03, 2, 0x01, 0x20}); break;
        case 0x74:
          erased = std::min<int64_t>(at + TZmDownload::kSector, int64_t(held.size()));
          answer = Crc({0, 0x74, req[2], req[3]});
          break;
        case 0x77:
          for (int i = 0; i < TZmDownload::kBlock && at + i < int32_t(held.size()); ++i) held[at + i] = req[4 + i];
          if (at > 0) written += std::min<int64_t>(TZmDownload::kBlock, int64_t(held.size()) - at);
          answer = Crc({0, 0x77, req[2], req[3]});
          break;
        default: answer = Crc({0, req[1], req[2], req[3]}); break;
      }
      b.Answer(answer);
      req.clear();
    }
    b.d.Poll();
  }
  EXPECT_EQ(checked, 10 + 147) << "every erase and every block of the image body";
  EXPECT_EQ(b.d.GetState(), TZmDownload::kDone);
  EXPECT_EQ(b.d.Progress(), 100);
  EXPECT_EQ(held, b.image);
}

}  // namespace
