/*
 * Implements the base of the object pages. Bind accepts a component only when it lies on a scene
 * and is of the page's class, then fills the type boxes, the address fields and the page's own
 * controls, in that order. Write turns each change into an undo step of the scene. An address
 * field stores typed text only when it compiles and otherwise puts back Kept, the text held when
 * the typing began. A type change rechecks every field through RecheckAddresses, and FitToText
 * grows an object's rectangle inside its scene.
 */
#include "app/pages/ObjectPage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QValidator>
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "app/pages/PageSupport.h"
#include "app/shell/LanguageUi.h"
#include "compiler/CheckText.h"
#include "devices/Devices.h"
#include "devices/Model.h"
#include "devices/RegRule.h"
#include "graphics/DC.h"
#include "graphics/Text.h"
#include "model/Component.h"
#include "model/Project.h"
#include "model/Scenes.h"

namespace {
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

// Number of the message shown on a field whose text is refused.
enum : int { kRefusedAddress = 2074 };

// Changes the text to upper case in place and accepts every input.
class TZmUpperCase : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override
  {
    input = input.toUpper();
    return Acceptable;
  }
};
}  // namespace

// Compares the exact class name, so a subclass does not match; a null component is false.
bool IsClass(const TZmComponent* c, const char* className)
{
  return c && std::string_view(c->ClassName()) == className;
}

// The validator is parented to the edit, so Qt deletes it with the edit.
void UpperCaseField(QLineEdit* edit) { edit->setValidator(new TZmUpperCase(edit)); }

TFrameObject::TFrameObject(const char* name, int designHeight, QWidget* parent) : TFrameBase(name, designHeight, parent) {}

TZmComponent* TFrameObject::Component() const { return dynamic_cast<TZmComponent*>(Bound); }

const TZmModel* TFrameObject::Model() const { return Scene ? Scene->Model() : nullptr; }

QString TFrameObject::GetCaption() { return Component() ? Q(Component()->GetDisplayName()) : QString(); }

bool TFrameObject::Bind()
{
  TZmComponent* c = Component();
  // Scene is set before Takes is asked and cleared on refusal, so Write and Compiles see no scene
  // for a refused object.
  Scene = c ? c->OwnerScene() : nullptr;
  if (!c || !Scene || !Takes(c)) {
    Scene = nullptr;
    return false;
  }
  LoadTypeBoxes();
  LoadAddresses();
  BindObject();
  return true;
}

void TFrameObject::Write(const std::string& key, const std::function<void()>& change)
{
  // While controls are being filled, their signals write nothing.
  if (Loading || !Component() || !Scene) return;
  // The object is part of the key: typing on in the same field of another
  // object is another step.
  std::string k = key;
  // An empty key gets no suffix. "address.edtRead" becomes "address.edtRead@" plus the object's
  // pointer, so the same field on two objects makes two steps.
  if (!k.empty()) {
    char id[32];
    std::snprintf(id, sizeof id, "@%p", static_cast<void*>(Component()));
    k += id;
  }
  EditScene(Scene, k, change);
  Changed();
}

void TFrameObject::FitToText(TZmMultiText* entry, int32_t margin, const std::string& shown)
{
  TZmComponent* c = Component();
  if (!c || !entry || !Scene) return;
  // A scene with no area cannot hold the object, so nothing is fitted.
  const int32_t sw = Scene->Width(), sh = Scene->Height();
  if (sw <= 0 || sh <= 0) return;
  TZmDC dc(1, 1);
  TZmComponent::PrepareContext(dc, Model());
  const TZmTextSize size = entry->Measure(dc, shown);
  // The needed size is capped at the scene, so the pinning below cannot push Left or Top below 0.
  const int32_t w = std::min(size.Width + 2 * margin, sw), h = std::min(size.Height + 2 * margin, sh);
  TZmRectValue r = c->GetBounds();
  const TZmRectValue before = r;
  // Grows only when the inclusive width is short. With scene width 100, need 30 and left 80, right
  // 90: right becomes 110, past 99, so right is set to 99 and left to 69.
  if (SpanOf(r.Left, r.Right) + 1 < w) {
    r.Right = SatAdd(r.Left, w);
    if (r.Right > sw - 1) {
      r.Right = sw - 1;
      r.Left = sw - w - 1;
    }
  }
  if (SpanOf(r.Top, r.Bottom) + 1 < h) {
    r.Bottom = SatAdd(r.Top, h);
    if (r.Bottom > sh - 1) {
      r.Bottom = sh - 1;
      r.Top = sh - h - 1;
    }
  }
  // An unchanged rectangle is not set again.
  if (r.Left != before.Left || r.Top != before.Top || r.Right != before.Right || r.Bottom != before.Bottom)
    c->SetBounds(r.Left, r.Top, r.Right, r.Bottom);
}

TZmAddressField* TFrameObject::AddressField(const char* edit, const char* button, TZmAddressKind kind,
                                            std::function<std::string*()> text, std::function<int32_t()> dataType)
{
  auto* b = new QToolButton(gbxCaption);
  b->setObjectName(QLatin1String(button));
  b->setText(QStringLiteral("..."));
  return AdoptAddressField(PageLine(gbxCaption, edit), b, kind, std::move(text), std::move(dataType));
}

TZmAddressField* TFrameObject::AdoptAddressField(QLineEdit* edit, QToolButton* button, TZmAddressKind kind,
                                                 std::function<std::string*()> text, std::function<int32_t()> dataType)
{
  // Count defaults to one register, and the key makes typing in one field merge into one step.
  auto f = std::make_unique<TZmAddressField>();
  f->Edit = edit;
  f->Button = button;
  f->Kind = kind;
  f->Text = std::move(text);
  f->DataType = std::move(dataType);
  f->Count = [] { return 1; };
  f->Key = "address." + edit->objectName().toStdString();
  // The vector owns the field through unique_ptr, so this pointer stays valid as the vector grows.
  TZmAddressField* field = f.get();
  connect(f->Edit, &QLineEdit::textChanged, this, [this, field](const QString& t) { AddressEdited(*field, t); });
  // Leaving the field ends a run of typing: what it stored is what a refused
  // text falls back to from now on.
  connect(f->Edit, &QLineEdit::editingFinished, this, [this, field] {
    // The follower may be null; it is skipped then.
    for (TZmAddressField* g : {field, field->Follower})
      if (g && Component() && g->Text && g->Text()) g->Kept = *g->Text();
  });
  connect(f->Button, &QToolButton::clicked, this, [this, field] {
    if (Site && Component()) Site->PickAddress(field->Edit);
  });
  Addresses.push_back(std::move(f));
  return field;
}

TZmAddressField* TFrameObject::AddressRow(QGridLayout* g, int row, int column, const char* edit, TZmAddressKind kind,
                                          std::function<std::string*()> text, std::function<int32_t()> dataType)
{
  const std::string name(edit);
  // "edtRead" gives "Read", so the button is "btnRead" and the label "lblRead".
  const std::string suffix = name.substr(3);
  TZmAddressField* f = AddressField(edit, ("btn" + suffix).c_str(), kind, std::move(text), std::move(dataType));
  g->addWidget(PageLabel(gbxCaption, ("lbl" + suffix).c_str()), row, column);
  g->addWidget(f->Edit, row, column + 1);
  g->addWidget(f->Button, row, column + 2);
  return f;
}

QComboBox* TFrameObject::TypeBox(const char* name, int list, std::function<uint32_t*()> type)
{
  QComboBox* box = PageCombo(gbxCaption, name);
  box->setMinimumContentsLength(20);
  TypeBoxes.push_back({box, list, type});
  connect(box, &QComboBox::currentIndexChanged, this, [this, box, type] {
    uint32_t* t = type();
    if (Loading || !t) return;
    const auto chosen = static_cast<uint32_t>(ValueOf(box, *t));
    // Refilling or picking the same type makes no undo step.
    if (chosen == *t) return;
    Write({}, [&] { *t = chosen; });
    RecheckAddresses();
  });
  return box;
}

void TFrameObject::RecheckAddresses()
{
  // Collected first, so every held-back text that now compiles is stored in one undo step.
  std::vector<std::pair<std::string*, std::string>> now;
  for (auto& f : Addresses) {
    std::string* stored = f->Text ? f->Text() : nullptr;
    const std::string shown = Utf8(f->Edit->text());
    // Only a text that was held back; a field may show less than is stored
    // (the step of an entered value) and must not write that.
    if (stored && AddressFieldMarked(f->Edit) && *stored != shown && Compiles(*f, shown, nullptr))
      now.emplace_back(stored, shown);
  }
  if (!now.empty())
    Write({}, [&] {
      for (auto& [stored, shown] : now) *stored = shown;
    });
  for (auto& f : Addresses) ShowAddress(*f, f->Edit->text());
}

void TFrameObject::LoadTypeBoxes()
{
  for (const TypeBinding& b : TypeBoxes) {
    // A null type shows as 0.
    uint32_t* t = b.Type();
    FillValueBox(b.Box, b.List, t ? *t : 0);
  }
}

void TFrameObject::LoadAddresses()
{
  Load([&] {
    for (auto& f : Addresses) {
      std::string* text = f->Text ? f->Text() : nullptr;
      const QString shown = text ? Q(*text) : QString();
      f->Edit->setText(shown);
      f->Shown = shown;
      // Shown and Kept restart from what the object holds, so a new run of typing falls back to
      // it.
      f->Kept = text ? *text : std::string();
      // What the object holds is shown as it is; a text that no longer
      // compiles (a station was removed) is marked, not changed.
      ShowAddress(*f, shown);
    }
  });
}

bool TFrameObject::Compiles(const TZmAddressField& f, const std::string& text, std::string* bad) const
{
  TZmHMI* project = Scene ? Scene->Project() : nullptr;
  // Without a project or its devices nothing can be checked, and every text passes.
  if (!project || !project->Devices) return true;
  const TZmModel* model = Model();
  // 256 registers when the scene has no model.
  const int32_t regCnt = model ? model->REGCnt : 256;
  const int32_t type = f.DataType ? f.DataType() : 0;
  switch (f.Kind) {
    case TZmAddressKind::Value:
      return CheckBindingText(*project->Devices, text, type, regCnt, bad);
    case TZmAddressKind::Target:
      return CheckAddressText(*project->Devices, text, type, 1, kindAll, regCnt, bad);
    case TZmAddressKind::Text:
      // A text address must cover Count registers of word kinds, checked with data type 4; a
      // target must be one register of any kind.
      return CheckAddressText(*project->Devices, text, 4, f.Count ? f.Count() : 1, kindWord | kindWord2, regCnt, bad);
  }
  return true;
}

void TFrameObject::ShowAddress(TZmAddressField& f, const QString& text)
{
  std::string bad;
  const bool ok = Compiles(f, Utf8(text), &bad);
  std::string* stored = f.Text ? f.Text() : nullptr;
  // The message carries the part that failed and the text still stored.
  MarkField(f.Edit, !ok, ok ? QString() : FormatText(kRefusedAddress, {bad, stored ? *stored : std::string()}));
}

void TFrameObject::AddressEdited(TZmAddressField& f, const QString& text)
{
  if (Loading || !Component() || !f.Text) return;
  const QString before = f.Shown;
  f.Shown = text;
  // The write field follows the read field while both showed one text.
  TZmAddressField* follower = f.Follower && f.Follower->Edit->text() == before ? f.Follower : nullptr;
  if (follower) {
    Load([&] { follower->Edit->setText(text); });
    follower->Shown = text;
  }
  const std::string t = Utf8(text);
  const bool ok = Compiles(f, t, nullptr);
  const bool followerOk = follower && Compiles(*follower, t, nullptr);
  // A text that will not compile is not stored: the object keeps what it
  // held before this run of typing, not a part of the text typed on the way.
  auto take = [&](TZmAddressField& g, bool good) { *g.Text() = good ? t : g.Kept; };
  std::string* a = f.Text();
  std::string* b = follower ? follower->Text() : nullptr;
  // Writes only when a stored text would change, so typing back to the stored text makes no step.
  if ((a && *a != (ok ? t : f.Kept)) || (b && *b != (followerOk ? t : follower->Kept)))
    Write(f.Key, [&] {
      if (a) take(f, ok);
      if (b) take(*follower, followerOk);
    });
  ShowAddress(f, text);
  if (follower) ShowAddress(*follower, text);
}
