#pragma once
// Runs a project or a compiled image as a panel on the PC, without a
// window: the image is loaded into a host (runtime/Host.h) set up from its
// panel model, and simulated time runs as fast as the machine allows, with
// the panel's 1 ms and 10 ms calls in their order. The command line's
// simulate job and the editor's simulation window use it.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Host.h"
#include "runtime/Runtime.h"

class TZmHMI;
class TZmModel;
class TZmSimPlan;

// A key going down or up at a simulated millisecond.
struct TZmSimKeyEvent {
  uint64_t Time = 0;
  int32_t Key = 0;  // key index: the bit of the key mask
  bool Press = true;
};

// The key index of a key name: a caption of the model's keys (any case),
// else "#n" or a plain number as the index itself; -1 when neither.
int32_t FindModelKey(const TZmModel& model, std::string_view name);
// Items "MS:KEY+" (press) or "MS:KEY-" (release), separated by spaces,
// commas or line ends, in time order as given. False with a message naming
// the first bad item.
bool ParseKeyScript(std::string_view text, const TZmModel& model, std::vector<TZmSimKeyEvent>& events,
                    std::string& error);

// A panel image from a file: a project (compiled in memory first; its
// compile messages go to `messages` and errors stop it) or a compiled
// image. `model` is the image's panel model (named by the header's model ID).
// With `plan`, a project also gives what simulated controllers, the
// register table and the line monitor need (an image leaves it empty).
bool LoadPanelImage(const std::string& path, std::vector<uint8_t>& image, const TZmModel*& model,
                    std::ostream& messages, std::string& error, TZmSimPlan* plan = nullptr);
bool CompilePanelImage(TZmHMI& root, std::vector<uint8_t>& image, std::ostream& messages, std::string& error,
                       TZmSimPlan* plan = nullptr);
// The installed model an image is made for; none for a short image or an
// unknown model (with the reason).
const TZmModel* ImageModel(const std::vector<uint8_t>& image, std::string& error);

class TZmSimulator {
public:
  TZmSimulator();
  ~TZmSimulator();
  TZmSimulator(const TZmSimulator&) = delete;
  TZmSimulator& operator=(const TZmSimulator&) = delete;

  // A project file (compiled in memory first; its compile messages go to
  // `messages` and errors stop it) or a compiled image, whose panel model is
  // the one its header names.
  bool LoadFile(const std::string& path, std::ostream& messages, std::string& error);
  bool LoadProject(TZmHMI& root, std::ostream& messages, std::string& error);
  bool LoadImage(std::vector<uint8_t> image, std::string& error);

  // The keys of a script act when their time comes (those at 0 before the
  // panel starts, so that they count as held at power-up).
  void SetKeyScript(std::vector<TZmSimKeyEvent> events);
  // On-line: panel port 0 or 1 reaches this line. Without any line the
  // panel runs off-line: nothing is opened and SerialOpen reports 0.
  void SetLine(int32_t port, std::unique_ptr<RtSerialLine> line);
  RtSerialLine* Line(int32_t port) const { return port == 0 || port == 1 ? Lines[static_cast<size_t>(port)].get() : nullptr; }
  bool Online() const { return Lines[0] || Lines[1]; }
  // Every line is an in-memory one (simulated controllers): time runs as
  // fast as off-line instead of following the clock.
  bool LinesInMemory = false;
  // Called at the start of every simulated millisecond with its time, before
  // the panel's 1 ms call: peers at the other end of in-memory lines.
  std::vector<std::function<void(uint64_t)>> EachMillisecond;

  // Power-up: RuntimeInit, then the start request.
  void Start();
  // One simulated millisecond (see Simulator.cpp for the order of calls);
  // the number of ports with an event in its 1 ms call.
  int32_t Step();
  void Run(uint64_t ms);
  // Runs until simulated time reaches `until`: off-line as fast as the
  // machine allows; on-line following the clock from Start, with
  // milliseconds the process missed caught up by count. `before` runs
  // before every millisecond (and once at the end); false from it stops.
  void RunUntil(uint64_t until, const std::function<bool()>& before = {});
  uint64_t Time() const { return Now; }

  // The display as the simulation window shows it, in the model's size.
  std::vector<uint8_t> ScreenRgb() const;
  int32_t ScreenWidth() const;
  int32_t ScreenHeight() const;
  bool SaveScreen(const std::string& path, std::string& error) const;
  // The panel's state as JSON: status, error, scene, history, focus, the
  // entry being typed (a password as "*"), words, backlight, indicators,
  // what each port did and a few more.
  std::string StateJson() const;

  const TZmModel* Model = nullptr;
  std::vector<uint8_t> Image;
  bool ImageLoaded = false;  // false when the image is longer than the model's ROM
  RtHost Host;
  RtRuntime Runtime;

private:
  void SetUpHost();
  void ApplyKeys();

  uint64_t Now = 0;
  uint64_t Calls = 0;  // 1 ms calls made
  std::chrono::steady_clock::time_point Started;
  std::vector<TZmSimKeyEvent> Keys;
  size_t NextKey = 0;
  std::array<std::unique_ptr<RtSerialLine>, 2> Lines;
};
