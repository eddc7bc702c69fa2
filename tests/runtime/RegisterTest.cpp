// The register memory: reads and writes of every width at aligned and
// unaligned bit addresses, the panel's own words, addresses outside the
// memory; and the retained-register log over the two flash sectors.
#include "PanelFixture.h"
#include "model/Controls.h"

namespace {

// A runtime over a bare host: registers and flash only.
struct Bare {
  RtHost host;
  RtRuntime rt;
  Bare() { rt.Platform = &host; }
};

uint32_t Ref(uint32_t type, uint32_t bit) { return 0x20000000u | (type << 24) | bit; }

}  // namespace

TEST(Registers, ReadsAndWritesAsATable)
{
  struct Case {
    const char* What;
    int32_t Width;     // write width code
    uint32_t Address;  // bit address (and marker bits)
    int32_t Value;
    std::vector<std::pair<uint32_t, uint8_t>> Bytes;  // memory bytes afterwards
    uint32_t ReadType;
    int32_t Read;  // what a read of ReadType at the same address gives
  };
  const Case cases[] = {
      {"bit 3 of byte 0", 0, 3, 1, {{0, 0x08}}, 1, 1},
      {"bit write takes bit 0 of the value", 0, 3, 2, {{0, 0x00}}, 1, 0},
      {"byte, signed read", 1, 8 * 2, 0x1FF, {{2, 0xFF}, {3, 0x00}}, 2, -1},
      {"byte, unsigned read", 2, 8 * 2, 0x80, {{2, 0x80}}, 3, 128},
      {"word little-endian", 3, 8 * 4, 0x12345, {{4, 0x45}, {5, 0x23}, {6, 0x00}}, 5, 0x2345},
      {"word, signed read", 4, 8 * 4, 0xFFFE, {{4, 0xFE}, {5, 0xFF}}, 4, -2},
      {"word at bit 11: bits 3..18 of bytes 1..3", 3, 11, 0xFFFF, {{0, 0x00}, {1, 0xF8}, {2, 0xFF}, {3, 0x07}}, 5, 0xFFFF},
      {"double word", 5, 8 * 8, static_cast<int32_t>(0x89ABCDEF), {{8, 0xEF}, {9, 0xCD}, {10, 0xAB}, {11, 0x89}}, 6,
       static_cast<int32_t>(0x89ABCDEF)},
      {"double word at bit 5", 6, 8 * 8 + 5, -1, {{8, 0xE0}, {12, 0x1F}}, 7, -1},
      {"double word above the panel's words", 5, 8 * 600, 0x01020304, {{600, 0x04}, {603, 0x01}}, 6, 0x01020304},
      {"last byte of the memory", 1, 8 * 1023, 0x5A, {{1023, 0x5A}}, 3, 0x5A},
      {"double word past the end", 5, 8 * 1022, -1, {{1022, 0x00}, {1023, 0x00}}, 6, 0},
      {"byte past the end", 1, 8 * 1024, 7, {}, 3, 0},
      {"23-bit address far outside", 1, 0x7FFFF8, 7, {}, 3, 0},
      {"read-only marker: not written", 3, kRtReadOnly | (8 * 20), 0x1234, {{20, 0x00}}, 5, 0},
      {"width code 7 writes nothing", 7, 8 * 30, 0x1234, {{30, 0x00}}, 5, 0},
      {"model ID word: byte write refused", 1, 8 * 480, 0x55, {{480, 0x00}}, 3, 0},
      {"version word: word write refused", 3, 8 * 482, 0x1234, {{482, 0x00}, {483, 0x00}}, 5, 0},
      {"double word touching word 240 refused", 5, 8 * 478, -1, {{478, 0x00}, {479, 0x00}}, 7, 0},
      {"bit write to word 241 allowed", 0, 8 * 482, 1, {{482, 0x01}}, 1, 1},
      {"word 256 is ordinary memory again", 3, 8 * 512, 0x4321, {{512, 0x21}, {513, 0x43}}, 5, 0x4321},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Bare b;
    RegisterWrite(b.rt, c.Width, 0x20000000u | c.Address, c.Value);
    for (auto [at, v] : c.Bytes) EXPECT_EQ(b.rt.Registers[at], v) << "byte " << at;
    EXPECT_EQ(RegisterRead(b.rt, Ref(c.ReadType, c.Address & kRtBitAddressMask)), c.Read);
  }
}

TEST(Registers, ReadOnlyMarkerIsNoPartOfTheAddress)
{
  Bare b;
  b.rt.Registers[20] = 0x34;
  b.rt.Registers[21] = 0x12;
  EXPECT_EQ(RegisterRead(b.rt, Ref(5, 8 * 20) | kRtReadOnly), 0x1234);
  // Types without a register width (the float code included) read 0.
  EXPECT_EQ(RegisterRead(b.rt, Ref(0, 8 * 20)), 0);
  EXPECT_EQ(RegisterRead(b.rt, Ref(11, 8 * 20)), 0);
  // The firmware version word changes only bit by bit.
  SetWord(b.rt, rtWordVersion, kRtFirmwareVersion);
  RegisterWrite(b.rt, 3, Ref(5, 16 * rtWordVersion), 0x1234);
  EXPECT_EQ(Word(b.rt, rtWordVersion), kRtFirmwareVersion);
  RegisterWrite(b.rt, 0, Ref(1, 16 * rtWordVersion), 0);
  EXPECT_EQ(Word(b.rt, rtWordVersion), kRtFirmwareVersion - 1);
}

TEST(Registers, SettingWordsActAtOnce)
{
  Bare b;
  RegisterWrite(b.rt, 3, Ref(5, 16 * rtWordBright), 40);
  EXPECT_EQ(b.rt.BacklightTarget, 40);
  RegisterWrite(b.rt, 3, Ref(5, 16 * rtWordBright), 400);
  EXPECT_EQ(b.rt.BacklightTarget, 100);
  RegisterWrite(b.rt, 3, Ref(5, 16 * rtWordContrast), 30);
  EXPECT_EQ(b.host.Contrast, 30);
}

// ---- The retained-register log.

namespace {

uint32_t EntryAt(const RtHost& h, uint32_t sector, uint32_t i)
{
  return GetU32(h.Flash().data() + (sector - kRtFlashA) + 4 * i);
}

// A new runtime over the same flash: what the panel finds after power-up.
std::unique_ptr<Bare> Restart(const Bare& before)
{
  auto after = std::make_unique<Bare>();
  after->host.SetFlash(before.host.Flash());
  RetainedLoad(after->rt, false);
  return after;
}

}  // namespace

TEST(RetainedLog, WritesAreLoggedAndReplayed)
{
  Bare b;
  RetainedLoad(b.rt, false);
  RegisterWrite(b.rt, 3, Ref(5, 16 * 3), 111);
  RegisterWrite(b.rt, 3, Ref(5, 16 * 4), 222);
  RegisterWrite(b.rt, 3, Ref(5, 16 * 3), 333);
  RegisterWrite(b.rt, 3, Ref(5, 16 * 160), 444);  // not retained
  RegisterWrite(b.rt, 5, Ref(7, 16 * 158), 0x00070006);  // words 158 and 159
  EXPECT_EQ(EntryAt(b.host, kRtFlashA, 0), 3u | (111u << 16));
  EXPECT_EQ(EntryAt(b.host, kRtFlashA, 2), 3u | (333u << 16));
  EXPECT_EQ(EntryAt(b.host, kRtFlashA, 3), 158u | (6u << 16));
  EXPECT_EQ(EntryAt(b.host, kRtFlashA, 4), 159u | (7u << 16));
  EXPECT_EQ(EntryAt(b.host, kRtFlashA, 5), 0xFFFFFFFFu);
  auto a = Restart(b);
  EXPECT_EQ(Word(a->rt, 3), 333);
  EXPECT_EQ(Word(a->rt, 4), 222);
  EXPECT_EQ(Word(a->rt, 159), 7);
  EXPECT_EQ(Word(a->rt, 160), 0);
  EXPECT_EQ(a->rt.RetainedNext, 5u);
}

TEST(RetainedLog, AfterEntry1023TheOtherSectorTakesOver)
{
  Bare b;
  RetainedLoad(b.rt, false);
  for (uint32_t i = 0; i < 1023; ++i) RegisterWrite(b.rt, 3, Ref(5, 16 * (i % 150)), static_cast<int32_t>(i));
  EXPECT_EQ(b.rt.RetainedSector, kRtFlashA);
  EXPECT_EQ(EntryAt(b.host, kRtFlashB, 0), 0xFFFFFFFFu);
  RegisterWrite(b.rt, 3, Ref(5, 16 * 155), 9999);  // entry 1023: the last of sector A
  EXPECT_EQ(b.rt.RetainedSector, kRtFlashB);
  EXPECT_EQ(b.rt.RetainedNext, 160u);
  for (uint32_t w = 0; w < 160; ++w) EXPECT_EQ(EntryAt(b.host, kRtFlashB, w), w | (uint32_t(Word(b.rt, w)) << 16));
  RegisterWrite(b.rt, 3, Ref(5, 16 * 7), 77);
  EXPECT_EQ(EntryAt(b.host, kRtFlashB, 160), 7u | (77u << 16));

  auto a = Restart(b);
  EXPECT_EQ(a->rt.RetainedSector, kRtFlashB);
  EXPECT_EQ(a->rt.RetainedNext, 161u);
  for (uint32_t w = 0; w < 160; ++w) EXPECT_EQ(Word(a->rt, w), Word(b.rt, w)) << w;
  EXPECT_EQ(Word(a->rt, 155), 9999);

  // And back to A after B's entry 1023.
  for (uint32_t i = 161; i < 1024; ++i) RegisterWrite(a->rt, 3, Ref(5, 16 * 1), static_cast<int32_t>(i));
  EXPECT_EQ(a->rt.RetainedSector, kRtFlashA);
  EXPECT_EQ(Word(Restart(*a)->rt, 1), 1023);
}

TEST(RetainedLog, ASwitchCutShortLosesNothing)
{
  // Sector A full; the power failed after B was erased and before every
  // word reached it. The log moves on at once instead of dropping every
  // later write, and the values of A survive.
  Bare b;
  RetainedLoad(b.rt, false);
  for (uint32_t i = 0; i < 1023; ++i) RegisterWrite(b.rt, 3, Ref(5, 16 * (i % 160)), static_cast<int32_t>(i + 1));
  std::vector<uint8_t> flash(b.host.Flash().begin(), b.host.Flash().end());
  PutU32(flash.data() + 4 * 1023, 12u | (4242u << 16));  // A's last entry, B still erased
  Bare cut;
  cut.host.SetFlash(flash);
  RetainedLoad(cut.rt, false);
  EXPECT_EQ(Word(cut.rt, 12), 4242);
  EXPECT_EQ(Word(cut.rt, 13), 974);  // its last write: i = 973
  EXPECT_EQ(cut.rt.RetainedSector, kRtFlashB);
  RegisterWrite(cut.rt, 3, Ref(5, 16 * 20), 5);
  EXPECT_EQ(Word(Restart(cut)->rt, 20), 5);

  // B holds only its first ten words: the rest come from A.
  std::vector<uint8_t> partial = flash;
  for (uint32_t w = 0; w < 10; ++w) PutU32(partial.data() + kRtSectorSize + 4 * w, w | (uint32_t(Word(cut.rt, w)) << 16));
  Bare half;
  half.host.SetFlash(partial);
  RetainedLoad(half.rt, false);
  EXPECT_EQ(half.rt.RetainedSector, kRtFlashB);
  EXPECT_EQ(half.rt.RetainedNext, 10u);
  EXPECT_EQ(Word(half.rt, 12), 4242);
}

TEST(RetainedLog, AnEntryThatCannotBeWrittenDropsTheValue)
{
  Bare b;
  RetainedLoad(b.rt, false);
  RegisterWrite(b.rt, 3, Ref(5, 16 * 2), 5);
  std::vector<uint8_t> flash(b.host.Flash().begin(), b.host.Flash().end());
  flash[4] = 0x00;  // entry 1 damaged: not erased any more
  b.host.SetFlash(flash);
  RegisterWrite(b.rt, 3, Ref(5, 16 * 2), 6);
  EXPECT_EQ(Word(b.rt, 2), 6);
  EXPECT_EQ(b.rt.RetainedNext, 1u);
}

class RetainedPanel : public PanelFixture {};

TEST_F(RetainedPanel, SurvivesARestartAndIsErasedByReason16)
{
  AddScene(1);
  root->Configuration->ScreenBright = 80;
  const std::vector<uint8_t> image = Compile();
  Run(image, 10);
  EXPECT_EQ(Word(rt(), rtWordBright), 80);
  RegisterWrite(rt(), 3, Ref(5, 16 * 5), 1234);
  RegisterWrite(rt(), 3, Ref(5, 16 * 129), 20);  // contrast, a retained setting
  RegisterWrite(rt(), 3, Ref(5, 16 * 200), 99);  // not retained

  // A restart inside the run keeps them (the flash replays them).
  rt().ModeRequest = rtModeRestartKeys;
  sim->Run(10);
  ASSERT_TRUE(rt().Status & rtRunning);
  EXPECT_EQ(Word(rt(), 5), 1234);

  // A new panel over the same flash: power-up.
  std::vector<uint8_t> flash(sim->Host.Flash().begin(), sim->Host.Flash().end());
  Run(image, 0);
  sim->Host.SetFlash(flash);
  sim->Start();
  sim->Run(10);
  EXPECT_EQ(Word(rt(), 5), 1234);
  EXPECT_EQ(Word(rt(), 129), 20);
  EXPECT_EQ(Word(rt(), 200), 0);
  EXPECT_EQ(sim->Host.Contrast, 20);

  // Reason 16 erases the log; the settings come from the configuration again.
  rt().ModeRequest = rtModeErase;
  sim->Run(10);
  ASSERT_TRUE(rt().Status & rtRunning);
  EXPECT_EQ(Word(rt(), 5), 0);
  EXPECT_EQ(Word(rt(), rtWordBright), 80);
  EXPECT_EQ(Word(rt(), rtWordContrast), 50);
  for (uint8_t byte : sim->Host.Flash()) ASSERT_EQ(byte, 0xFF);
}
