/*
 * Fills a tree with one row per register of the session's table and keeps its value, panel and
 * source cells in step with it. Typed values and source settings go back through the session's
 * WithTools, whose lock is held only while the table is read or written and never while a message
 * box is open. Each row carries its register index in the value column's user data, and that is
 * how every handler finds its register. Start must come first, and Refresh then keeps the values
 * current. Filling marks the view's own cell writes so the item-changed handler ignores them.
 */
#include "app/sim/SimRegisterTable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/pages/PageSupport.h"
#include "app/shell/LanguageUi.h"
#include "app/shell/Prompts.h"
#include "app/sim/SimSession.h"
#include "base/File.h"
#include "devices/RegRule.h"
#include "sim/SimControllers.h"
#include "sim/SimPlan.h"
#include "sim/SimRegisters.h"

namespace {

// Text ids for Text, FormatText and FillChoiceBox. The index chosen in the kSources list is cast
// straight to a TZmValueSource kind.
enum : int {
  kCaption = 9700,
  kModeControllers = 9701,
  kModeOnline = 9702,
  kModeOffline = 9703,
  kPanelStation = 9704,
  kUser = 9705,
  kAlarmUser = 9706,
  kKeyUser = 9707,
  kConfirmWrite = 9708,
  kNotSettable = 9709,
  kNoWrite = 9710,
  kNotQueued = 9711,
  kStation = 9712,
  kUnknown = 9713,
  kSourceText = 9714,
  kValuesNotWritten = 9715,
  kSources = 9720,
};
enum Column : int { cStation, cAddress, cType, cValue, cPanel, cSource, cUsers, cCount };
// Upper bound in ms for a source's period, checked in ApplySource, whose lower bound is 1.
constexpr uint32_t kLongestPeriodMs = 86400000;

// The range of whole numbers a data type takes (the unsigned range of its width too).
void Range(int32_t dataType, int64_t& low, int64_t& high)
{
  // Example: a signed 16-bit type gives low -32768 and high 65535, so a typed 65535 passes the
  // check, and an unsigned 16-bit type gives 0 to 65535. Types 1, 3 and 5 count as signed.
  const int32_t bits = DataTypeBits(dataType);
  const bool isSigned = dataType == 1 || dataType == 3 || dataType == 5;
  low = isSigned ? -(int64_t(1) << (bits - 1)) : 0;
  high = (int64_t(1) << bits) - 1;
}

// A negative Scene marks a user outside any scene, shown with its index counted from one. Other
// users show the scene's name and use the key text when Key is set.
QString UserText(const TZmSimUser& u)
{
  if (u.Scene < 0) return FormatText(kAlarmUser, {u.Index + 1, u.Object});
  return FormatText(u.Key ? kKeyUser : kUser, {u.SceneName, u.Object, u.Index});
}

}  // namespace

TZmSimRegisterView::TZmSimRegisterView(QWidget* parent) : QWidget(parent)
{
  auto* column = new QVBoxLayout(this);
  lblMode = new QLabel(this);
  lblMode->setObjectName(QStringLiteral("lblMode"));
  lblMode->setWordWrap(true);
  tvRegisters = new QTreeWidget(this);
  tvRegisters->setObjectName(QStringLiteral("tvRegisters"));
  tvRegisters->setColumnCount(cCount);
  tvRegisters->setRootIsDecorated(false);
  tvRegisters->setAlternatingRowColors(true);
  tvRegisters->setUniformRowHeights(true);
  tvRegisters->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  tvRegisters->header()->setStretchLastSection(true);
  auto* sourceRow = new QHBoxLayout();
  lblSource = PageLabel(this, "lblSource");
  cbxSource = PageCombo(this, "cbxSource");
  lblLow = PageLabel(this, "lblLow");
  edtLow = PageLine(this, "edtLow");
  lblHigh = PageLabel(this, "lblHigh");
  edtHigh = PageLine(this, "edtHigh");
  lblPeriod = PageLabel(this, "lblPeriod");
  edtPeriod = PageLine(this, "edtPeriod");
  btnSource = new QPushButton(this);
  btnSource->setObjectName(QStringLiteral("btnSource"));
  for (QLineEdit* e : {edtLow, edtHigh, edtPeriod}) e->setMaximumWidth(90);
  for (QWidget* w : std::initializer_list<QWidget*>{lblSource, cbxSource, lblLow, edtLow, lblHigh, edtHigh, lblPeriod, edtPeriod, btnSource})
    sourceRow->addWidget(w);
  sourceRow->addStretch(1);
  column->addWidget(lblMode);
  column->addWidget(tvRegisters, 1);
  column->addLayout(sourceRow);
  connect(tvRegisters, &QTreeWidget::itemChanged, this, &TZmSimRegisterView::ValueEdited);
  connect(tvRegisters, &QTreeWidget::itemSelectionChanged, this, &TZmSimRegisterView::RowSelected);
  connect(btnSource, &QPushButton::clicked, this, &TZmSimRegisterView::ApplySource);
  // With no current row yet, this leaves the source controls disabled.
  RowSelected();
}

void TZmSimRegisterView::Start(TZmSimSession* session, const QString& valuesFile)
{
  Session = session;
  ValuesFile = valuesFile;
  // Filling stays set while rows are made, so the item changes they emit do not reach ValueEdited
  // as edits.
  Filling = true;
  tvRegisters->clear();
  FillChoiceBox(cbxSource, kSources, 0);
  const TZmSimMode mode = session ? session->Mode() : TZmSimMode::Offline;
  lblMode->setText(Text(mode == TZmSimMode::Controllers ? kModeControllers
                        : mode == TZmSimMode::Online    ? kModeOnline
                                                        : kModeOffline));
  if (session)
    session->WithTools([&](const TZmSimTools& t) {
      if (!t.Table) return;
      const TZmSimPlan& plan = t.Table->Plan();
      // Rows follow the table's order, and plan.Registers is indexed by the same i, so the plan
      // must hold at least Count registers.
      for (size_t i = 0; i < t.Table->Count(); ++i) {
        const TZmSimRegister& r = plan.Registers[i];
        auto* item = new QTreeWidgetItem(tvRegisters);
        if (r.Station == kSimPanelStation) {
          item->setText(cStation, Text(kPanelStation));
        } else if (const TZmSimStation* s = plan.Station(r.Station)) {
          item->setText(cStation, FormatText(kStation, {r.Station, s->Port + 1, static_cast<int64_t>(s->Bus)}));
        }
        item->setText(cAddress, QString::fromStdString(r.Address));
        item->setText(cType, QString::fromLatin1(DataTypeName(r.DataType)));  // the expression language's names
        QStringList users;
        for (const TZmSimUser& u : r.Users) users << UserText(u);
        item->setText(cUsers, users.join(QStringLiteral("; ")));
        item->setToolTip(cUsers, users.join(QLatin1Char('\n')));
        // The register index rides in the value cell's user data, and every handler reads it back
        // from there rather than from the row position.
        item->setData(cValue, Qt::UserRole, static_cast<qulonglong>(i));
        for (int c : {cValue, cPanel}) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // Only registers the table can set become editable, so double clicks and EditValue refuse
        // the others.
        if (t.Table->Settable(i)) item->setFlags(item->flags() | Qt::ItemIsEditable);
      }
    });
  Filling = false;
  // Refresh fills the value, panel and source cells before the columns are sized, so the widths
  // fit the real texts. The users column is left to the stretching last section.
  Refresh();
  for (int c = 0; c < cUsers; ++c) tvRegisters->resizeColumnToContents(c);
}

void TZmSimRegisterView::Refresh()
{
  if (!Session) return;
  Filling = true;
  Session->WithTools([&](const TZmSimTools& t) {
    if (!t.Table) return;
    for (int k = 0; k < tvRegisters->topLevelItemCount(); ++k) {
      QTreeWidgetItem* item = tvRegisters->topLevelItem(k);
      const size_t i = item->data(cValue, Qt::UserRole).toULongLong();
      if (i >= t.Table->Count()) continue;
      int64_t v;
      const QString value = t.Table->Value(i, v) ? QString::number(v) : Text(kUnknown);
      const QString panel = QString::number(t.Table->PanelValue(i));
      const QString source = SourceText(t.Table->Source(i));
      // A cell is written only when its text differs, so an unchanged table leaves the items
      // untouched.
      if (item->text(cValue) != value) item->setText(cValue, value);
      if (item->text(cPanel) != panel) item->setText(cPanel, panel);
      if (item->text(cSource) != source) item->setText(cSource, source);
    }
  });
  Filling = false;
}

QString TZmSimRegisterView::SourceText(const TZmValueSource& s) const
{
  // No source gives an empty cell. Any other source shows the kind's name from the choice list,
  // then low, high and period.
  if (s.What == TZmValueSource::None) return {};
  return FormatText(kSourceText, {ChoiceText(kSources, s.What).toStdString(), std::to_string(s.Low), std::to_string(s.High),
                                  std::to_string(s.PeriodMs)});
}

int TZmSimRegisterView::RowOf(const QString& address) const
{
  // The first row whose shown address matches, ignoring case, is returned; for example, 0:hr12
  // finds 0:HR12.
  for (int k = 0; k < tvRegisters->topLevelItemCount(); ++k)
    if (tvRegisters->topLevelItem(k)->text(cAddress).compare(address, Qt::CaseInsensitive) == 0) return k;
  return -1;
}

bool TZmSimRegisterView::EditValue(const QString& address, const QString& text)
{
  const int k = RowOf(address);
  if (k < 0) return false;
  QTreeWidgetItem* item = tvRegisters->topLevelItem(k);
  // Read-only rows are refused too, so false covers both a missing row and one the table cannot
  // set.
  if (!(item->flags() & Qt::ItemIsEditable)) return false;
  tvRegisters->setCurrentItem(item, cValue);
  // With Filling clear, this fires itemChanged and so runs ValueEdited as for a committed edit. A
  // true result therefore says only that the row took the text, not that the value was accepted.
  item->setText(cValue, text);  // as the editor commits it
  return true;
}

void TZmSimRegisterView::ValueEdited(QTreeWidgetItem* item, int column)
{
  if (Filling || column != cValue || !Session) return;
  const size_t i = item->data(cValue, Qt::UserRole).toULongLong();
  const QString text = item->text(cValue);
  // What the check needs, read under the lock; messages come after it.
  int32_t dataType = 4;
  bool controllerOnline = false;
  std::string address;
  // Only plain data is copied out under the lock; the boxes come afterwards. The timer's Tick
  // takes the same lock and would wait for as long as a box stayed open.
  Session->WithTools([&](const TZmSimTools& t) {
    if (!t.Table || i >= t.Table->Count()) return;
    const TZmSimRegister& r = t.Table->Plan().Registers[i];
    dataType = r.DataType;
    address = r.Address;
    controllerOnline = t.Table->Mode() == TZmSimMode::Online && r.Station != kSimPanelStation;
  });
  int64_t low, high, value;
  Range(dataType, low, high);
  // On a bad number, Refresh first puts the table's value back into the cell, and then the refusal
  // is shown.
  if (!ParseWhole(text, low, high, value)) {
    Refresh();
    RefuseNumber(text, low, high);
    return;
  }
  // On-line the value goes to a real controller: only when the user says so.
  if (controllerOnline &&
      MessageBoxText(FormatText(kConfirmWrite, {value, address}), kCaption, ZmMb::YesNo | ZmMb::IconQuestion) != ZmMb::IdYes) {
    Refresh();
    return;
  }
  bool done = false, known = true;
  Session->WithTools([&](const TZmSimTools& t) {
    if (!t.Table || i >= t.Table->Count()) return;
    known = t.Table->Settable(i);
    std::string error;
    done = known && t.Table->Set(i, value, error);
  });
  Refresh();
  if (!done) {
    // A register the table cannot set gives kNoWrite on-line and kNotSettable otherwise. A
    // settable one whose Set failed gives kNotQueued on-line and kNotSettable otherwise.
    const int why = !known ? (controllerOnline ? kNoWrite : kNotSettable) : (controllerOnline ? kNotQueued : kNotSettable);
    MessageBoxText(FormatText(why, {address}), kCaption, ZmMb::Ok | ZmMb::IconWarning);
    return;
  }
  // Only simulated values go to the values file; an on-line write went to the real controller and
  // is not kept.
  if (!controllerOnline) Save();
}

void TZmSimRegisterView::RowSelected()
{
  QTreeWidgetItem* item = tvRegisters->currentItem();
  const bool any = item != nullptr;
  // With no current row every source control is disabled. With a row they are enabled here, then
  // disabled again below for a real controller's register.
  for (QWidget* w : std::initializer_list<QWidget*>{cbxSource, edtLow, edtHigh, edtPeriod, btnSource}) w->setEnabled(any);
  if (!any || !Session) return;
  const size_t i = item->data(cValue, Qt::UserRole).toULongLong();
  TZmValueSource s;
  bool online = false;
  Session->WithTools([&](const TZmSimTools& t) {
    if (!t.Table || i >= t.Table->Count()) return;
    s = t.Table->Source(i);
    online = t.Table->Mode() == TZmSimMode::Online && t.Table->Plan().Registers[i].Station != kSimPanelStation;
  });
  // A real controller's registers are not moved by the table.
  for (QWidget* w : std::initializer_list<QWidget*>{cbxSource, edtLow, edtHigh, edtPeriod, btnSource}) w->setEnabled(!online);
  // The fields show the register's present source, or a default TZmValueSource when the table
  // lacks the row.
  FillChoiceBox(cbxSource, kSources, s.What);
  edtLow->setText(QString::number(s.Low));
  edtHigh->setText(QString::number(s.High));
  edtPeriod->setText(QString::number(s.PeriodMs));
}

void TZmSimRegisterView::ApplySource()
{
  QTreeWidgetItem* item = tvRegisters->currentItem();
  if (!item || !Session) return;
  const size_t i = item->data(cValue, Qt::UserRole).toULongLong();
  int32_t dataType = 4;
  Session->WithTools([&](const TZmSimTools& t) {
    if (t.Table && i < t.Table->Count()) dataType = t.Table->Plan().Registers[i].DataType;
  });
  TZmValueSource s;
  s.What = static_cast<TZmValueSource::Kind>(ChoiceValue(cbxSource));
  int64_t low, high, period = 0;
  Range(dataType, low, high);
  // The first bad field is refused and nothing is applied. Low and high use the register type's
  // range, and the period is 1 to kLongestPeriodMs, so it is never zero.
  if (!ParseWhole(edtLow->text(), low, high, s.Low)) return RefuseNumber(edtLow->text(), low, high);
  if (!ParseWhole(edtHigh->text(), low, high, s.High)) return RefuseNumber(edtHigh->text(), low, high);
  if (!ParseWhole(edtPeriod->text(), 1, kLongestPeriodMs, period)) return RefuseNumber(edtPeriod->text(), 1, kLongestPeriodMs);
  s.PeriodMs = static_cast<uint32_t>(period);
  // A choice outside None..RandomWalk falls back to None.
  if (s.What < TZmValueSource::None || s.What > TZmValueSource::RandomWalk) s.What = TZmValueSource::None;
  Session->WithTools([&](const TZmSimTools& t) {
    if (t.Table && i < t.Table->Count()) t.Table->SetSource(i, s);
  });
  Refresh();
  Save();
}

void TZmSimRegisterView::Save()
{
  if (ValuesFile.isEmpty() || !Session) return;
  std::string json;
  Session->WithTools([&](const TZmSimTools& t) {
    if (t.Table) json = t.Table->ValuesJson();
  });
  // Nothing is written without a values file or a session, or when the table gives no JSON.
  if (json.empty()) return;
  std::string error;
  // The file is replaced whole through WriteFileAtomic. A failure is only reported, and the table
  // keeps its values.
  if (!WriteFileAtomic(ValuesFile.toStdString(), std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()), error))
    MessageBoxText(FormatText(kValuesNotWritten, {ValuesFile.toStdString(), error}), kCaption, ZmMb::Ok | ZmMb::IconWarning);
}
