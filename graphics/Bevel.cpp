/*
 * Stores a control's frame settings, writes them into the compiled panel image, converts their
 * colours between panel formats, and draws the frame. Drawing looks up the bevel script list by ID
 * in the global graphics database and runs the chosen script. Initialize resets every stored field
 * and gives the bevel a fresh brush, which the bevel owns and deletes in its destructor.
 */
#include "graphics/Bevel.h"

#include "image/Context.h"
#include "graphics/Color.h"
#include "graphics/DC.h"
#include "graphics/Pen.h"

void TZmBevelInf::Initialize()
{
  TypeMask = 0x10000;
  ID = 0x10001;
  InColor = OutColor = 0;
  Space = 0;
  ScriptIndex = 0;
  // The old brush is deleted before a new one is made, so calling Initialize on an already
  // initialized bevel does not leak it.
  delete Brush;
  Brush = NewObject<TZmBrush>();
}

TZmBevelInf::~TZmBevelInf() { delete Brush; }

void TZmBevelInf::Serialize(TZmSerialization& s)
{
  SerializeTag7(s, "TypeMask", TypeMask);
  SerializeTag7(s, "ID", ID);
  s.SerializeColor("InColor", InColor);
  s.SerializeColor("OutColor", OutColor);
  SerializeTag7(s, "Space", Space);
  s.SerializeObject("Brush", Brush);
}

void TZmBevelInf::WriteROM(TZmCompiler& compiler)
{
  TZmStream& out = compiler.Output();
  out.SeekEnd();
  out.WriteU32(compiler.ReplicateColor(InColor));
  out.WriteU32(compiler.ReplicateColor(OutColor));
  out.WriteI32(Space);
  // 1: the script list's record describes the client area (images made
  // before the panel drew inside bevels hold 0 here).
  out.WriteU32(1);
  compiler.WriteReference(resBrush, Brush);
  compiler.WriteReference(resBevelScript, TZmGraphicsDB::Global().BevelScripts(ID));
}

void TZmBevelInf::ChangeColorFormat(int32_t from, int32_t to)
{
  InColor = ConvertPanelColor(from, to, InColor);
  OutColor = ConvertPanelColor(from, to, OutColor);
  // A bevel without a brush converts only its two edge colours.
  if (Brush) Brush->ChangeColorFormat(from, to);
}

TZmClientRect TZmBevelInf::DrawBevel(TZmDC& dc, const TZmIdentitySource* ids, int32_t colorOption, int32_t left,
                                     int32_t top, int32_t right, int32_t bottom) const
{
  const TZmBevelScripts* list = TZmGraphicsDB::Global().BevelScripts(ID);
  if (!list) return {};
  const TZmBevelScript* script = list->Script(ScriptIndex);
  if (!script) script = list->Script(0);
  if (!script) return {};
  // The script receives the bevel itself, so it can use InColor, OutColor, Space and Brush while
  // it draws.
  return RunBevelScript(script->Script, dc, *this, ids, colorOption, left, top, right, bottom);
}
