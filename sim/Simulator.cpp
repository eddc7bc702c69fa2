/*
 * Loads a panel image, either by compiling a project or by reading an image file, and sets up the
 * runtime host for the image's panel model. Start resets time, keys and lines and starts the
 * runtime. Step then advances one simulated millisecond: in-memory line peers first, then scripted
 * key changes, the 1 ms tick, and on every tenth call the system, key and paint ticks. RunUntil
 * keeps simulated time from running ahead of the wall clock when real lines are attached. Key
 * scripts become events sorted by time, and StateJson reports the runtime, the held image, the
 * ports and the register words as JSON text.
 */
#include "sim/Simulator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

#include "base/File.h"
#include "base/Format.h"
#include "base/Stream.h"
#include "base/Texts.h"
#include "compiler/Compiler.h"
#include "devices/Model.h"
#include "graphics/Color.h"
#include "graphics/SurfacePng.h"
#include "image/Messages.h"
#include "model/Project.h"
#include "sim/SimPlan.h"
#include "sim/Lines.h"

namespace {

constexpr size_t kImageHeader = 256;
// LoadPanelImage refuses files larger than 256 MiB.
constexpr size_t kMaxFile = size_t(256) << 20;

bool SameText(std::string_view a, std::string_view b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool ParseNumber(std::string_view text, uint64_t limit, uint64_t& value)
{
  // Up to 19 digits cannot overflow uint64_t, since 9999999999999999999 is below 2^64; the limit
  // then caps the value.
  if (text.empty() || text.size() > 19) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value <= limit;
}

// The three lowest bytes fill RtRgb's components in order, lowest byte first.
RtRgb Rgb(uint32_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)}; }

}  // namespace

int32_t FindModelKey(const TZmModel& model, std::string_view name)
{
  // A caption match among the first 32 keys wins. Otherwise a number from 0 to 31, with or without
  // a leading '#', selects the key by index, so "#5" gives key 5 unless a key is captioned "#5".
  for (size_t i = 0; i < model.Keys.size() && i < 32; ++i)
    if (!name.empty() && SameText(model.Keys[i].second.Caption, name)) return static_cast<int32_t>(i);
  if (!name.empty() && name[0] == '#') name.remove_prefix(1);
  uint64_t index;
  if (ParseNumber(name, 31, index)) return static_cast<int32_t>(index);
  return -1;
}

bool ParseKeyScript(std::string_view text, const TZmModel& model, std::vector<TZmSimKeyEvent>& events,
                    std::string& error)
{
  events.clear();
  size_t i = 0;
  // Items are separated by commas or white space, each written as MS:KEY followed by + for press
  // or - for release. For example, "500:F1+ 800:F1-" presses F1 at 500 ms and releases it at 800
  // ms.
  while (i < text.size()) {
    auto separator = [](char c) { return c == ',' || std::isspace(static_cast<unsigned char>(c)); };
    while (i < text.size() && separator(text[i])) ++i;
    size_t j = i;
    while (j < text.size() && !separator(text[j])) ++j;
    if (i == j) break;
    const std::string_view item = text.substr(i, j - i);
    i = j;
    const size_t colon = item.find(':');
    const char sign = item.back();
    uint64_t time;
    TZmSimKeyEvent e;
    // colon + 2 > size - 1 rejects an empty key name: in "5:+" the colon is at 1, and 3 exceeds 2.
    if (colon == std::string_view::npos || (sign != '+' && sign != '-') || colon + 2 > item.size() - 1 ||
        !ParseNumber(item.substr(0, colon), UINT32_MAX, time)) {
      error = "bad key item \"" + std::string(item) + "\" (expected MS:KEY+ or MS:KEY-)";
      return false;
    }
    const std::string_view name = item.substr(colon + 1, item.size() - colon - 2);
    e.Time = time;
    e.Key = FindModelKey(model, name);
    e.Press = sign == '+';
    if (e.Key < 0) {
      error = "the panel model " + model.Name + " has no key \"" + std::string(name) + "\"";
      return false;
    }
    events.push_back(e);
  }
  // The stable sort keeps the written order of events at the same millisecond, so "0:A+ 0:A-" ends
  // released.
  std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.Time < b.Time; });
  return true;
}

TZmSimulator::TZmSimulator() = default;
TZmSimulator::~TZmSimulator() = default;

bool LoadPanelImage(const std::string& path, std::vector<uint8_t>& image, const TZmModel*& model,
                    std::ostream& messages, std::string& error, TZmSimPlan* plan)
{
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, error, kMaxFile)) return false;
  // Bytes that begin with the project magic are loaded and compiled. Anything else is taken as a
  // ready image whose header names its model.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), kProjectMagic, 4) == 0) {
    std::unique_ptr<TZmHMI> root(NewObject<TZmHMI>());
    std::vector<std::string> warnings;
    if (!LoadProjectFromBytes(*root, bytes, error, &warnings)) {
      error = path + ": " + error;
      return false;
    }
    for (const std::string& w : warnings) messages << "Warning: " << w << "\n";
    if (!CompilePanelImage(*root, image, messages, error, plan)) return false;
    model = root->Model();
    return true;
  }
  model = ImageModel(bytes, error);
  if (!model) {
    error = path + ": " + error;
    return false;
  }
  image = std::move(bytes);
  return true;
}

bool CompilePanelImage(TZmHMI& root, std::vector<uint8_t>& image, std::ostream& messages, std::string& error,
                       TZmSimPlan* plan)
{
  if (!root.Model()) {
    error = "the project's panel model (ID " + std::to_string(root.ModelID) + ") is not installed";
    return false;
  }
  TZmCompileDriver compiler;
  CompileProject(root, compiler);
  int32_t errors, warnings, notes;
  compiler.Messages->Count(errors, warnings, notes);
  // Message kinds are masked to two bits, and kinds 0 and 3 both print as error.
  static const char* kinds[] = {"error", "note", "warning", "error"};
  for (const TZmMessage& m : compiler.Messages->List) messages << kinds[m.Kind & 3] << ": " << m.Text << "\n";
  if (errors) {
    error = "the project has errors; nothing runs";
    return false;
  }
  image.assign(compiler.Output().Bytes().begin(), compiler.Output().Bytes().end());
  // The plan is built only after a compile without errors, and only when one is asked for.
  if (plan) plan->Build(root, compiler);
  return true;
}

const TZmModel* ImageModel(const std::vector<uint8_t>& image, std::string& error)
{
  // Rejects an image shorter than its header before the model ID is read at offset 32.
  if (image.size() < kImageHeader) {
    error = "not a panel image (shorter than its 256-byte header)";
    return nullptr;
  }
  const uint32_t id = GetU32(image.data() + 32);
  const TZmModel* model = TZmModels::Global().Find(id);
  if (!model) error = "the image's panel model (ID " + std::to_string(id) + ") is not installed";
  return model;
}

bool TZmSimulator::LoadFile(const std::string& path, std::ostream& messages, std::string& error)
{
  std::vector<uint8_t> image;
  const TZmModel* model = nullptr;
  if (!LoadPanelImage(path, image, model, messages, error)) return false;
  Model = model;
  Image = std::move(image);
  SetUpHost();
  return true;
}

bool TZmSimulator::LoadProject(TZmHMI& root, std::ostream& messages, std::string& error)
{
  std::vector<uint8_t> image;
  if (!CompilePanelImage(root, image, messages, error)) return false;
  Model = root.Model();
  Image = std::move(image);
  SetUpHost();
  return true;
}

bool TZmSimulator::LoadImage(std::vector<uint8_t> image, std::string& error)
{
  const TZmModel* model = ImageModel(image, error);
  if (!model) return false;
  Model = model;
  Image = std::move(image);
  SetUpHost();
  return true;
}

void TZmSimulator::SetUpHost()
{
  const TZmModel& m = *Model;
  Host = RtHost();
  // ROMSize is in KiB, and the byte count is clamped into 32 bits.
  Host.SetRom(static_cast<uint32_t>(std::clamp<int64_t>(int64_t(m.ROMSize) * 1024, 0, UINT32_MAX)));
  // Whether the host accepted the image is only recorded; setting up goes on either way.
  ImageLoaded = Host.LoadImage(Image);
  Host.SetModel(static_cast<uint16_t>(m.ID), m.Name, m.Width(), m.Height(), m.ColorBit, m.ColorFormat);
  Host.SetDownloadPicture(m.DownloadPicture.Image.Bytes());
  if (m.ColorFormat == 8) {
    // The row layout shows the raw palette entries, black without a palette.
    Host.Paper = Rgb(m.PaletteEntry(0, 0).value_or(0));
    // One ink per mode 0 to 3 from the palette's second entry; a missing entry gives black.
    for (int32_t mode = 0; mode < 4; ++mode) Host.Ink[static_cast<size_t>(mode)] = Rgb(m.PaletteEntry(1, mode).value_or(0));
  } else {
    Host.Paper = Rgb(RGB565ToRGB(m.PaletteColor(0, 0)));
    // Other formats convert from RGB565 and use one ink for all four modes.
    Host.Ink.fill(Rgb(RGB565ToRGB(m.PaletteColor(1, 0))));
  }
}

void TZmSimulator::SetKeyScript(std::vector<TZmSimKeyEvent> events)
{
  Keys = std::move(events);
  // NextKey returns to 0 so the script plays from its start.
  std::stable_sort(Keys.begin(), Keys.end(), [](const auto& a, const auto& b) { return a.Time < b.Time; });
  NextKey = 0;
}

void TZmSimulator::ApplyKeys()
{
  // Applies every event due by Now in order, each key being one bit of KeyMask. Several changes to
  // a key within one millisecond leave the last one's state.
  for (; NextKey < Keys.size() && Keys[NextKey].Time <= Now; ++NextKey) {
    const uint32_t bit = 1u << Keys[NextKey].Key;
    Host.KeyMask = Keys[NextKey].Press ? (Host.KeyMask | bit) : (Host.KeyMask & ~bit);
  }
}

void TZmSimulator::SetLine(int32_t port, std::unique_ptr<RtSerialLine> line)
{
  // Only ports 0 and 1 exist; any other port is ignored.
  if (port == 0 || port == 1) Lines[static_cast<size_t>(port)] = std::move(line);
}

void TZmSimulator::Start()
{
  Now = 0;
  Calls = 0;
  NextKey = 0;
  Host.KeyMask = 0;
  // Keys scripted at 0 ms are applied before the runtime starts.
  ApplyKeys();
  for (int32_t port = 0; port < 2; ++port) Host.SetSerialLine(port, Lines[static_cast<size_t>(port)].get());
  // Without a line the panel runs without communication: the engine and
  // the serial ports stay idle.
  if (Online()) Runtime.Status &= ~rtOffline;
  else Runtime.Status |= rtOffline;
  RuntimeInit(Runtime, Host);
  KeyReset(Runtime);
  ::Start(Runtime, 1);
  // RunUntil measures wall time from here.
  Started = std::chrono::steady_clock::now();
}

// One simulated millisecond, in the order a panel's timers give:
//   0. the peers of in-memory lines;
//   1. keys that change at this millisecond;
//   2. the 1 ms call: Tick1ms, then PortService when it reports events,
//      and on every tenth call SystemTick;
//   3. every 10 ms, after that, the window call: KeyTick, then PaintTick.
int32_t TZmSimulator::Step()
{
  for (const auto& peer : EachMillisecond) peer(Now);
  ApplyKeys();
  const int32_t events = Tick1ms(Runtime);
  if (events > 0) PortService(Runtime);
  // Calls counts from Start, so the tenth call runs when Now is 9, then 19, and so on.
  const bool tenth = ++Calls % 10 == 0;
  if (tenth) SystemTick(Runtime);
  if (tenth) {
    KeyTick(Runtime);
    PaintTick(Runtime);
  }
  // Now advances last, so peers and keys see the millisecond being run.
  ++Now;
  return events;
}

void TZmSimulator::Run(uint64_t ms)
{
  for (uint64_t i = 0; i < ms; ++i) Step();
}

// before is asked ahead of every step and can stop the run. With real lines, once Now reaches the
// milliseconds elapsed since Start, it sleeps 250 µs and checks again instead of stepping.
void TZmSimulator::RunUntil(uint64_t until, const std::function<bool()>& before)
{
  for (;;) {
    if (before && !before()) return;
    if (Now >= until) return;
    if (Online() && !LinesInMemory) {
      const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Started);
      if (Now >= static_cast<uint64_t>(due.count())) {
        std::this_thread::sleep_for(std::chrono::microseconds(250));
        continue;
      }
    }
    Step();
  }
}

int32_t TZmSimulator::ScreenWidth() const { return Model ? Model->Width() : 0; }
int32_t TZmSimulator::ScreenHeight() const { return Model ? Model->Height() : 0; }

std::vector<uint8_t> TZmSimulator::ScreenRgb() const { return Host.ScreenRgb(ScreenWidth(), ScreenHeight()); }

bool TZmSimulator::SaveScreen(const std::string& path, std::string& error) const
{
  std::vector<uint8_t> png;
  if (!EncodeRGBPng(ScreenRgb(), ScreenWidth(), ScreenHeight(), png)) {
    error = "cannot encode the screen as PNG";
    return false;
  }
  // The PNG goes through WriteFileAtomic, and its error is passed back.
  return WriteFileAtomic(path, png, error);
}

std::string TZmSimulator::StateJson() const
{
  const RtRuntime& rt = Runtime;
  std::ostringstream j;
  auto flag = [](bool b) { return b ? "true" : "false"; };
  std::string model;
  // Control characters, quotes and backslashes are dropped rather than escaped, which keeps the
  // hand-written JSON well formed.
  for (char c : Model ? Model->Name : std::string())
    if (c >= 32 && c != '"' && c != '\\') model.push_back(c);
  j << "{\n";
  j << "  \"time\": " << Now << ",\n";
  j << "  \"model\": \"" << model << "\",\n";
  j << "  \"status\": " << rt.Status << ",\n";
  j << "  \"running\": " << flag(rt.Status & rtRunning) << ",\n";
  j << "  \"error\": " << rt.Error << ",\n";
  j << "  \"scene\": " << rt.SceneNumber << ",\n";
  j << "  \"history\": " << rt.HistoryCount << ",\n";
  // The image the panel holds: its length and checksum as its header and
  // last two bytes give them (a download is checked against these).
  {
    uint8_t field[4] = {};
    // The length field lies at 0x38 of the held image, and the checksum is read from its last two
    // bytes. A length below 2 or beyond the ROM leaves FF FF.
    Host.Read(0x38, field);
    const uint32_t length = GetU32(field);
    uint8_t crc[2] = {0xFF, 0xFF};
    if (length >= 2 && length <= Host.RomCapacity()) Host.Read(length - 2, crc);
    char hex[8];
    // Printed high byte first, so bytes 34 12 give "1234".
    std::snprintf(hex, sizeof hex, "%02X%02X", crc[1], crc[0]);
    j << "  \"image\": {\"length\": " << length << ", \"crc\": \"" << hex << "\"},\n";
  }
  j << "  \"focus\": {\"index\": " << rt.FocusIndex << ", \"visible\": " << flag(rt.FocusTimer > 0) << "},\n";
  std::string typed;
  for (char c : rt.Input.Entry.View())
    if (c >= 32 && c != '"' && c != '\\') typed.push_back(rt.Input.Entry.Password ? '*' : c);
  j << "  \"entry\": {\"open\": " << flag(rt.Input.EditedObject != 0) << ", \"text\": \"" << typed << "\"},\n";
  j << "  \"backlight\": " << Host.Backlight << ",\n";
  j << "  \"contrast\": " << Host.Contrast << ",\n";
  j << "  \"indicators\": {\"power\": " << Host.PowerLamp << ", \"alarm\": " << flag(Host.AlarmLamp) << "},\n";
  j << "  \"online\": " << flag(Online()) << ",\n";
  j << "  \"ports\": [";
  for (size_t i = 0; i < rt.Comm.Ports.size(); ++i) {
    const RtPort& p = rt.Comm.Ports[i];
    const RtPortCounters& c = p.Count;
    j << (i ? ",\n    " : "\n    ") << "{\"active\": " << flag(p.Active) << ", \"slave\": " << flag(p.Slave)
      << ", \"protocol\": " << static_cast<int32_t>(p.Protocol) << ", \"sent\": " << c.Sent
      << ", \"replies\": " << c.Replies << ", \"rejected\": " << c.Rejected << ", \"timeouts\": " << c.Timeouts
      << ", \"writes\": " << c.Writes << ", \"dropped\": " << c.Dropped << ", \"answers\": " << c.Answers
      << ", \"ignored\": " << c.Ignored << ", \"lost\": " << flag(i < Lines.size() && PortFailed(Lines[i].get())) << "}";
  }
  j << "\n  ],\n";
  j << "  \"words\": [";
  // Every register word, sixteen to a line.
  for (uint32_t w = 0; w < kRtRegisterBytes / 2; ++w) j << (w ? (w % 16 ? ", " : ",\n    ") : "\n    ") << Word(rt, w);
  j << "\n  ]\n}\n";
  return j.str();
}
