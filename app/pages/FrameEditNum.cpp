/*
 * Number-entry page built on TFrameNum. It adds the write address, the entry limits, the value
 * offset and scale, and a safe-control row. Value, NumberFormat, Entry and Sample expose the
 * TZmEditNum's parts, which the base page works from. A scale text is stored only when
 * ValueScaleValid accepts it. Calculate gets an offset and scale from Site and feeds them through
 * the two boxes so the normal store paths run.
 */
#include "app/pages/FrameEditNum.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <charconv>
#include <cfloat>
#include <cmath>

#include "app/pages/FrameSafe.h"
#include "app/pages/PageSupport.h"
#include "app/shell/LanguageUi.h"
#include "devices/Bindings.h"
#include "graphics/Text.h"
#include "model/Inputs.h"

namespace {
enum : int { kWriteTypes = 4790, kRefusedScale = 2077 };
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

bool ValueScaleValid(const std::string& text)
{
  // Trims spaces only; tabs and other white space stay and make the parse fail. Empty or all-space
  // text is refused.
  size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
  if (b == std::string::npos) return false;
  std::string_view t(text.data() + b, e - b + 1);
  // from_chars takes no leading '+', so one is dropped. "+2.5" passes, while "++2" and a lone "+"
  // fail.
  if (t.front() == '+') t.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed | std::chars_format::scientific);
  // The whole text must be consumed, so "2.5x" fails. "inf" and "nan" fail isfinite. "1e39" is a
  // finite double above FLT_MAX and is refused.
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(v) && std::fabs(v) <= FLT_MAX;
}

TFrameEditNum::TFrameEditNum(QWidget* parent) : TFrameNum("FrameEditNum", 208, kWriteTypes, parent)
{
  QGridLayout* g = Grid;
  // Yields type 0 when no value is bound; it is the data type the address rows use.
  auto type = [this] { return Value() ? static_cast<int32_t>(Value()->DataType) : 0; };
  auto value = [this]() -> TZmWriteValue* { return Input() ? Input()->WriteValue : nullptr; };
  edtWrite = AddressRow(g, 0, 5, "edtWrite", TZmAddressKind::Target,
                        [value]() -> std::string* { return value() ? &value()->WriteValue->Expression : nullptr; }, type);
  Follow(edtRead, edtWrite);
  edtMaxValue = AddressRow(g, 4, 0, "edtMaxValue", TZmAddressKind::Value,
                           [value]() -> std::string* { return value() ? &value()->MaxValue->Expression : nullptr; }, type);
  edtMinValue = AddressRow(g, 4, 5, "edtMinValue", TZmAddressKind::Value,
                           [value]() -> std::string* { return value() ? &value()->MinValue->Expression : nullptr; }, type);
  edtValueOffset = PageLine(gbxCaption, "edtValueOffset");
  edtValueScale = PageLine(gbxCaption, "edtValueScale");
  btnCalculate = new QPushButton(gbxCaption);
  btnCalculate->setObjectName(QStringLiteral("btnCalculate"));
  g->addWidget(PageLabel(gbxCaption, "lblValueOffset"), 5, 0);
  g->addWidget(edtValueOffset, 5, 1);
  g->addWidget(PageLabel(gbxCaption, "lblValueScale"), 5, 2);
  g->addWidget(edtValueScale, 5, 3);
  g->addWidget(btnCalculate, 5, 5, 1, 2);
  // SafeRow reads the bound entry's safe control through the lambda each time, so it follows
  // rebinding.
  SafeRow = new TFrameSafe(this, [this]() -> TZmSafeControl* { return Input() ? Input()->SafeControl : nullptr; },
                           gbxCaption);
  g->addWidget(SafeRow, 6, 0, 1, -1);
  g->setRowStretch(4, 0);
  g->setRowStretch(7, 1);
  // Offsets are limited to the int32 range, so the cast in the writer cannot truncate.
  OnNumber(edtValueOffset, INT32_MIN, INT32_MAX, [this] { return int64_t(Input() ? Input()->ValueOffset : 0); },
           [this](int64_t v) { Write({}, [&] { Input()->ValueOffset = static_cast<int32_t>(v); }); });
  connect(edtValueScale, &QLineEdit::textChanged, this, &TFrameEditNum::ScaleEdited);
  connect(btnCalculate, &QPushButton::clicked, this, &TFrameEditNum::Calculate);
}

TZmEditNum* TFrameEditNum::Input() const { return dynamic_cast<TZmEditNum*>(Bound); }
TZmReadValue* TFrameEditNum::Value() const { return Input() ? Input()->WriteValue : nullptr; }
TZmDisplayNumInf* TFrameEditNum::NumberFormat() const { return Input() ? Input()->DisplayNumInf : nullptr; }
TZmMultiText* TFrameEditNum::Entry() const { return Input() ? Input()->MultiTexts->First() : nullptr; }
std::string TFrameEditNum::Sample() const { return Input() ? Input()->Placeholder() : std::string(); }

void TFrameEditNum::BindObject()
{
  TFrameNum::BindObject();
  SafeRow->Bind();
  edtValueOffset->setText(QString::number(Input()->ValueOffset));
  edtValueScale->setText(Q(Input()->ValueScaleString));
  // A stored scale that fails validation is flagged as soon as the object is bound, with no
  // message.
  MarkField(edtValueScale, !ValueScaleValid(Input()->ValueScaleString), QString());
}

void TFrameEditNum::ScaleEdited(const QString& text)
{
  TZmEditNum* e = Input();
  if (Loading || !e) return;
  const std::string t = text.toUtf8().toStdString();
  // A scale that is no number would be 0 on the panel: it is not stored.
  if (!ValueScaleValid(t)) {
    // The refusal message shows the typed text and the stored one. The stored scale stays
    // unchanged until valid text is typed.
    MarkField(edtValueScale, true, FormatText(kRefusedScale, {t, e->ValueScaleString}));
    return;
  }
  MarkField(edtValueScale, false, QString());
  Write("scale", [&] { e->ValueScaleString = t; });
}

void TFrameEditNum::Calculate()
{
  QString offset, scale;
  if (!Input() || !Site || !Site->Calculate(offset, scale, Value() ? static_cast<int32_t>(Value()->DataType) : 4)) return;
  // Written through the boxes, as if typed.
  edtValueOffset->setText(offset);
  // setText does not emit editingFinished, so it is emitted by hand to store the offset. The scale
  // box needs no such call because setText emits textChanged when the text changes, which runs
  // ScaleEdited.
  emit edtValueOffset->editingFinished();
  edtValueScale->setText(scale);
}
