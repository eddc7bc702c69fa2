// kestrava-cli simulate --controllers for every protocol family, run as a
// process: a small project with one station of the family shows the value
// that --set gave its register (the very screen an off-line panel shows
// for the same value in a panel word), a press/release button's write
// reaches the simulated controller's register (the state JSON says so),
// and the trace holds only frames of the compiled image: its polling
// frames and the button's write frame with its protocol's extra frames.
// Then what the command line refuses.
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CommFixture.h"
#include "base/File.h"
#include "model/Buttons.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

std::string Slurp(const fs::path& p)
{
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct TraceRecord {
  bool Out = false;
  std::string Kind, Outcome;
  Bytes Frame;
};

// The trace's lines: time, port, direction, station, kind, outcome, bytes, |text|.
std::vector<TraceRecord> ReadTrace(const std::string& text)
{
  std::vector<TraceRecord> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line.substr(0, line.find("  |")));
    std::string time, port, direction, station;
    TraceRecord r;
    words >> time >> port >> direction >> station >> r.Kind >> r.Outcome;
    r.Out = direction == ">";
    for (std::string hex; words >> hex;) r.Frame.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
    out.push_back(std::move(r));
  }
  return out;
}

class SimFamilies : public CommFixture {
protected:
  void SetUp() override
  {
    CommFixture::SetUp();
    dir = fs::temp_directory_path() / ("kestrava-simfam-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override
  {
    sim.reset();
    fs::remove_all(dir);
    CommFixture::TearDown();
  }
  // kestrava-cli simulate with arguments; its exit status, error text in `err`.
  int Cli(const std::string& args, std::string* err = nullptr)
  {
    const std::string cmd = std::string(KESTRAVA_BUILD_DIR) + "/kestrava-cli simulate " + args + " > " +
                            (dir / "out").string() + " 2> " + (dir / "err").string();
    const int w = std::system(cmd.c_str());
    if (err) *err = Slurp(dir / "err");
    return WIFEXITED(w) ? WEXITSTATUS(w) : -1;
  }
  std::string Save(const std::string& name)
  {
    std::string error;
    EXPECT_TRUE(SaveProject(*root, (dir / name).string(), error)) << error;
    return (dir / name).string();
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // Every frame of every scene's polling list of port 0, from the image.
  std::vector<Bytes> PollFrames(const std::vector<uint8_t>& image)
  {
    Run(image, 1);
    return CommFixture::PollFrames();
  }
  // The frames the panel queues for a write of `value` by the family's
  // compiled write frame: the frame and its protocol's extra frames.
  std::vector<Bytes> WriteFrames(const std::vector<uint8_t>& image, uint32_t uid, const TZmStation& station,
                                 const Register& reg, uint32_t value)
  {
    TZmWriteFrame w;
    EXPECT_TRUE(BuildRuleWrite(uid, station, reg.Rule, reg.Number, reg.DataType, w));
    EXPECT_TRUE(CompleteWriteFrame(w.Frame, w.Map, value));
    StartOnLine(image, nullptr);
    EXPECT_TRUE(QueueWrite(rt(), 0, w.Frame));
    return QueuedFrames();
  }

  fs::path dir;
};

}  // namespace

TEST_F(SimFamilies, EveryFamilyShowsASetValueTakesAWriteAndTracesOnlyItsFrames)
{
  for (int64_t family : kFamilies) {
    const uint32_t uid = static_cast<uint32_t>(family);
    const FamilyProject f = NewFamilyProject(uid);
    ASSERT_TRUE(f.Station && !f.Reg.Address.empty()) << family;
    SCOPED_TRACE(f.Protocol->Name);
    TZmStation* station = f.Station;
    const Register& reg = f.Reg;
    const std::string address = "0:" + reg.Address;
    SCOPED_TRACE(address);
    // The value --set gives and the one the button writes.
    const uint32_t shown = reg.DataType == 0 ? 1 : 1234, pressed = reg.DataType == 0 ? 0 : 4321;
    TZmScene* scene = AddScene(1);
    TZmNum* number = Show(scene, address);
    number->ReadValue->DataType = static_cast<uint32_t>(reg.DataType);
    auto* button = Add<TZmBtnStatusSet>(scene, 100, 40, 160, 60);
    for (TZmWriteValue* v : {button->PressValue, button->ReleaseValue}) {
      v->ReadValue->Expression = std::to_string(pressed);
      v->WriteValue->Expression = address;
      v->DataType = static_cast<uint32_t>(reg.DataType);
    }
    const std::vector<uint8_t> image = Compile();
    const std::string project = Save("family.ksv");
    const std::vector<Bytes> polled = PollFrames(image);
    const std::vector<Bytes> written = WriteFrames(image, uid, *station, reg, pressed);

    // Next shows the focus on the button, Enter presses and releases it.
    const std::string keys = "2000:#" + std::to_string(kRtKeyNext) + "+ 2100:#" + std::to_string(kRtKeyNext) + "- 2200:#" +
                             std::to_string(kRtKeyEnter) + "+ 2400:#" + std::to_string(kRtKeyEnter) + "-";
    std::string err;
    ASSERT_EQ(Cli(project + " --controllers --set " + address + "=" + std::to_string(shown) + " --for 4000 --keys \"" + keys +
                  "\" --screen-at 1500:" + Path("set.png") + " --state " + Path("state.json") + " --trace " + Path("trace.txt"),
                  &err),
              0)
        << err;

    // The screen an off-line panel shows when a panel word holds the value.
    number->ReadValue->ReadValue->Expression = "LW5";
    Compile();
    const std::string reference = Save("reference.ksv");
    ASSERT_EQ(Cli(reference + " --set LW5=" + std::to_string(shown) + " --for 1500 --screen " + Path("reference.png"), &err), 0)
        << err;
    EXPECT_EQ(Slurp(dir / "set.png"), Slurp(dir / "reference.png")) << "the panel does not show " << shown;

    const nlohmann::json state = nlohmann::json::parse(Slurp(dir / "state.json"));
    const auto& controllers = state["controllers"];
    EXPECT_EQ(controllers["mode"], "simulated");
    bool found = false;
    for (const auto& r : controllers["registers"]) {
      if (r["address"] != address) continue;
      found = true;
      EXPECT_EQ(r["value"], pressed) << "the button's write did not reach the controller";
      EXPECT_EQ(r["panel"], pressed);
    }
    EXPECT_TRUE(found);
    ASSERT_EQ(controllers["stations"].size(), 1u);
    const auto& s = controllers["stations"][0];
    EXPECT_GT(s["requests"].get<int>(), 10);
    EXPECT_EQ(s["refusals"], 0);
    EXPECT_EQ(s["panel"]["refusals"], 0);
    EXPECT_EQ(s["panel"]["timeouts"], 0);

    const std::vector<TraceRecord> trace = ReadTrace(Slurp(dir / "trace.txt"));
    size_t requests = 0, writes = 0;
    for (const TraceRecord& r : trace) {
      if (!r.Out) {
        EXPECT_EQ(r.Outcome, "accepted");
        continue;
      }
      const std::vector<Bytes>& allowed = r.Kind == "write" ? written : polled;
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), r.Frame), allowed.end()) << r.Kind << " frame not compiled";
      EXPECT_NE(r.Outcome, "timed-out");
      (r.Kind == "write" ? writes : requests) += 1;
    }
    EXPECT_GT(requests, 10u);
    EXPECT_GE(writes, 2u);  // the press and the release
  }
}

// What the command line refuses, each with its reason and exit status 1.
TEST_F(SimFamilies, TheCommandLineRefusesWhatItCannotDo)
{
  Station(Port(1060208397), 1);
  Show(AddScene(1), "0:HR12");
  const std::vector<uint8_t> image = Compile();
  const std::string project = Save("p.ksv");
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(Path("p.img"), image, error)) << error;
  ASSERT_TRUE(WriteFileAtomic(Path("bad.json"), std::vector<uint8_t>{'{', '}'}, error)) << error;
  struct Case {
    std::string Args, Says;
  };
  const Case cases[] = {
      {Path("p.img") + " --controllers", "need a project file"},
      {Path("p.img") + " --set 0:HR12=1", "need a project file"},
      {project + " --controllers --port1 /dev/null", "exclude each other"},
      {project + " --set 0:HR13=1", "polls no register 0:HR13"},
      {project + " --controllers --set 0:HR12=65536", "does not fit"},
      {project + " --controllers --set 0:HR12=x", "no whole number"},
      {project + " --controllers --set 0:HR12", "ADDRESS=VALUE"},
      {project + " --controllers --values " + Path("bad.json"), "not a simulation values file"},
      {project + " --controllers --values " + Path("missing.json"), "missing.json"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(Cli(c.Args, &err), 1) << c.Args;
    EXPECT_NE(err.find(c.Says), std::string::npos) << c.Args << ": " << err;
  }
  // --trace of an image works without stations.
  ASSERT_EQ(Cli(Path("p.img") + " --for 200 --trace " + Path("t.txt")), 0);
  EXPECT_TRUE(fs::exists(dir / "t.txt"));
}
