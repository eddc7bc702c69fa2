/*
 * Stores the simulated-panel and download settings and drives compiles for the editor. Compile
 * rebuilds the image from scratch, numbers the compile and stamps that number on its messages.
 * Leads compares the number and the Dirty flag to decide whether a message's object may still be
 * visited.
 */
#include "compiler/CompilerMan.h"

#include "image/Messages.h"
#include "model/Alarms.h"
#include "model/Component.h"
#include "model/Project.h"
#include "model/Scenes.h"

namespace {

// Searches nested component groups depth first; a null group holds nothing.
bool InGroup(const TZmComponentGroup* group, const TZmPersistent* object)
{
  if (!group) return false;
  for (const TZmComponent* c : group->Members) {
    if (c == object) return true;
    if (auto* g = dynamic_cast<const TZmComponentGroup*>(c); g && InGroup(g, object)) return true;
  }
  return false;
}

}  // namespace

void TZmHMISimulation::Serialize(TZmSerialization& s)
{
  // Booleans are stored as 32-bit integers, and any nonzero value reads back as true.
  int32_t offline = OffLine;
  s.SerializeInt32("OffLine", offline);
  OffLine = offline != 0;
  s.SerializeString("COM1", Com1);
  s.SerializeString("COM2", Com2);
  int32_t controllers = Controllers;
  s.SerializeInt32("Controllers", controllers);
  Controllers = controllers != 0;
}

void TZmDownloadHMI::Serialize(TZmSerialization& s) { s.SerializeString("PORT", Port); }

TZmCompilerMan::TZmCompilerMan()
{
  Simulation.Manager = this;
  Download.Manager = this;
}

TZmCompilerMan::~TZmCompilerMan() = default;

const TZmModel* TZmCompilerMan::Model() const { return Project ? Project->Model() : nullptr; }

bool TZmCompilerMan::Compile()
{
  ImageBytes.clear();
  Clean = false;
  Figures = {};
  if (Project) {
    Figures = CompileProject(*Project, Compiler);
    // Generation rises before the messages are stamped, so only this compile's messages match it.
    ++Generation;
    for (TZmMessage& m : Compiler.Messages->List) m.Compile = Generation;
    ImageBytes.assign(Compiler.Output().Bytes().begin(), Compiler.Output().Bytes().end());
    // A project without a known model compiles to nothing, silently: it
    // cannot be run either.
    Clean = Model() && !ImageBytes.empty() && !Compiler.Messages->HasErrors();
  } else {
    // Without a project the driver is still reset, so no old messages remain, and Clean stays
    // false.
    Compiler.Reset();
  }
  Dirty = false;
  if (OnCompiled) OnCompiled(Clean);
  return Clean;
}

void TZmCompilerMan::SetDirty(bool dirty)
{
  Dirty = dirty;
  // OnDirty fires only when the flag is set, never when it is cleared.
  if (dirty && OnDirty) OnDirty();
}

void TZmCompilerMan::Clear()
{
  ImageBytes.clear();
  Compiler.Reset();
  Figures = {};
  Clean = false;
  Dirty = true;
  TreeNode = Simulation.TreeNode = Download.TreeNode = nullptr;
}

void TZmCompilerMan::Count(int32_t& errors, int32_t& warnings, int32_t& notes) const
{
  Compiler.Messages->Count(errors, warnings, notes);
}

bool TZmCompilerMan::Leads(const TZmMessage& message) const
{
  const TZmPersistent* object = message.Object;
  if (!Project || !object || Dirty || message.Compile != Generation) return false;
  // The object must be an alarm, a scene, or a component anywhere in one of a scene's two
  // component groups.
  if (Project->Alarms)
    for (const TZmAlarm* a : Project->Alarms->Alarms)
      if (a == object) return true;
  if (Project->SceneGroups)
    for (const TZmSceneGroup* g : Project->SceneGroups->Groups)
      for (const TZmScene* s : g->Scenes)
        if (s == object || InGroup(s->ComponentGroup, object) || InGroup(s->ComponentGroupEx, object)) return true;
  return false;
}
