/*
 * Works out an offset and scale that tie a range of typed values to a raw range, so that orgMin
 * equals offset + tranMin * scale, with the raw range clamped to the entry's data type. The four
 * range edits call Recalculate on every change, and each show calls it too. Take clamps each edit
 * and writes the clamped text back, which re-enters Recalculate once through textChanged and then
 * stops because the text is equal. Run sets the data type first, centres the dialog on the parent
 * window and hands back both results only when accepted and neither is empty.
 */
#include "app/dialogs/FormCalculate.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "app/shell/LanguageUi.h"

namespace {
QLineEdit* Edit(QWidget* parent, const char* name)
{
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  return e;
}

QLabel* Label(QWidget* parent, const char* name)
{
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

// A whole number from lo to hi (one outside is taken at its limit), or the
// default; the box shows what was taken.
int64_t Take(QLineEdit* e, int64_t fallback, int64_t lo, int64_t hi)
{
  bool ok = false;
  // Surrounding spaces are ignored; a decimal such as 12.5, an empty box or any text that is no
  // whole number takes the fallback.
  const qlonglong v = e->text().trimmed().toLongLong(&ok);
  // A number outside the limits is taken at the nearer one: with INT8S limits, 300 becomes 127 and
  // -300 becomes -128.
  const int64_t value = ok ? std::clamp<int64_t>(v, lo, hi) : fallback;
  const QString text = QString::number(value);
  // An equal text is not written back, so no further change is raised.
  if (e->text() != text) e->setText(text);
  return value;
}
}  // namespace

TFormCalculate::TFormCalculate(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormCalculate"));
  MarkFormOwner(this);
  auto* column = new QVBoxLayout(this);
  auto* ranges = new QHBoxLayout;
  gbxOrgVar = new QGroupBox(this);
  gbxOrgVar->setObjectName(QStringLiteral("gbxOrgVar"));
  auto* org = new QFormLayout(gbxOrgVar);
  edtOrgMax = Edit(gbxOrgVar, "edtOrgMax");
  edtOrgMin = Edit(gbxOrgVar, "edtOrgMin");
  org->addRow(Label(gbxOrgVar, "lblOrgMax"), edtOrgMax);
  org->addRow(Label(gbxOrgVar, "lblOrgMin"), edtOrgMin);
  gbxTranVar = new QGroupBox(this);
  gbxTranVar->setObjectName(QStringLiteral("gbxTranVar"));
  auto* tran = new QFormLayout(gbxTranVar);
  edtTranMax = Edit(gbxTranVar, "edtTranMax");
  edtTranMin = Edit(gbxTranVar, "edtTranMin");
  tran->addRow(Label(gbxTranVar, "lblTranMax"), edtTranMax);
  tran->addRow(Label(gbxTranVar, "lblTranMin"), edtTranMin);
  ranges->addWidget(gbxOrgVar);
  ranges->addWidget(gbxTranVar);
  column->addLayout(ranges);
  gbxValue = new QGroupBox(this);
  gbxValue->setObjectName(QStringLiteral("gbxValue"));
  auto* value = new QFormLayout(gbxValue);
  edtOffset = Edit(gbxValue, "edtOffset");
  edtScale = Edit(gbxValue, "edtScale");
  // Offset and scale are outputs only, filled by Recalculate.
  edtOffset->setEnabled(false);
  edtScale->setEnabled(false);
  value->addRow(Label(gbxValue, "lblOffset"), edtOffset);
  value->addRow(Label(gbxValue, "lblScale"), edtScale);
  column->addWidget(gbxValue);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = new QPushButton(this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  column->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  for (QLineEdit* e : {edtOrgMax, edtOrgMin, edtTranMax, edtTranMin})
    connect(e, &QLineEdit::textChanged, this, &TFormCalculate::Recalculate);
  TranslateComponent(this);
}

void TFormCalculate::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // Runs after the base show so the results match the edits as they stand at every opening.
  Recalculate();
}

void TFormCalculate::Recalculate()
{
  edtOffset->clear();
  edtScale->clear();
  // The raw pair is clamped to the data type's limits and defaults to them; the other pair is
  // clamped to 32 bits and defaults to 0 to 65535.
  const int64_t orgMax = Take(edtOrgMax, RawHi, RawLo, RawHi), orgMin = Take(edtOrgMin, RawLo, RawLo, RawHi);
  const int64_t tranMax = Take(edtTranMax, 65535, INT32_MIN, INT32_MAX), tranMin = Take(edtTranMin, 0, INT32_MIN, INT32_MAX);
  // A range of zero width would divide by zero; both results then stay empty, which Run treats as
  // no result.
  if (orgMin == orgMax || tranMin == tranMax) return;
  // Single precision, as the panel computes with it; the differences are
  // taken wide so that no range of 32-bit numbers overflows.
  const float scale = static_cast<float>(static_cast<double>(orgMax - orgMin) / static_cast<double>(tranMax - tranMin));
  // Example: raw 100 to 1100 for 0 to 10 gives scale 1000 / 10 = 100 and offset trunc(100 - 0 *
  // 100 + 0.5) = 100; adding 0.5 before truncating rounds a non-negative offset to the nearest
  // whole number.
  const double offset = std::trunc(static_cast<double>(orgMin) - static_cast<double>(tranMin) * scale + 0.5);
  // The clamp keeps the value inside the range of long long before the cast.
  edtOffset->setText(QString::number(static_cast<long long>(std::clamp(offset, -9.0e18, 9.0e18))));
  edtScale->setText(ScaleText(scale));
}

QString TFormCalculate::ScaleText(float scale)
{
  // Plain digits, as few as read back as the same single-precision value.
  char text[96];
  // Fixed format with no precision gives the shortest digits that read back as the same float, so
  // 40.95f prints as 40.95.
  const auto r = std::to_chars(text, text + sizeof text, scale, std::chars_format::fixed);
  // The fallback uses 9 significant digits, which are enough for any float to read back unchanged.
  if (r.ec != std::errc()) return QString::number(static_cast<double>(scale), 'g', 9);
  return QString::fromLatin1(text, static_cast<qsizetype>(r.ptr - text));
}

// Data type 4 has no case of its own and takes the default, INT16U's 0 to 65535, as does any
// number outside 0 to 7.
void TFormCalculate::RawLimits(int32_t dataType, int64_t& lo, int64_t& hi)
{
  switch (dataType) {
    case 0: lo = 0; hi = 1; break;                           // BIT
    case 1: lo = INT8_MIN; hi = INT8_MAX; break;             // INT8S
    case 2: lo = 0; hi = UINT8_MAX; break;                   // INT8U
    case 3: lo = INT16_MIN; hi = INT16_MAX; break;           // INT16S
    case 5: lo = INT32_MIN; hi = INT32_MAX; break;           // INT32S
    case 6: lo = 0; hi = UINT32_MAX; break;                  // INT32U
    case 7: lo = INT32_MIN; hi = INT32_MAX; break;           // FLOAT32: whole raw limits as typed
    default: lo = 0; hi = UINT16_MAX; break;                 // INT16U
  }
}

void TFormCalculate::SetDataType(int32_t dataType)
{
  const bool changed = dataType != DataType;
  DataType = dataType;
  RawLimits(dataType, RawLo, RawHi);
  // Another kind of entry: its raw range starts at the type's limits.
  if (changed) {
    // Blocking both edits keeps each setText from recalculating while the other box still holds
    // the old type's number; Recalculate below then runs once with both boxes updated.
    const QSignalBlocker a(edtOrgMax), b(edtOrgMin);
    edtOrgMax->setText(QString::number(RawHi));
    edtOrgMin->setText(QString::number(RawLo));
  }
  // Runs even for an unchanged type, so typed raw values are clamped again to its limits.
  Recalculate();
}

bool TFormCalculate::Run(QString& offset, QString& scale, int32_t dataType)
{
  SetDataType(dataType);
  if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
  // Empty results mean a range of zero width; offset and scale are then left as they were.
  if (exec() != QDialog::Accepted || edtOffset->text().isEmpty() || edtScale->text().isEmpty()) return false;
  offset = edtOffset->text();
  scale = edtScale->text();
  return true;
}
