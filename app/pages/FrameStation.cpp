/*
 * Builds the page for one controller station. Bind lists the controllers of the owning protocol,
 * the register rules of the chosen controller in a read-only table, the station's ID and bus
 * number choices and its description. Choosing another controller rewrites ControllerUID and
 * refills the rules. An ID commit is checked against 0 to 254 and against IDs already in use, then
 * moves the project's addresses of the station along in the same Edit, and the page shows how many
 * followed. A bus number commit is checked against the station's own range. Selecting a rule row
 * shows an example hint built from that rule and the station's current ID.
 */
#include "app/pages/FrameStation.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "app/pages/PageSupport.h"
#include "app/shell/LanguageUi.h"
#include "compiler/Renumber.h"
#include "devices/Devices.h"
#include "devices/Protocols.h"
#include "devices/RuleText.h"

namespace {
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
// Text number of the message that reports how many addresses followed an ID change.
enum : int { kFollowed = 9420 };
}  // namespace

TFrameStation::TFrameStation(QWidget* parent) : TFrameBase("FrameStation", 270, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  lblController = PageLabel(gbxCaption, "lblController");
  cbxController = PageCombo(gbxCaption, "cbxController");
  lblID = PageLabel(gbxCaption, "lblID");
  cbxID = PageCombo(gbxCaption, "cbxID", true);
  lblStationNum = PageLabel(gbxCaption, "lblStationNum");
  cbxStationNum = PageCombo(gbxCaption, "cbxStationNum", true);
  lblDescription = PageLabel(gbxCaption, "lblDescription");
  edtDescription = PageLine(gbxCaption, "edtDescription");
  lvVariable = new QTreeWidget(gbxCaption);
  lvVariable->setObjectName(QStringLiteral("lvVariable"));
  lvVariable->setColumnCount(5);
  lvVariable->setHeaderLabels({QStringLiteral("Data Type"), QStringLiteral("Name"), QStringLiteral("Range"),
                               QStringLiteral("Interval"), QStringLiteral("Description")});
  lvVariable->setRootIsDecorated(false);
  lvVariable->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The rule table is read-only; rows are selected whole to show their hint.
  lvVariable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvVariable->header()->setStretchLastSection(true);
  lblVariableHint = PageLabel(gbxCaption, "lblVariableHint");
  lblVariableHint->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblFollowed = PageLabel(gbxCaption, "lblFollowed");
  // Hidden until an ID change reports its count.
  lblFollowed->setVisible(false);
  actDelStation = PageAction(this, "actDelStation");
  btnDelStation = new QPushButton(gbxCaption);
  btnDelStation->setObjectName(QStringLiteral("btnDelStation"));
  g->addWidget(lblController, 0, 0);
  g->addWidget(cbxController, 0, 1);
  g->addWidget(lblID, 0, 2);
  g->addWidget(cbxID, 0, 3);
  g->addWidget(lblStationNum, 0, 4);
  g->addWidget(cbxStationNum, 0, 5);
  g->addWidget(lblDescription, 1, 0);
  g->addWidget(edtDescription, 1, 1, 1, 3);
  g->addWidget(lblFollowed, 1, 4);
  g->addWidget(btnDelStation, 1, 5);
  g->addWidget(lvVariable, 2, 0, 1, 6);
  g->addWidget(lblVariableHint, 3, 0, 1, 6);
  g->setColumnStretch(1, 2);
  g->setColumnStretch(3, 1);
  g->setColumnStretch(5, 1);
  g->setRowStretch(2, 1);

  connect(cbxController, &QComboBox::currentIndexChanged, this, &TFrameStation::ChooseController);
  OnCommit(cbxID, [this](const QString& text) { CommitId(text); });
  OnCommit(cbxStationNum, [this](const QString& text) { CommitStationNum(text); });
  connect(edtDescription, &QLineEdit::textChanged, this, [this](const QString& text) {
    Edit("station.description", [&] { Station()->Description = text.toUtf8().toStdString(); });
    Changed();
  });
  connect(lvVariable, &QTreeWidget::itemSelectionChanged, this, &TFrameStation::ShowHint);
  // The button triggers the action, so the button and the node menu reach DeleteStation the same
  // way.
  connect(btnDelStation, &QPushButton::clicked, actDelStation, &QAction::trigger);
  connect(actDelStation, &QAction::triggered, this, &TFrameStation::DeleteStation);
}

TZmStation* TFrameStation::Station() const
{
  auto* s = dynamic_cast<TZmStation*>(Bound);
  // Yields null when the bound object is not a station or the station has no owner.
  return s && s->Owner ? s : nullptr;
}

QString TFrameStation::GetCaption() { return Station() ? Q(Station()->DisplayText()) : QString(); }

QWidget* TFrameStation::NameField() { return edtDescription; }

QList<QAction*> TFrameStation::NodeActions() { return {actDelStation}; }

bool TFrameStation::Bind()
{
  TZmStation* s = Station();
  if (!s) return false;
  cbxController->clear();
  // Only non-null controllers are listed, each with its UID as item data so the matching item can
  // be found by UID.
  if (TZmProtocol* p = s->Owner->Protocol())
    for (TZmController* c : p->ControllerRefs)
      if (c) cbxController->addItem(Q(c->Name), c->UID);
  // A controller that is not loaded shows no choice; the station keeps it.
  cbxController->setCurrentIndex(s->Controller() ? cbxController->findData(s->ControllerUID) : -1);
  // The numbers and the description are this station's whether or not its
  // controller is loaded.
  FillRules();
  FillNumbers();
  edtDescription->setText(Q(s->Description));
  // Clears a follow count left from a previously bound station.
  lblFollowed->clear();
  lblFollowed->setVisible(false);
  return true;
}

void TFrameStation::FillRules()
{
  lvVariable->clear();
  // Without a controller the table stays empty, but the columns are still resized and the hint is
  // hidden.
  TZmController* c = Station() ? Station()->Controller() : nullptr;
  if (c)
    for (const TZmRuleRow& row : RuleRows(*c)) {
      auto* item = new QTreeWidgetItem(lvVariable, {Q(row.DataType), Q(row.Name), Q(row.Range), Q(row.Interval), Q(row.Description)});
      // The rule's raw pointer is kept in column 0's user data, and ShowHint casts it back; the
      // table is rebuilt on each Bind and each controller change.
      item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(row.Rule)));
    }
  // Only the first four columns are fitted to their contents; the Description column takes the
  // rest of the width.
  for (int col = 0; col < 4; ++col) lvVariable->resizeColumnToContents(col);
  ShowHint();
}

void TFrameStation::FillNumbers()
{
  TZmStation* s = Station();
  cbxID->clear();
  cbxStationNum->clear();
  if (!s) return;
  for (int32_t id : s->IdChoices()) cbxID->addItem(QString::number(id), id);
  for (uint32_t n : s->StationNumChoices()) cbxStationNum->addItem(QString::number(n), n);
  cbxID->setCurrentIndex(0);
  cbxStationNum->setCurrentIndex(0);
}

void TFrameStation::ShowHint()
{
  QTreeWidgetItem* item = lvVariable->currentItem();
  TZmStation* s = Station();
  // A current item can remain after the selection is cleared, so the hint also hides when that
  // item is not selected.
  if (!item || !s || !item->isSelected()) {
    lblVariableHint->clear();
    lblVariableHint->setVisible(false);
    return;
  }
  auto* rule = reinterpret_cast<TZmRegRule*>(item->data(0, Qt::UserRole).value<quintptr>());
  // The example uses s->ID, so calling this after an ID commit updates it to the new ID.
  lblVariableHint->setText(rule ? Q(RuleExampleHint(*rule, s->ID)) : QString());
  lblVariableHint->setVisible(true);
}

void TFrameStation::ChooseController()
{
  TZmStation* s = Station();
  // Index -1 means no controller is shown, as for a station whose controller is not loaded;
  // nothing is written then.
  if (Loading || !s || cbxController->currentIndex() < 0) return;
  const uint32_t uid = cbxController->currentData().toUInt();
  // Choosing the controller already set does nothing.
  if (uid == s->ControllerUID) return;
  Edit({}, [&] { s->ControllerUID = uid; });
  // The rules are refilled inside Load, so the refill is kept apart from the user's edit.
  Load([&] { FillRules(); });
  Changed();
}

void TFrameStation::CommitId(const QString& text)
{
  TZmStation* s = Station();
  if (Loading || !s) return;
  int64_t id = 0;
  auto restore = [&] { Load([&] { cbxID->setEditText(QString::number(s->ID)); }); };
  // Accepts 0 to 254; for example "255" or "-1" is refused and the old ID restored.
  if (!ParseWhole(text, 0, 254, id)) {
    restore();
    RefuseNumber(text, 0, 254);
    return;
  }
  if (id == s->ID) return;
  // A value in range can still be refused by the station as taken.
  if (!s->IdAcceptable(id)) {
    restore();
    RefuseTaken(id);
    return;
  }
  int32_t followed = 0;
  Edit({}, [&] {
    // The addresses are moved while s->ID still holds the old ID; setting the ID first would make
    // old and new equal. With no project the count stays 0 and only the ID changes.
    if (TZmHMI* project = Project()) followed = RenumberStationAddresses(*project, s->ID, static_cast<int32_t>(id));
    s->ID = static_cast<int32_t>(id);
  });
  // The count returned by the renumbering is shown through the kFollowed text.
  lblFollowed->setText(FormatText(kFollowed, {followed}));
  lblFollowed->setVisible(true);
  ShowHint();
  Changed();
}

void TFrameStation::CommitStationNum(const QString& text)
{
  TZmStation* s = Station();
  if (Loading || !s) return;
  int64_t lo, hi, n = 0;
  // The bounds come from the station, and the refusal message quotes the same bounds.
  s->StationNumRange(lo, hi);
  auto restore = [&] { Load([&] { cbxStationNum->setEditText(QString::number(s->StationNum)); }); };
  if (!ParseWhole(text, lo, hi, n)) {
    restore();
    RefuseNumber(text, lo, hi);
    return;
  }
  if (n == s->StationNum) return;
  if (!s->StationNumAcceptable(n)) {
    restore();
    RefuseTaken(n);
    return;
  }
  Edit({}, [&] { s->StationNum = static_cast<uint32_t>(n); });
  Changed();
}

void TFrameStation::DeleteStation()
{
  TZmStation* s = Station();
  if (!s) return;
  Edit({}, [&] {
    // Site is told while s is still valid; the page then destroys the station itself with delete.
    if (Site) Site->AboutToDestroy(s);
    delete s;
  });
}
