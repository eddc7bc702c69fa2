// The serial port against a real peer: a pseudo-terminal pair made by socat.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "link/Serial.h"

namespace fs = std::filesystem;

namespace {

class PtyPair : public ::testing::Test {
protected:
  void SetUp() override
  {
    dir = fs::temp_directory_path() / ("kestrava-pty-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    a = (dir / "a").string();
    b = (dir / "b").string();
    // The child replaces itself with socat; if exec fails it leaves through _exit(127), so it
    // never returns into the test body or runs the fixture's teardown.
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::string left = "pty,raw,echo=0,link=" + a, right = "pty,raw,echo=0,link=" + b;
      execlp("socat", "socat", left.c_str(), right.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // socat makes the links after it starts, so this polls every 10 ms for up to 500 rounds (about
    // five seconds) before the assertion below gives up.
    for (int i = 0; i < 500 && !(fs::exists(a) && fs::exists(b)); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(a) && fs::exists(b)) << "socat did not make the pseudo-terminals";
  }
  void TearDown() override
  {
    // pid stays -1 when fork failed or when a test has already stopped socat itself, so only a
    // live child is signalled and reaped.
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    fs::remove_all(dir);
  }
  // Waits (bounded) until `port` has `n` bytes waiting.
  static bool WaitFor(TZmSerial& port, int32_t n)
  {
    // Polls every 5 ms for up to 300 rounds (about 1.5 s) and reports whether the count was
    // reached, leaving the failure to the caller's assertion.
    for (int i = 0; i < 300 && port.Available() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return port.Available() >= n;
  }
  fs::path dir;
  std::string a, b;
  pid_t pid = -1;
};

}  // namespace

TEST_F(PtyPair, BytesCrossWithoutWaiting)
{
  TZmSerial left, right;
  left.PortName = a;
  right.PortName = b;
  ASSERT_TRUE(left.Open());
  ASSERT_TRUE(right.Open());
  uint8_t buf[32];
  // Read must not block on an empty port.
  EXPECT_EQ(right.Read(buf, 32), 0);  // nothing waiting: returns at once
  const uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(left.Write(hello, 5), 5);
  ASSERT_TRUE(WaitFor(right, 5));
  EXPECT_EQ(right.Read(buf, 32), 5);
  EXPECT_EQ(std::string(buf, buf + 5), "hello");
  EXPECT_EQ(right.Available(), 0);
  // Binary bytes pass unchanged both ways, with new line settings too.
  ASSERT_TRUE(right.Reconfigure(115200, 3, 2, 0));
  const uint8_t bin[] = {0x00, 0x0A, 0x0D, 0x11, 0x13, 0xFF};
  EXPECT_EQ(right.Write(bin, 6), 6);
  ASSERT_TRUE(WaitFor(left, 6));
  // Reading 3 and then the rest shows that a partial read leaves the remaining bytes queued in
  // order.
  EXPECT_EQ(left.Read(buf, 3), 3);
  EXPECT_EQ(left.Read(buf + 3, 32), 3);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6), std::vector<uint8_t>(bin, bin + 6));
}

TEST_F(PtyPair, OpenCloseAndFailures)
{
  TZmSerial port;
  port.PortName = a;
  uint8_t byte = 1;
  // Every I/O call on a closed port returns 0, and Close reports false when nothing is open.
  EXPECT_EQ(port.Available(), 0);  // closed
  EXPECT_EQ(port.Write(&byte, 1), 0);
  EXPECT_EQ(port.Read(&byte, 1), 0);
  EXPECT_FALSE(port.Close());
  EXPECT_TRUE(port.Reconfigure(19200, 3, 0, 1));  // opens a closed port
  EXPECT_TRUE(port.IsOpen());
  TZmSerial second;
  second.PortName = a;
  EXPECT_FALSE(second.Open());  // exclusive
  // The port stays open after a rejected rate, as the successful Close below shows.
  EXPECT_FALSE(port.Reconfigure(12345, 3, 0, 0));  // no such rate
  EXPECT_TRUE(port.Close());
  TZmSerial missing;
  missing.PortName = (dir / "none").string();
  EXPECT_FALSE(missing.Open());
  TZmSerial notATerminal;
  notATerminal.PortName = "/dev/null";
  // /dev/null opens as a file but is not a terminal, so Open rejects it.
  EXPECT_FALSE(notATerminal.Open());
}

TEST(PortNames, EntriesAndNames)
{
  struct Case {
    const char* entry;
    const char* name;
  } cases[] = {{"COM3 - (USB serial)", "COM3"}, {"com12 - (Port)", "com12"}, {"COM", "COM"},
               {"/dev/ttyUSB0 - (FT232R USB UART)", "/dev/ttyUSB0"}, {"/dev/serial/by-id/usb-x-if00", "/dev/serial/by-id/usb-x-if00"}};
  // The name is the text before " - (", or the whole entry when it has no description.
  for (const auto& c : cases) EXPECT_EQ(PortNameOf(c.entry), c.name) << c.entry;
  std::vector<std::string> list = {"(none)", "/dev/ttyS0 - (Built-in)", "COM3 - (USB)"};
  EXPECT_EQ(FindEntry(list, "COM3"), "COM3 - (USB)");
  EXPECT_EQ(FindEntry(list, "/dev/ttyS0"), "/dev/ttyS0 - (Built-in)");
  EXPECT_EQ(FindEntry(list, "/dev/ttyS9"), "/dev/ttyS9");
  // The given placeholder heads the list, and the ports found after it are sorted.
  std::vector<std::string> ports = ListPorts("(none)");
  ASSERT_FALSE(ports.empty());
  EXPECT_EQ(ports[0], "(none)");
  EXPECT_TRUE(std::is_sorted(ports.begin() + 1, ports.end()));
}

TEST_F(PtyPair, ReasonsEchoAndAVanishedPort)
{
  TZmSerial missing;
  missing.PortName = (dir / "none").string();
  EXPECT_FALSE(missing.Open());
  EXPECT_NE(missing.LastError.find("No such file"), std::string::npos) << missing.LastError;

  TZmSerial left, right;
  left.PortName = a;
  right.PortName = b;
  // DropEcho discards received bytes that repeat what this port just sent.
  left.DropEcho = true;
  left.RtsTransmitEnable = true;  // a pseudo-terminal has no RTS line: sending still works
  ASSERT_TRUE(left.Open());
  ASSERT_TRUE(right.Open());
  TZmSerial second;
  second.PortName = a;
  EXPECT_FALSE(second.Open());
  EXPECT_EQ(second.LastError, "the port is in use by another program");

  // A two-wire adapter hears its own request before the answer.
  const uint8_t request[] = {1, 3, 0, 0, 0, 1};
  ASSERT_EQ(left.Write(request, 6), 6);
  ASSERT_TRUE(WaitFor(right, 6));
  uint8_t buf[32];
  ASSERT_EQ(right.Read(buf, 32), 6);
  const uint8_t echoAndAnswer[] = {1, 3, 0, 0, 0, 1, 1, 3, 2, 0x12, 0x34};
  ASSERT_EQ(right.Write(echoAndAnswer, 11), 11);
  ASSERT_TRUE(WaitFor(left, 11));
  // Of the 11 bytes, the first 6 match the request just written and are dropped, leaving the
  // 5-byte answer.
  ASSERT_EQ(left.Read(buf, 32), 5);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 5), std::vector<uint8_t>({1, 3, 2, 0x12, 0x34}));

  // The other end goes away (an unplugged adapter): reads report it once.
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  // The child is gone, so TearDown must not signal or wait on it again.
  pid = -1;
  // Each Read lets the port notice the hang-up; the loop stops once Lost is set or after about one
  // second.
  for (int i = 0; i < 200 && !left.Lost(); ++i) {
    left.Read(buf, 32);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(left.Lost());
  EXPECT_FALSE(left.LastError.empty());
  TZmSerialChannel channel(left);
  // A channel over a lost port returns -1 both ways, unlike the 0 of a plain empty read.
  EXPECT_EQ(channel.Read(buf, 32), -1);
  EXPECT_EQ(channel.Write(request, 6), -1);
}
