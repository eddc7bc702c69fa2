// The headless simulator: key scripts, the flash kept in a file, and
// kestrava-cli simulate run as a process.
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "PanelFixture.h"
#include "base/File.h"
#include "model/Displays.h"

namespace fs = std::filesystem;

namespace {

// Result of one CLI run: Status stays -1 unless the shell reports a normal exit below 128.
struct TRun {
  int Status = -1;
  std::string Out, Err;
};

// Reads a whole file as bytes; a missing file gives an empty string.
std::string Slurp(const fs::path& p)
{
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class Simulate : public PanelFixture {
protected:
  void SetUp() override
  {
    PanelFixture::SetUp();
    // One folder per process, recreated for each test and removed in TearDown, so one test's files
    // do not reach the next.
    dir = fs::temp_directory_path() / ("kestrava-sim-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  TRun Cli(const std::string& args)
  {
    // Arguments reach the shell unquoted, so callers quote whatever holds spaces, as the keypad
    // test does; stdout and stderr land in files in the folder.
    const std::string cmd = std::string(KESTRAVA_BUILD_DIR) + "/kestrava-cli simulate " + args + " > " +
                            (dir / "out").string() + " 2> " + (dir / "err").string();
    const int w = std::system(cmd.c_str());
    TRun r;
    // A shell reports a command killed by a signal as 128 or more, so such runs keep Status at -1.
    if (WIFEXITED(w) && WEXITSTATUS(w) < 128) r.Status = WEXITSTATUS(w);
    r.Out = Slurp(dir / "out");
    r.Err = Slurp(dir / "err");
    return r;
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // EXPECT, not ASSERT: a failed write is reported and the path is still returned.
  std::string Write(const std::string& name, std::span<const uint8_t> bytes)
  {
    std::string error;
    EXPECT_TRUE(WriteFileAtomic(Path(name), bytes, error)) << error;
    return Path(name);
  }
  static std::string Demo() { return std::string(KESTRAVA_BUILD_DIR) + "/data/demo/demo.ksv"; }
  // Width and height from a PNG's header.
  static std::pair<uint32_t, uint32_t> PngSize(const std::string& path)
  {
    const std::string png = Slurp(path);
    // A PNG has one signature byte followed by PNG, and its IHDR chunk holds the width at offset
    // 16 and the height at 20. A short or foreign file gives {0, 0}.
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
    // Big-endian read: bytes 00 00 00 F0 give 240.
    auto be = [&](size_t at) {
      return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 | uint32_t(uint8_t(png[at + 2])) << 8 |
             uint8_t(png[at + 3]);
    };
    return {be(16), be(20)};
  }
  fs::path dir;
};

}  // namespace

TEST_F(Simulate, KeyScripts)
{
  const TZmModel& m = *TZmModels::Global().Find(kModel240);
  std::vector<TZmSimKeyEvent> events;
  std::string error;
  // Tokens split on spaces, commas and newlines, and key names ignore case: Back, back and ENTER
  // all parse.
  ASSERT_TRUE(ParseKeyScript("0:Back+ 150:back-,200:ENTER+\n300:#13-  400:1+ 401:#1+ 402:15-", m, events, error)) << error;
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[0].Key, 6);
  EXPECT_TRUE(events[0].Press);
  EXPECT_EQ(events[1].Time, 150u);
  EXPECT_FALSE(events[1].Press);
  EXPECT_EQ(events[2].Key, 13);
  EXPECT_EQ(events[3].Key, 13);
  EXPECT_EQ(events[4].Key, 0);  // "1" names the key captioned 1, which is key 0
  EXPECT_EQ(events[5].Key, 1);  // "#1" is key index 1
  EXPECT_EQ(events[6].Key, 15);
  // One fault each: a non-numeric time, no + or -, an unknown name, no key, no time, index 32, and
  // a time too large.
  for (const char* bad : {"x:Back+", "10:Back", "10:Nope+", "10:+", "Back+", "10:#32+", "99999999999:Back+"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseKeyScript(bad, m, events, error));
    EXPECT_FALSE(error.empty());
  }
  // Only separators give an empty list, which replaces whatever the failures above left.
  EXPECT_TRUE(ParseKeyScript(" ,\n ", m, events, error));
  EXPECT_TRUE(events.empty());
}

TEST_F(Simulate, RetainedRegistersSurviveInTheFlashFile)
{
  AddScene(1);
  const std::vector<uint8_t> image = Compile();
  const std::string flash = Path("panel.flash");
  std::string error;
  Run(image, 10);
  ASSERT_TRUE(sim->Host.LoadFlashFile(flash, error)) << error;  // none yet: erased
  RegisterWrite(rt(), 3, 0x25000000 | (16 * 7), 777);
  ASSERT_TRUE(sim->Host.SaveFlashFile(flash, error)) << error;
  EXPECT_EQ(fs::file_size(flash), RtHost::kFlashBytes);

  // The next run of the program finds it.
  const TRun r = Cli(Write("image.bin", image) + " --for 100 --flash " + flash + " --state " + Path("state.json"));
  ASSERT_EQ(r.Status, 0) << r.Err;
  // Word 7 came from the flash file, not from the image.
  const nlohmann::json state = nlohmann::json::parse(Slurp(Path("state.json")));
  EXPECT_EQ(state["words"][7], 777);

  // A file that is not a panel flash is refused and left alone.
  const std::vector<uint8_t> junk = {1, 2, 3};
  Write("junk.flash", junk);
  const TRun bad = Cli(Path("image.bin") + " --flash " + Path("junk.flash"));
  // Status 1 refuses bad input; the file keeps its three bytes.
  EXPECT_EQ(bad.Status, 1);
  EXPECT_NE(bad.Err.find("junk.flash"), std::string::npos);
  EXPECT_EQ(fs::file_size(Path("junk.flash")), 3u);
}

TEST_F(Simulate, TheDemoRunsThroughTheProgram)
{
  // --screen writes the last frame, each --screen-at writes the frame at its time, and --state
  // writes the run as JSON.
  const TRun r = Cli(Demo() + " --for 2000 --screen " + Path("s.png") + " --state " + Path("s.json") +
                     " --screen-at 0:" + Path("s0.png") + " --screen-at 1000:" + Path("s1.png"));
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(PngSize(Path("s.png")), (std::pair<uint32_t, uint32_t>{240, 128}));
  EXPECT_EQ(PngSize(Path("s0.png")), (std::pair<uint32_t, uint32_t>{240, 128}));
  EXPECT_EQ(Slurp(Path("s1.png")), Slurp(Path("s.png")));  // nothing moves on the overview
  EXPECT_NE(Slurp(Path("s0.png")), Slurp(Path("s.png")));  // before the first paint
  const nlohmann::json state = nlohmann::json::parse(Slurp(Path("s.json")));
  EXPECT_EQ(state["time"], 2000);
  EXPECT_EQ(state["error"], 0);
  EXPECT_EQ(state["scene"], 1);
  EXPECT_EQ(state["history"], 0);
  EXPECT_TRUE(state["running"].get<bool>());
  EXPECT_EQ(state["status"].get<uint32_t>() & (rtRunning | rtOffline), rtRunning | rtOffline);
  // 512 register words; rtWordScene and the like index into them.
  ASSERT_EQ(state["words"].size(), 512u);
  EXPECT_EQ(state["words"][rtWordScene], 1);
  EXPECT_EQ(state["words"][rtWordModelId], 1002);
  EXPECT_EQ(state["words"][rtWordVersion], 0x0123);
  EXPECT_EQ(state["backlight"], 100);
  EXPECT_EQ(state["indicators"]["alarm"], false);
  EXPECT_NE(r.Out.find("scene 1"), std::string::npos);
}

TEST_F(Simulate, ADamagedImageReportsItsErrorAndStillShows)
{
  std::string error;
  ASSERT_TRUE(LoadProject(*root, Demo(), error)) << error;
  std::vector<uint8_t> image = Compile();
  // One bit flipped in the body leaves the header readable, so the checksum fails with error 3;
  // the exit status carries that number, and the screen and state are still written.
  image[image.size() / 2] ^= 0x10;
  const TRun r = Cli(Write("broken.bin", image) + " --for 100 --screen " + Path("b.png") + " --state " + Path("b.json"));
  EXPECT_EQ(r.Status, 3);
  EXPECT_EQ(r.Err, "kestrava-cli: the image does not run: error 3, the image's checksum is wrong\n");
  EXPECT_EQ(PngSize(Path("b.png")), (std::pair<uint32_t, uint32_t>{240, 128}));
  EXPECT_EQ(nlohmann::json::parse(Slurp(Path("b.json")))["error"], 3);

  // Reseal fixes the checksum, so only the register total at 0x50 fails.
  PutU32(&image[0x50], 2000);
  Reseal(image);
  EXPECT_EQ(Cli(Write("regs.bin", image)).Err, "kestrava-cli: the image does not run: error 14, the image needs more register memory than the panel has\n");
}

TEST_F(Simulate, KeysAndBadArguments)
{
  // Enter held at power-up: the information screen, the image not verified.
  const std::string keys = Write("keys.txt", std::span(reinterpret_cast<const uint8_t*>("0:Enter+\n50:enter-\n"), 19));
  // A leading @ reads the key script from that file.
  TRun r = Cli(Demo() + " --for 100 --keys @" + keys + " --state " + Path("k.json"));
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_FALSE(nlohmann::json::parse(Slurp(Path("k.json")))["running"].get<bool>());

  r = Cli(Demo() + " --keys 10:Nope+");
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("no key \"Nope\""), std::string::npos);
  // A --screen-at past --for is refused with status 1 and writes no file.
  r = Cli(Demo() + " --for 100 --screen-at 200:" + Path("late.png"));
  EXPECT_EQ(r.Status, 1);
  EXPECT_FALSE(fs::exists(Path("late.png")));
  r = Cli(Path("missing.ksv"));
  EXPECT_EQ(r.Status, 1);
  // Three bytes are too few for a panel image header.
  const std::vector<uint8_t> tiny = {1, 2, 3};
  r = Cli(Write("tiny.bin", tiny));
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("not a panel image"), std::string::npos);
}

TEST_F(Simulate, AProjectWithErrorsDoesNotRun)
{
  TZmScene* s = AddScene(1);
  auto* number = Add<TZmNum>(s, 10, 10, 60, 30);
  number->ReadValue->ReadValue->Expression = "NOWHERE7";
  std::string saved, error;
  ASSERT_TRUE(SaveProject(*root, Path("bad.ksv"), error, &saved)) << error;
  // The unresolved name fails the compile: messages go to stdout, the refusal goes to stderr, and
  // nothing runs or is drawn.
  const TRun r = Cli(saved + " --screen " + Path("never.png"));
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Out.find("error:"), std::string::npos);  // the compile messages
  EXPECT_NE(r.Err.find("nothing runs"), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("never.png")));
}

TEST_F(Simulate, TheDemoTakesAValueOnItsKeypad)
{
  // The README's script: to the controls scene, focus on the set point,
  // the numeric keypad, 42.5 typed and entered.
  const std::string script =
      "500:F2+ 600:F2- 800:F2+ 900:F2- 1100:F2+ 1200:F2- 1400:.+ 1500:.- 1700:.+ 1800:.- "
      "2000:Enter+ 2100:Enter- 2300:4+ 2400:4- 2500:2+ 2600:2- 2700:.+ 2800:.- 2900:5+ 3000:5- 3200:Enter+ 3300:Enter-";
  // focus.png is taken before Enter opens the keypad, and keypad.png after 42.5 is typed but
  // before the final Enter.
  const TRun r = Cli(Demo() + " --for 4000 --keys \"" + script + "\" --screen-at 1900:" + Path("focus.png") +
                     " --screen-at 3100:" + Path("keypad.png") + " --screen " + Path("done.png") + " --state " +
                     Path("done.json"));
  ASSERT_EQ(r.Status, 0) << r.Err;
  const nlohmann::json state = nlohmann::json::parse(Slurp(Path("done.json")));
  EXPECT_EQ(state["scene"], 4);
  EXPECT_EQ(state["focus"]["index"], 1);
  EXPECT_FALSE(state["entry"]["open"].get<bool>());
  std::string error;
  ASSERT_TRUE(LoadProject(*root, Demo(), error)) << error;
  Compile();
  // Controller registers need not start on a word of the register memory.
  const uint32_t at = (Reference("0:HR16") & kRtBitAddressMask) >> 3;
  // Words are little-endian byte pairs: byte 5 is the high byte of word 2.
  auto byte = [&](uint32_t b) { return (state["words"][b / 2].get<uint32_t>() >> (8 * (b % 2))) & 0xFF; };
  // 42.5 with one decimal place is stored in tenths: 425.
  EXPECT_EQ(byte(at) | byte(at + 1) << 8, 425u);
  // Three different screens: the focus, the keypad, the value shown.
  const std::string focus = Slurp(Path("focus.png")), keypad = Slurp(Path("keypad.png")), done = Slurp(Path("done.png"));
  EXPECT_NE(focus, keypad);
  EXPECT_NE(keypad, done);
  EXPECT_NE(focus, done);
}
