/*
 * Walks a project's scenes and alarms and passes every address-expression string to the callback
 * by reference, so the callback can read or rewrite it in place. Component recurses through
 * component groups and applies a series of type checks that pick the value fields each kind of
 * component carries. Value, States and Safe reach the expression strings inside those fields and
 * skip null pointers.
 */
#include "model/AddressTexts.h"

#include "devices/Bindings.h"
#include "model/Alarms.h"
#include "model/Buttons.h"
#include "model/Component.h"
#include "model/Displays.h"
#include "model/Inputs.h"
#include "model/Project.h"
#include "model/Scenes.h"
#include "model/StatusInf.h"

namespace {

using Visit = std::function<void(std::string&)>;

// Read, max and min expressions are visited in that order, and the write expression as well when
// the object is a TZmWriteValue.
void Value(TZmReadValue* v, const Visit& visit)
{
  if (!v) return;
  for (TZmReadExpression* e : {v->ReadValue, v->MaxValue, v->MinValue})
    if (e) visit(e->Expression);
  if (auto* w = dynamic_cast<TZmWriteValue*>(v); w && w->WriteValue) visit(w->WriteValue->Expression);
}

void States(TZmStatusInfs* list, const Visit& visit)
{
  if (!list) return;
  for (TZmStatusInf* s : list->Items) Value(s->CmpValue, visit);
}

void Safe(TZmSafeControl* safe, const Visit& visit)
{
  if (safe) Value(safe->Condition, visit);
}

void Component(TZmComponent* c, const Visit& visit)
{
  // A group's members are visited in order. The return means no type check below is applied to the
  // group itself.
  if (auto* group = dynamic_cast<TZmComponentGroup*>(c)) {
    for (TZmComponent* m : group->Members) Component(m, visit);
    return;
  }
  // These checks are independent rather than else-if, so a component matching several of these
  // types has each matching set of fields visited. A null component fails every cast and is
  // skipped.
  if (auto* d = dynamic_cast<TZmReadInfBase*>(c)) {
    Value(d->ReadValue, visit);
    Value(d->DisplayFlag, visit);
  }
  if (auto* lamp = dynamic_cast<TZmLamp*>(c)) States(lamp->StatusInfs, visit);
  if (auto* t = dynamic_cast<TZmTextBase*>(c)) Value(t->DisplayFlag, visit);
  // A text's read address is a plain string and is passed to the callback directly.
  if (auto* t = dynamic_cast<TZmText*>(c); t && t->ReadText) visit(t->ReadText->ReadAddr);
  if (auto* b = dynamic_cast<TZmButtonBase*>(c)) {
    Safe(b->SafeControl, visit);
    States(b->StatusInfs, visit);
    Value(b->PressEvent, visit);
    Value(b->ReleaseEvent, visit);
  }
  if (auto* b = dynamic_cast<TZmButton*>(c)) Value(b->WriteValue, visit);
  if (auto* b = dynamic_cast<TZmButtonSetValue*>(c)) Value(b->WriteValue, visit);
  if (auto* b = dynamic_cast<TZmBtnStatusSet*>(c)) {
    Value(b->PressValue, visit);
    Value(b->ReleaseValue, visit);
  }
  if (auto* b = dynamic_cast<TZmButtonPwdPage*>(c)) Value(b->Password, visit);
  if (auto* e = dynamic_cast<TZmEditBase*>(c)) {
    Safe(e->SafeControl, visit);
    Value(e->WriteValue, visit);
    Value(e->PressEvent, visit);
    Value(e->ReleaseEvent, visit);
  }
  if (auto* m = dynamic_cast<TZmMutilStatus*>(c)) States(m->StatusInfs, visit);
  if (auto* k = dynamic_cast<TZmBtnSystem*>(c)) {
    Safe(k->SafeControl, visit);
    // The casts give the initializer list one element type, so all seven fields go through Value,
    // which also skips the null ones.
    for (TZmReadValue* v : {static_cast<TZmReadValue*>(k->PressEvent), static_cast<TZmReadValue*>(k->ReleaseEvent),
                            static_cast<TZmReadValue*>(k->ONWriteValue), static_cast<TZmReadValue*>(k->SetValueWriteValue),
                            static_cast<TZmReadValue*>(k->PressValue), static_cast<TZmReadValue*>(k->ReleaseValue),
                            k->Password})
      Value(v, visit);
  }
}

}  // namespace

void ForEachAddressText(TZmHMI& root, const std::function<void(std::string& text)>& visit)
{
  // Missing scene groups or alarm lists are skipped. Both component groups of each scene are
  // walked, a null one failing every cast in Component.
  if (root.SceneGroups)
    for (TZmSceneGroup* g : root.SceneGroups->Groups)
      for (TZmScene* s : g->Scenes) {
        Component(s->ComponentGroup, visit);
        Component(s->ComponentGroupEx, visit);
      }
  if (root.Alarms)
    for (TZmAlarm* a : root.Alarms->Alarms) Value(a->Condition, visit);
}
