/*
 * Drives a serial device through POSIX termios. Open takes an exclusive lock, checks that the
 * descriptor is a terminal, sets raw mode with the chosen speed and framing, then discards pending
 * bytes. Read and Write never block. A hangup or I/O error sets PortLost, and after that both
 * return 0 until the port is closed and opened again; TZmSerialChannel reports that state to the
 * download as -1. With DropEcho set, Write records what it sent in the echo filter and Read strips
 * those bytes again. ListPorts, PortNameOf and FindEntry build the port list shown to the user and
 * match entries in it.
 */
#include "link/Serial.h"

#include <fcntl.h>
#include <poll.h>
#include <libserialport.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/Texts.h"
#include "base/Utf.h"

namespace {

// Why a port cannot be used, where the system gives no reason of its own.
enum : int { kDisconnectedText = 9860, kInUseText = 9861, kNotSerialText = 9862 };

// Finds the termios constant by exact match only, so a rate missing from the table, such as 14400,
// gives B0, which Apply rejects as unsupported.
speed_t SpeedOf(int32_t baud)
{
  struct Pair {
    int32_t baud;
    speed_t speed;
  };
  static const Pair table[] = {{1200, B1200},   {2400, B2400},     {4800, B4800},     {9600, B9600},
                               {19200, B19200}, {38400, B38400},   {57600, B57600},   {115200, B115200},
                               {230400, B230400}, {460800, B460800}, {921600, B921600}};
  for (const Pair& p : table)
    if (p.baud == baud) return p.speed;
  return B0;
}

// Unix98 pseudo-terminal slaves (/dev/pts/N) have majors 136 to 143.
bool PseudoTerminal(int fd)
{
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

}  // namespace

TZmSerial::~TZmSerial() { Close(); }

bool TZmSerial::Apply()
{
  termios t{};
  if (tcgetattr(Fd, &t) != 0) return false;
  cfmakeraw(&t);
  speed_t speed = SpeedOf(Settings.BaudRate);
  if (speed == B0) {
    LastError = "unsupported baud rate " + std::to_string(Settings.BaudRate);
    return false;
  }
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  // All framing bits are cleared first, so a setting from an earlier Apply cannot linger, for
  // example PARENB staying on after a switch from even parity to none.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
  static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  // The clamp keeps the index in 0..3: 8 data bits gives index 3 and CS8, and an out-of-range 9 is
  // treated as 8.
  t.c_cflag |= sizes[std::clamp(Settings.DataBits, 5, 8) - 5] | CLOCAL | CREAD;
  // CMSPAR turns the parity bit into a fixed bit: together with PARODD it is mark (code 3), and
  // without PARODD it is space (code 4).
  switch (Settings.Parity) {
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB; break;
    case 3: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 4: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (Settings.StopBits == 2) t.c_cflag |= CSTOPB;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 0;  // reads never wait
  t.c_cc[VTIME] = 0;
  if (tcsetattr(Fd, TCSANOW, &t) != 0) {
    // A pseudo-terminal carries bytes, not bits on a wire, and refuses
    // parity: there the bytes pass as they are.
    if (!(errno == EINVAL && (t.c_cflag & PARENB) && PseudoTerminal(Fd))) return false;
    // The second attempt keeps the speed and data bits and only drops parity, so a pseudo-terminal
    // still opens with everything else as set.
    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    if (tcsetattr(Fd, TCSANOW, &t) != 0) return false;
  }
  // DTR and RTS held inactive, as the panel link expects.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(Fd, TIOCMBIC, &lines);
  return true;
}

void TZmSerial::Fail(const char* what)
{
  LastError = std::string(what) + ": " + std::strerror(errno);
}

bool TZmSerial::Open()
{
  // An already open port returns true at once, without clearing LastError or PortLost.
  if (IsOpen()) return true;
  LastError.clear();
  PortLost = false;
  Echo.Clear();
  // O_NONBLOCK keeps open from waiting for a modem carrier, and O_NOCTTY stops the device from
  // becoming this process's controlling terminal.
  Fd = ::open(PortName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) {
    Fail("open");
    return false;
  }
  // Exclusive use: a second opener (in this or another program) is refused.
  bool ok = true;
  if (flock(Fd, LOCK_EX | LOCK_NB) != 0) {
    LastError = MessageText(kInUseText);
    ok = false;
  } else if (!isatty(Fd)) {
    LastError = MessageText(kNotSerialText);
    ok = false;
  } else if (!Apply()) {
    // Apply sets LastError only for an unsupported baud rate; for any other failure it is empty
    // here, and errno gives the reason.
    if (LastError.empty()) Fail("line settings");
    ok = false;
  }
  // Every failure closes the descriptor and resets Fd to -1, so IsOpen stays false and the next
  // Open starts from scratch.
  if (!ok) {
    ::close(Fd);
    Fd = -1;
    return false;
  }
  tcflush(Fd, TCIOFLUSH);
  return true;
}

bool TZmSerial::Close()
{
  if (!IsOpen()) return false;
  int fd = Fd;
  // Fd is reset before close is called, so the port counts as closed even when close reports an
  // error.
  Fd = -1;
  return ::close(fd) == 0;
}

int32_t TZmSerial::Available() const
{
  if (!IsOpen() || PortLost) return 0;
  int n = 0;
  if (ioctl(Fd, FIONREAD, &n) != 0 || n < 0) return 0;
  return n;
}

int32_t TZmSerial::Read(uint8_t* buffer, int32_t max)
{
  if (!IsOpen() || PortLost || !buffer || max <= 0) return 0;
  pollfd p{Fd, POLLIN, 0};
  // A hangup only counts as a lost port when no data is readable, so bytes that arrived before the
  // unplug are still read first.
  if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLIN)) {
    // The device went away under the open handle (adapter unplugged).
    LastError = MessageText(kDisconnectedText);
    PortLost = true;
    return 0;
  }
  int n = 0;
  if (ioctl(Fd, FIONREAD, &n) != 0) {
    Fail("read");
    PortLost = true;
    return 0;
  }
  // The count from FIONREAD caps the request, so read takes only bytes already buffered.
  int32_t want = std::min(max, n);
  if (want <= 0) return 0;
  ssize_t got = ::read(Fd, buffer, static_cast<size_t>(want));
  // EAGAIN and EINTR mean nothing was read this time, not that the port failed.
  if (got < 0 && errno != EAGAIN && errno != EINTR) {
    Fail("read");
    PortLost = true;
  }
  if (got <= 0) return 0;
  int32_t count = static_cast<int32_t>(got);
  // The filter may remove every byte, so the result can be 0 even though data arrived.
  return DropEcho ? Echo.Filter(buffer, count) : count;
}

int32_t TZmSerial::Write(const uint8_t* buffer, int32_t length)
{
  if (!IsOpen() || PortLost || !buffer || length <= 0) return 0;
  int rts = TIOCM_RTS;
  // With transmit enable, RTS is raised before the write and dropped only after tcdrain has waited
  // for the last bit to leave.
  if (RtsTransmitEnable) ioctl(Fd, TIOCMBIS, &rts);
  ssize_t n = ::write(Fd, buffer, static_cast<size_t>(length));
  if (n < 0 && errno != EAGAIN && errno != EINTR) {
    Fail("write");
    PortLost = true;
  }
  if (RtsTransmitEnable) {
    // The driver must be off the line before the peer answers.
    tcdrain(Fd);
    ioctl(Fd, TIOCMBIC, &rts);
  }
  if (n <= 0) return 0;
  // Only the bytes the driver accepted are recorded as the expected echo, so a partial write does
  // not make the filter wait for bytes that were never sent.
  if (DropEcho) Echo.Sent(buffer, static_cast<int32_t>(n));
  return static_cast<int32_t>(n);
}

int32_t TZmSerialChannel::Read(uint8_t* buffer, int32_t max)
{
  int32_t n = Port.Read(buffer, max);
  // Once the port is lost or closed, the channel reports -1 and discards any count read in the
  // same call.
  return Port.Lost() || !Port.IsOpen() ? -1 : n;
}

int32_t TZmSerialChannel::Write(const uint8_t* data, int32_t length)
{
  int32_t n = Port.Write(data, length);
  return Port.Lost() || !Port.IsOpen() ? -1 : n;
}

// For example, codes (3, 2, 1) give 8 data bits, even parity and two stop bits. Any stop code
// other than 1 means one stop bit.
bool TZmSerial::Reconfigure(int32_t baud, int32_t dataBitsCode, int32_t parityCode, int32_t stopBitsCode)
{
  Settings.BaudRate = baud;
  Settings.DataBits = 5 + std::clamp(dataBitsCode, 0, 3);
  Settings.Parity = std::clamp(parityCode, 0, 4);
  Settings.StopBits = stopBitsCode == 1 ? 2 : 1;
  if (!IsOpen()) return Open();
  return Apply();
}

std::vector<std::string> ListPorts(const std::string& first)
{
  std::vector<std::string> entries;
  sp_port** ports = nullptr;
  if (sp_list_ports(&ports) == SP_OK && ports) {
    for (int i = 0; ports[i]; ++i) {
      const char* name = sp_get_port_name(ports[i]);
      if (!name || !*name) continue;
      const char* desc = sp_get_port_description(ports[i]);
      // A description that only repeats the device name says nothing.
      std::string n = name, d = desc ? desc : "";
      // If the name has no slash, find_last_of gives npos and +1 wraps to 0, so the whole name is
      // compared. For /dev/ttyUSB0 with the description ttyUSB0, only the name is listed.
      bool useful = !d.empty() && d != n && d != n.substr(n.find_last_of('/') + 1);
      std::string entry = useful ? n + " - (" + d + ")" : n;
      if (std::find(entries.begin(), entries.end(), entry) == entries.end()) entries.push_back(entry);
    }
    sp_free_port_list(ports);
  }
  std::sort(entries.begin(), entries.end());
  // The first entry is inserted after sorting and duplicate removal, so it can repeat an entry
  // that is already in the list.
  if (!first.empty()) entries.insert(entries.begin(), first);
  return entries;
}

std::string PortNameOf(const std::string& entry)
{
  // For a COM name the cut is at the first space or dash: "COM3 - (USB Serial)" gives "COM3".
  if (entry.size() > 3 && EqualsNoCase(entry.substr(0, 3), "COM")) {
    size_t cut = entry.find_first_of(" -");
    return entry.substr(0, cut);
  }
  // Device paths may hold dashes themselves: only the description part goes.
  size_t cut = entry.find(" - (");
  return cut == std::string::npos ? entry : entry.substr(0, cut);
}

std::string FindEntry(const std::vector<std::string>& list, const std::string& text)
{
  std::string name = PortNameOf(text);
  // Entries are compared by bare name, so "COM3" finds "COM3 - (USB Serial)". When nothing
  // matches, the text is returned unchanged.
  for (const std::string& e : list)
    if (PortNameOf(e) == name) return e;
  return text;
}
