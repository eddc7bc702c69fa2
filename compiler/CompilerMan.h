#pragma once
// The compile manager the editor's main window owns: it compiles the open
// project into an image in memory, keeps the messages and figures of the
// last compile, knows whether the image still matches the project, and
// holds the settings of the simulated panel and of the download. The
// simulation and the download only ever run the image of a compile without
// errors made after the last change.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Persistent.h"
#include "compiler/Compiler.h"

class TZmCompilerMan;
class TZmHMI;
class TZmMessage;
class TZmModel;

// Settings of the simulated panel: off-line, and the PC port standing in
// for each panel port (empty: none). Kept in the per-user settings.
class TZmHMISimulation : public TZmPersistent {
public:
  const char* ClassName() const override { return "TZmHMISimulation"; }
  void Serialize(TZmSerialization& s) override;

  TZmCompilerMan* Manager = nullptr;
  void* TreeNode = nullptr;
  bool OffLine = true;
  std::string Com1, Com2;
  bool Mute = false;  // the simulated buzzer stays silent
  // Off-line with simulated controllers: every station answers from the PC.
  bool Controllers = false;
};

// Settings of the download: the port, and the two options of two-wire
// (RS-485) adapters. Kept in the per-user settings.
class TZmDownloadHMI : public TZmPersistent {
public:
  const char* ClassName() const override { return "TZmDownloadHMI"; }
  void Serialize(TZmSerialization& s) override;

  TZmCompilerMan* Manager = nullptr;
  void* TreeNode = nullptr;
  std::string Port;
  bool DropEcho = false;
  bool RtsTransmitEnable = false;
};

class TZmCompilerMan : public TZmPersistent {
public:
  TZmCompilerMan();
  ~TZmCompilerMan() override;
  const char* ClassName() const override { return "TZmCompilerMan"; }
  // Nothing of the manager is stored in a project.
  void Serialize(TZmSerialization&) override {}

  // Compiles the project from scratch; Dirty is cleared afterwards. True
  // when the compile gave no errors (the image may then be run). A project
  // whose model is not installed gives an empty image and false.
  bool Compile();
  // True: the project changed since the last compile; the simulation and
  // download entries go (OnDirty), and nothing runs until compiled again.
  void SetDirty(bool dirty);
  // Forgets the image and the messages (the project was closed).
  void Clear();

  // The image may be simulated or downloaded: compiled after the last
  // change, without errors.
  bool Runnable() const { return !Dirty && Clean; }
  const TZmModel* Model() const;
  const std::vector<uint8_t>& Image() const { return ImageBytes; }
  const TZmMessages& Messages() const { return *Compiler.Messages; }
  // The request frames of the image, with the station each one asks.
  const std::vector<TZmPolledFrame>& PolledFrames() const { return Compiler.PolledFrames; }
  // The last compile's driver: its register collections and the addresses
  // each object registered (the simulator's register table reads them).
  TZmCompileDriver& Driver() { return Compiler; }
  TZmMessages& Messages() { return *Compiler.Messages; }
  void Count(int32_t& errors, int32_t& warnings, int32_t& notes) const;

  // Whether a message leads to its object: it comes from the last compile,
  // the project has not changed since (an undo may have put new objects at
  // the old objects' addresses), and the object is in the project.
  bool Leads(const TZmMessage& message) const;
  // The number of the last compile (its messages carry it).
  uint32_t Generation = 0;

  TZmHMI* Project = nullptr;
  TZmHMISimulation Simulation;
  TZmDownloadHMI Download;
  TZmCompileFigures Figures;
  bool Dirty = true;
  void* TreeNode = nullptr;
  // Runs when Dirty is set (the tree removes the simulation and download
  // entries) and after every compile, with whether it had no errors.
  std::function<void()> OnDirty;
  std::function<void(bool clean)> OnCompiled;

private:
  TZmCompileDriver Compiler;
  std::vector<uint8_t> ImageBytes;
  bool Clean = false;
};
