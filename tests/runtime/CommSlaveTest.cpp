// The panel-link slave's command set, with the bounds of every request:
// what it answers, what it changes, and what it leaves alone.
#include "PanelFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes WithCrc(Bytes b)
{
  const uint16_t crc = Crc16(b);
  b.push_back(static_cast<uint8_t>(crc));
  b.push_back(static_cast<uint8_t>(crc >> 8));
  return b;
}

class Slave : public PanelFixture {
protected:
  void SetUp() override
  {
    PanelFixture::SetUp();
    AddScene(1);
    CompileAndRun();
  }
  // The answer without its CRC (checked here), empty when there is none.
  Bytes Ask(const Bytes& request, bool addCrc = true)
  {
    std::array<uint8_t, kRtSendBytes> answer{};
    const Bytes r = addCrc ? WithCrc(request) : request;
    const int32_t n = SlaveAnswer(rt(), r, answer);
    if (n <= 0) return {};
    EXPECT_GE(n, 4);
    Bytes a(answer.begin(), answer.begin() + n);
    EXPECT_EQ(Crc16(a), 0) << "answer CRC";
    a.resize(a.size() - 2);
    return a;
  }
  Bytes Block(uint8_t fill) { return Bytes(256, fill); }
};

Bytes Cat(Bytes a, const Bytes& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST_F(Slave, ReadsAndWritesWords)
{
  for (uint32_t w = 250; w < 256; ++w) SetWord(rt(), w, static_cast<uint16_t>(0x0100 * w + 1));
  SetWord(rt(), 240, 0xBEEF);
  struct Case {
    const char* what;
    Bytes request, answer;
  } cases[] = {
      {"words 250..255", {1, 3, 0, 250, 0, 6},
       {1, 3, 12, 0xFA, 1, 0xFB, 1, 0xFC, 1, 0xFD, 1, 0xFE, 1, 0xFF, 1}},
      {"words 250..256", {1, 3, 0, 250, 0, 7}, {1, 0x83, 2}},
      {"no words", {1, 3, 0, 0, 0, 0}, {1, 0x83, 3}},
      {"more words than an answer holds", {1, 3, 0, 0, 0, 126}, {1, 0x83, 3}},
      {"function 3 with a byte too many", {1, 3, 0, 0, 0, 1, 0}, {1, 0x83, 3}},
      {"write word 200", {1, 6, 0, 200, 0x12, 0x34}, {1, 6, 0, 200, 0x12, 0x34}},
      {"write word 240 (the panel's)", {1, 6, 0, 240, 0, 1}, {1, 0x86, 2}},
      {"write word 256", {1, 6, 1, 0, 0, 1}, {1, 0x86, 2}},
      {"write words 201, 202", {1, 16, 0, 201, 0, 2, 4, 0xAA, 0xBB, 0xCC, 0xDD}, {1, 16, 0, 201, 0, 2}},
      {"byte count not twice the words", {1, 16, 0, 201, 0, 2, 3, 0xAA, 0xBB, 0xCC}, {1, 0x90, 3}},
      {"byte count larger than the bytes sent", {1, 16, 0, 201, 0, 2, 4, 0xAA, 0xBB, 0xCC}, {1, 0x90, 3}},
      {"words 239, 240", {1, 16, 0, 239, 0, 2, 4, 0, 1, 0, 2}, {1, 0x90, 2}},
      {"unknown function", {1, 0x42, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Ask(c.request), c.answer);
  }
  EXPECT_EQ(Word(rt(), 200), 0x1234);
  EXPECT_EQ(Word(rt(), 201), 0xAABB);
  EXPECT_EQ(Word(rt(), 202), 0xCCDD);
  EXPECT_EQ(Word(rt(), 240), 0xBEEF);
  EXPECT_EQ(Word(rt(), 239), 0);  // a refused request writes nothing
  // A refusal is a Modbus exception (illegal data address 2, illegal value
  // 3); broken frames and unknown functions get no answer.
  EXPECT_TRUE(Ask({1, 3, 0, 0, 0, 1, 0, 0}, false).empty());  // wrong CRC
  EXPECT_TRUE(Ask({1, 3, 0}, false).empty());                 // shorter than 4 bytes
}

TEST_F(Slave, AnswersItsStationOnly)
{
  SetWord(rt(), rtWordSlaveId, 7);
  EXPECT_FALSE(Ask({7, 3, 0, 0, 0, 1}).empty());
  EXPECT_FALSE(Ask({0, 3, 0, 0, 0, 1}).empty());  // station 0 reaches every panel
  EXPECT_TRUE(Ask({5, 3, 0, 0, 0, 1}).empty());
  SetWord(rt(), rtWordSlaveId, 0);
  EXPECT_FALSE(Ask({5, 3, 0, 0, 0, 1}).empty());  // 0: every station is this panel's
}

TEST_F(Slave, PanelSettingsActAtOnceButAreNotLogged)
{
  const uint32_t logged = rt().RetainedNext;
  EXPECT_FALSE(Ask({1, 6, 0, 130, 0, 45}).empty());
  EXPECT_EQ(Word(rt(), rtWordBackLightTime), 45);
  EXPECT_EQ(rt().SaverCountdown, 45);  // the saver counts from the new delay now
  EXPECT_FALSE(Ask({1, 6, 0, 100, 0, 9}).empty());
  EXPECT_EQ(Word(rt(), 100), 9);
  EXPECT_FALSE(Ask({1, 6, 0, 128, 0, 30}).empty());
  EXPECT_EQ(rt().BacklightTarget, 30);
  EXPECT_EQ(rt().RetainedNext, logged);  // nothing reached the flash
}

TEST_F(Slave, DownloadCommandsStayInsideTheImageAreaAndTheFlash)
{
  // Identification: the first 4 request bytes and the system area.
  const Bytes id = Ask({0, 0x70, 0, 0});
  ASSERT_EQ(id.size(), 4u + 256);
  EXPECT_EQ(GetU32(id.data() + 4 + (kRtSysMarker - kRtSystemArea)), kRtHostMarker);
  EXPECT_EQ(GetU32(id.data() + 4 + (kRtSysRomBytes - kRtSystemArea)), 512u * 1024);

  // A flash sector of the retained log: erase, write, read back.
  EXPECT_EQ(Ask({0, 0x74, 0x0F, 0x10}), (Bytes{0, 0x74, 0x0F, 0x10}));
  EXPECT_EQ(Ask(Cat({0, 0x77, 0x0F, 0x10}, Block(0x5A))), (Bytes{0, 0x77, 0x0F, 0x10}));
  EXPECT_EQ(Ask({0, 0x76, 0x0F, 0x10}), Cat({0, 0x76, 0x0F, 0x10}, Block(0x5A)));
  EXPECT_EQ(sim->Host.Flash()[0x1000], 0x5A);
  // The last block of the ROM is inside; the next is not.
  EXPECT_FALSE(Ask({0, 0x74, 0x07, 0xF0}).empty());
  EXPECT_FALSE(Ask(Cat({0, 0x77, 0x07, 0xFF}, Block(1))).empty());
  for (const Bytes& outside : std::vector<Bytes>{
           {0, 0x74, 0x08, 0x00},                      // past the ROM
           {0, 0x74, 0x0F, 0x20},                      // past the flash sectors
           {0, 0x74, 0x0F, 0xF0},                      // the system area
           {0, 0x76, 0x0F, 0xF0},                      // reading the system area
           {0, 0x76, 0x08, 0x00},                      // reading past the ROM
           Cat({0, 0x77, 0x0F, 0xE0}, Block(0)),       // the built-in font
           Cat({0, 0x77, 0x08, 0x00}, Block(0)),       // past the ROM
           Cat({0, 0x77, 0x0F, 0x10}, Bytes(255, 0)),  // a block one byte short
           Cat({0, 0x77, 0x0F, 0x10}, Bytes(257, 0)),  // and one byte long
       }) {
    SCOPED_TRACE(testing::Message() << "function " << int(outside[1]) << " at " << int(outside[2]) << "/" << int(outside[3]));
    EXPECT_TRUE(Ask(outside).empty());
  }
  EXPECT_EQ(sim->Host.Flash()[0x1000], 0x5A);  // the refused writes changed nothing

  // Restart with the retained registers erased; the commit.
  EXPECT_EQ(Ask({0, 0x73, 0, 0x10}), (Bytes{0, 0x73, 0, 0x10}));
  EXPECT_EQ(rt().ModeRequest, 0x10u);
  EXPECT_EQ(Ask({0, 0x78}), (Bytes{0, 0x78}));
}
