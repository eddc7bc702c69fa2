// The panel on-line against real peers over socat pseudo-terminal pairs, in
// wall-clock time: a pymodbus RTU slave and a libmodbus RTU slave with the
// demo, pymodbus' ASCII framer, and mbpoll reading and writing the panel
// through its panel-link slave port. Every process a test starts is stopped
// by its process id.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "CommFixture.h"
#include "base/File.h"
#include "model/Buttons.h"
#include "model/Project.h"
#include "model/SystemScenes.h"

namespace fs = std::filesystem;

namespace {

// A child process with its standard output (and, when asked, its errors) on a pipe.
class Child {
public:
  // With `errors`, what the process writes to standard error is in its output too.
  Child(const std::vector<std::string>& argv, bool errors = false)
  {
    int out[2];
    if (pipe(out) != 0) return;
    Pid = fork();
    if (Pid == 0) {
      dup2(out[1], 1);
      const int null = open("/dev/null", O_WRONLY);
      if (errors) dup2(out[1], 2);
      else if (null >= 0) dup2(null, 2);
      close(out[0]);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(out[1]);
    Out = out[0];
    fcntl(Out, F_SETFL, O_NONBLOCK);
  }
  ~Child()
  {
    Stop();
    if (Out >= 0) close(Out);
  }
  // Everything printed so far.
  const std::string& Output()
  {
    char buf[4096];
    for (ssize_t n; (n = read(Out, buf, sizeof buf)) > 0;) Text.append(buf, static_cast<size_t>(n));
    return Text;
  }
  // Waits (bounded) until the output holds `line`; `step` runs meanwhile.
  bool WaitFor(const std::string& line, int ms, const std::function<void()>& step = {})
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (Output().find(line) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (step) step();
      else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // Waits (bounded) for the process to end; its exit status, -1 when it did not.
  int Wait(int ms, const std::function<void()>& step = {})
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (Pid > 0 && std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(Pid, &status, WNOHANG) == Pid) {
        Pid = -1;
        Output();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (step) step();
      else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }
  void Stop()
  {
    if (Pid <= 0) return;
    kill(Pid, SIGTERM);
    waitpid(Pid, nullptr, 0);
    Pid = -1;
  }
  pid_t Pid = -1;

private:
  int Out = -1;
  std::string Text;
};

class Peers : public CommFixture {
protected:
  void SetUp() override
  {
    CommFixture::SetUp();
    dir = fs::temp_directory_path() / ("kestrava-peers-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    panelSide = (dir / "panel").string();
    peerSide = (dir / "peer").string();
    socat = std::make_unique<Child>(std::vector<std::string>{"socat", "pty,raw,echo=0,link=" + panelSide,
                                                             "pty,raw,echo=0,link=" + peerSide});
    for (int i = 0; i < 500 && !(fs::exists(panelSide) && fs::exists(peerSide)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(panelSide) && fs::exists(peerSide)) << "socat did not make the pseudo-terminals";
  }
  void TearDown() override
  {
    sim.reset();  // closes the panel's port
    peerProcess.reset();
    socat.reset();
    fs::remove_all(dir);
  }
  // Starts a peer process on the peer side and waits for its "ready".
  void StartPeer(const std::vector<std::string>& argv)
  {
    peerProcess = std::make_unique<Child>(argv);
    ASSERT_TRUE(peerProcess->WaitFor("ready", 10000)) << argv[0] << " did not start: " << peerProcess->Output();
  }
  std::vector<std::string> Pymodbus(const std::string& framer, const std::string& hr, const std::string& parity = "N")
  {
    return {"/usr/bin/python3", KESTRAVA_SOURCE_DIR "/tests/peers/modbus_slave.py", "--port", peerSide, "--framer", framer,
            "--unit", "1", "--baud", "9600", "--parity", parity, "--hr", hr};
  }
  // The simulator on-line with panel port 0 on the panel side.
  void StartPanel(const std::vector<uint8_t>& image)
  {
    sim = std::make_unique<TZmSimulator>();
    std::string error;
    ASSERT_TRUE(sim->LoadImage(image, error)) << error;
    auto port = std::make_unique<TZmPortLine>(panelSide);
    ASSERT_TRUE(port->Open(error)) << error;
    sim->SetLine(0, std::move(port));
    sim->Start();
  }
  // Runs the panel on the clock for `ms` more milliseconds.
  void RunFor(uint64_t ms) { sim->RunUntil(sim->Time() + ms); }
  void RunUntilTrue(uint64_t ms, const std::function<bool()>& done)
  {
    sim->RunUntil(sim->Time() + ms, [&] { return !done(); });
  }
  // The demo, compiled here so that its register references are known.
  std::vector<uint8_t> Demo()
  {
    std::string error;
    EXPECT_TRUE(LoadProject(*root, KESTRAVA_BUILD_DIR "/data/demo/demo.ksv", error)) << error;
    return Compile();
  }

  fs::path dir;
  std::string panelSide, peerSide;
  std::unique_ptr<Child> socat, peerProcess;
};

}  // namespace

// The demo's station on the pymodbus slave and on the libmodbus slave: both
// give the same values to the register memory and the screen, and both
// receive a value written through the demo's setpoint entry.
TEST_F(Peers, TheDemoReadsAndWritesTwoIndependentSlaves)
{
  const auto image = Demo();
  // Holding registers 11 and 12 of the demo (Modbus addresses 10 and 11)
  // are the pressure and the level on its overview.
  struct Case {
    const char* what;
    std::vector<std::string> argv;
  } cases[] = {
      {"pymodbus", Pymodbus("rtu", "9=1,10=123,11=456,12=789", "E")},
      {"libmodbus", {KESTRAVA_BUILD_DIR "/modbus_slave_lm", peerSide, "1", "9600", "9=1", "10=123", "11=456", "12=789"}},
  };
  std::vector<uint8_t> screens[2];
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].what);
    StartPeer(cases[i].argv);
    StartPanel(image);
    RunUntilTrue(5000, [&] { return Value("0:HR12") == 456 && Value("0:HR11") == 123 && rt().Status & rtRepaint; });
    RunFor(100);
    EXPECT_EQ(Value("0:HR11"), 123);
    EXPECT_EQ(Value("0:HR12"), 456);
    EXPECT_EQ(Panel().Count.Rejected, 0u);
    screens[i] = sim->ScreenRgb();
    // The setpoint entry of the controls scene writes HR16.
    WriteBinding(rt(), 4, WriteRecord(4), 321);
    EXPECT_TRUE(peerProcess->WaitFor("hr 15 321", 3000, [&] { RunFor(5); })) << peerProcess->Output();
    sim.reset();
    peerProcess.reset();
  }
  // Both slaves gave the same screen, and it is the screen of those values.
  EXPECT_EQ(screens[0], screens[1]);
  Run(image, 20);
  RegisterWrite(rt(), 4, (Reference("0:HR11") & 0xFFFFFF) | 0x05000000, 123);
  RegisterWrite(rt(), 4, (Reference("0:HR12") & 0xFFFFFF) | 0x05000000, 456);
  rt().Status |= rtRepaint;
  sim->Run(100);
  EXPECT_EQ(sim->ScreenRgb(), screens[0]);
}

TEST_F(Peers, ModbusAsciiAgainstPymodbus)
{
  TZmDevice* d = Port(1109330756, 0, 9600, 500);
  Station(d, 1);
  TZmScene* s = AddScene(1);
  Show(s, "0:HR10");
  Show(s, "0:HR11", 20);
  Entry(s, "0:HR30");
  const auto image = Compile();
  StartPeer(Pymodbus("ascii", "9=4660,10=65535"));
  StartPanel(image);
  RunUntilTrue(5000, [&] { return Panel().Count.Replies >= 3; });
  EXPECT_EQ(Value("0:HR10"), 4660);
  EXPECT_EQ(Value("0:HR11"), 65535);
  EXPECT_EQ(Panel().Count.Rejected, 0u);
  WriteBinding(rt(), 4, WriteRecord(1), 999);
  EXPECT_TRUE(peerProcess->WaitFor("hr 29 999", 3000, [&] { RunFor(5); })) << peerProcess->Output();
}

// A PC reads and writes the panel's words with mbpoll through a port that
// runs the panel link; a request for another station gets no answer.
TEST_F(Peers, MbpollReadsAndWritesThePanelsWords)
{
  Port(1095576151, 0, 115200);
  TZmNum* number = Show(AddScene(1), "LW210");
  NoBevel(number);
  SetText(number->MultiTexts, "", 5);
  const auto image = Compile();
  StartPanel(image);
  RunFor(50);
  SetWord(rt(), 200, 1234);
  SetWord(rt(), 201, 0xFFFF);
  SetWord(rt(), rtWordSlaveId, 3);
  auto mbpoll = [&](std::vector<std::string> args) {
    std::vector<std::string> argv = {"mbpoll", "-m", "rtu", "-b", "115200", "-P", "none", "-1", "-o", "0.5"};
    argv.insert(argv.end(), args.begin(), args.end());
    Child c(argv, true);
    const int status = c.Wait(10000, [&] { RunFor(2); });
    return std::make_pair(status, c.Output());
  };
  // Function 3 (mbpoll counts registers from 1).
  auto [readStatus, read] = mbpoll({"-a", "3", "-t", "4", "-r", "201", "-c", "2", peerSide});
  EXPECT_EQ(readStatus, 0) << read;
  EXPECT_NE(read.find("[201]: \t1234"), std::string::npos) << read;
  EXPECT_NE(read.find("[202]: \t65535"), std::string::npos) << read;
  // Function 6, then function 16. A written word shows on the screen with
  // the next paint, as any new value does.
  RunFor(50);
  const auto blank = Art(0, 0, 60, 15);
  auto [oneStatus, one] = mbpoll({"-a", "3", "-t", "4", "-r", "211", peerSide, "4321"});
  EXPECT_EQ(oneStatus, 0) << one;
  EXPECT_EQ(Word(rt(), 210), 4321);
  RunFor(20);
  const auto shown = Art(0, 0, 60, 15);
  EXPECT_NE(shown, blank);
  Repaint();
  EXPECT_EQ(Art(0, 0, 60, 15), shown);  // nothing was left to draw
  auto [manyStatus, many] = mbpoll({"-a", "3", "-t", "4", "-r", "221", peerSide, "7", "8", "9"});
  EXPECT_EQ(manyStatus, 0) << many;
  EXPECT_EQ(Word(rt(), 220), 7);
  EXPECT_EQ(Word(rt(), 221), 8);
  EXPECT_EQ(Word(rt(), 222), 9);
  // Station 5 is another panel: no answer, nothing written.
  auto [otherStatus, other] = mbpoll({"-a", "5", "-t", "4", "-r", "231", peerSide, "55"});
  EXPECT_NE(otherStatus, 0) << other;
  EXPECT_EQ(Word(rt(), 230), 0);
  EXPECT_GE(Panel().Count.Answers, 3u);
  // What the panel refuses comes back as a Modbus exception, which mbpoll
  // names, instead of a silence that looks like a broken cable.
  auto [panelsStatus, panels] = mbpoll({"-a", "3", "-t", "4", "-r", "241", peerSide, "1"});
  EXPECT_NE(panelsStatus, 0) << panels;
  EXPECT_NE(panels.find("llegal data address"), std::string::npos) << panels;
  EXPECT_EQ(panels.find("timed out"), std::string::npos) << panels;
  EXPECT_EQ(Word(rt(), 240) == 1, false);
}

// The pymodbus slave stopped while the panel polls it, then started again
// with other values: the panel shows the communication-error scene, comes
// back to its scene by itself and shows the new values.
TEST_F(Peers, AControllerThatVanishesAndComesBack)
{
  FastAlarmScan();
  AddSystemScenes(*root, *TZmModels::Global().Find(kModel240));
  TZmDevice* d = Port(1060208397, 0, 9600, 300, 1);
  Station(d, 1);
  TZmScene* s = AddScene(1);
  Show(s, "0:HR10");
  Entry(s, "0:HR30");
  const auto image = Compile();
  StartPeer(Pymodbus("rtu", "9=111"));
  StartPanel(image);
  RunUntilTrue(5000, [&] { return Value("0:HR10") == 111; });
  ASSERT_EQ(Value("0:HR10"), 111);
  peerProcess.reset();  // gone, with a write queued in the outage
  WriteBinding(rt(), 4, WriteRecord(1), 555);
  RunUntilTrue(6000, [&] { return SceneNumber(rt()) == 245; });
  EXPECT_EQ(SceneNumber(rt()), 245);
  EXPECT_EQ(Value("0:HR10"), 111);  // the last value read stays
  StartPeer(Pymodbus("rtu", "9=222"));
  RunUntilTrue(8000, [&] { return SceneNumber(rt()) == 1 && Value("0:HR10") == 222; });
  EXPECT_EQ(SceneNumber(rt()), 1);
  EXPECT_EQ(Value("0:HR10"), 222);
  const uint32_t replies = Panel().Count.Replies;
  RunFor(500);
  EXPECT_GT(Panel().Count.Replies, replies + 3);
  // A write queued while the slave was gone goes out with its retries (and
  // arrives when the slave is back in time, else it is dropped); the next
  // one arrives.
  WriteBinding(rt(), 4, WriteRecord(1), 666);
  EXPECT_TRUE(peerProcess->WaitFor("hr 29 666", 3000, [&] { RunFor(5); })) << peerProcess->Output();
}

// kestrava-cli simulate on-line, as a process: the demo against the
// pymodbus slave shows the slave's values on its screen.
TEST_F(Peers, TheProgramSimulatesTheDemoOnLine)
{
  StartPeer(Pymodbus("rtu", "10=123,11=456", "E"));
  const std::string state = (dir / "state.json").string(), screen = (dir / "screen.png").string();
  const std::string offline = (dir / "offline.png").string();
  const std::string cli = KESTRAVA_BUILD_DIR "/kestrava-cli simulate " KESTRAVA_BUILD_DIR "/data/demo/demo.ksv";
  ASSERT_EQ(std::system((cli + " --port1 " + panelSide + " --for 2500 --state " + state + " --screen " + screen + " > /dev/null").c_str()), 0);
  ASSERT_EQ(std::system((cli + " --for 2500 --screen " + offline + " > /dev/null").c_str()), 0);
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(ReadWholeFile(state, bytes, error)) << error;
  const nlohmann::json j = nlohmann::json::parse(bytes.begin(), bytes.end());
  EXPECT_EQ(j["online"], true);
  EXPECT_GT(j["ports"][0]["replies"], 10);
  EXPECT_EQ(j["ports"][0]["rejected"], 0);
  EXPECT_EQ(j["ports"][0]["lost"], false);
  EXPECT_EQ(j["scene"], 1);
  std::vector<uint8_t> on, off;
  ASSERT_TRUE(ReadWholeFile(screen, on, error)) << error;
  ASSERT_TRUE(ReadWholeFile(offline, off, error)) << error;
  EXPECT_NE(on, off);  // the values are on the screen
  // A port that cannot be opened stops the program before anything runs.
  EXPECT_NE(std::system((cli + " --port1 " + (dir / "none").string() + " > /dev/null 2>&1").c_str()), 0);
}

// The far end of the panel's port goes away while kestrava-cli simulate
// runs (socat stopped, as an adapter is unplugged): the program says so in
// one line naming the port and the system's reason, runs on without it,
// and its state marks the port as lost.
TEST_F(Peers, APortThatVanishesIsSaidOnceAndMarkedLost)
{
  const std::string cli = KESTRAVA_BUILD_DIR "/kestrava-cli", state = (dir / "state.json").string();
  Child panel({cli, "simulate", KESTRAVA_BUILD_DIR "/data/demo/demo.ksv", "--port1", panelSide, "--for", "2500",
               "--state", state},
              true);
  // The panel has its port once its first request comes out at the far end
  // (a slow start must not see the line go before the port was opened).
  const int far = open(peerSide.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(far, 0);
  bool heard = false;
  for (int i = 0; i < 2000 && !heard; ++i) {
    uint8_t b[64];
    heard = read(far, b, sizeof b) > 0;
    if (!heard) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(far);
  ASSERT_TRUE(heard) << panel.Output();
  EXPECT_EQ(panel.Output().find("cannot be used"), std::string::npos) << panel.Output();
  socat.reset();
  ASSERT_EQ(panel.Wait(20000), 0) << panel.Output();
  const std::string said = panel.Output(), line = "kestrava-cli: The port " + panelSide + " cannot be used: ";
  const size_t at = said.find(line);
  ASSERT_NE(at, std::string::npos) << said;
  EXPECT_EQ(said.find(line, at + 1), std::string::npos) << "said once: " << said;
  const size_t reason = at + line.size();
  EXPECT_GT(said.find('\n', reason), reason) << "with the system's reason: " << said;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(ReadWholeFile(state, bytes, error)) << error;
  const nlohmann::json j = nlohmann::json::parse(bytes.begin(), bytes.end());
  EXPECT_EQ(j["ports"][0]["lost"], true);
  EXPECT_EQ(j["ports"][1]["lost"], false);
  EXPECT_EQ(j["time"], 2500) << "the panel ran on without its port";
}

// A press/release button on a Modbus station: pressing it on the panel's
// keys queues a controller write of its press value, releasing it one of
// its release value, and the pymodbus slave receives both, in order.
TEST_F(Peers, APressReleaseButtonWritesThroughTheQueue)
{
  TZmDevice* port = Port(1060208397, 0, 9600, 300, 2);  // Modbus RTU
  Station(port, 1);
  TZmScene* scene = AddScene(1);
  auto* button = Add<TZmBtnStatusSet>(scene, 100, 40, 160, 60);
  button->PressValue->ReadValue->Expression = "1";
  button->PressValue->WriteValue->Expression = "0:HR20";
  button->ReleaseValue->ReadValue->Expression = "0";
  button->ReleaseValue->WriteValue->Expression = "0:HR20";
  const auto image = Compile();
  StartPeer(Pymodbus("rtu", "19=7"));
  StartPanel(image);
  // Next shows the focus on the button, Enter presses it, its release lets go.
  sim->SetKeyScript({{sim->Time() + 100, kRtKeyNext, true},
                     {sim->Time() + 250, kRtKeyNext, false},
                     {sim->Time() + 400, kRtKeyEnter, true},
                     {sim->Time() + 700, kRtKeyEnter, false}});
  EXPECT_TRUE(peerProcess->WaitFor("hr 19 1\nhr 19 0\n", 5000, [&] { RunFor(5); })) << peerProcess->Output();
}

// kestrava-cli downloads the demo into kestrava-cli simulate, which waits
// in link mode with another project: afterwards the simulated panel runs
// the demo, whose image is the one `compile` makes of it.
TEST_F(Peers, TheCommandLineDownloadsIntoASimulatedPanel)
{
  const std::string cli = KESTRAVA_BUILD_DIR "/kestrava-cli";
  const std::string demo = KESTRAVA_BUILD_DIR "/data/demo/demo.ksv";
  const std::string other = (dir / "other.ksv").string(), img = (dir / "demo.img").string();
  const std::string state = (dir / "state.json").string();
  ASSERT_EQ(std::system((cli + " new --model KP240 -o " + other + " > /dev/null").c_str()), 0);
  ASSERT_EQ(std::system((cli + " compile " + demo + " -o " + img + " > /dev/null").c_str()), 0);
  Child panel({cli, "simulate", other, "--port1", panelSide, "--link-mode", "--for", "120000", "--state", state});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Child download({cli, "download", demo, "--port", peerSide});
  ASSERT_EQ(download.Wait(60000), 0) << download.Output();
  EXPECT_NE(download.Output().find("Downloading "), std::string::npos);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the restart
  panel.Stop();  // an interrupted simulation still writes its state
  std::vector<uint8_t> bytes, image;
  std::string error;
  ASSERT_TRUE(ReadWholeFile(state, bytes, error)) << error;
  ASSERT_TRUE(ReadWholeFile(img, image, error)) << error;
  const nlohmann::json j = nlohmann::json::parse(bytes.begin(), bytes.end());
  EXPECT_EQ(j["running"], true);
  EXPECT_EQ(j["error"], 0);
  EXPECT_EQ(j["scene"], 1);
  EXPECT_EQ(j["image"]["length"], image.size());
  char crc[8];
  std::snprintf(crc, sizeof crc, "%02X%02X", image[image.size() - 1], image[image.size() - 2]);
  EXPECT_EQ(j["image"]["crc"], crc);

  // A port that is not there is said at once, with the system's reason.
  Child missing({cli, "download", demo, "--port", (dir / "none").string()});
  EXPECT_EQ(missing.Wait(5000), 1);
}
