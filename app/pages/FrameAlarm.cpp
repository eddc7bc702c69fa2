/*
 * Property page for one alarm: its condition expression with an address check and picker, the
 * scene it shows and its type, plus copy and delete commands. Bind fills the controls under Load,
 * so their change signals write nothing while it runs. After that, each control's handler writes
 * its field through Edit as one undo step. Copy and delete are actions that NodeActions offers to
 * the tree's context menu, and UpdateActions sets whether they are enabled; Edit reruns
 * UpdateActions after each change.
 */
#include "app/pages/FrameAlarm.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "app/pages/FrameAlarms.h"
#include "app/pages/PageSupport.h"
#include "devices/Bindings.h"
#include "model/Alarms.h"
#include "model/Component.h"
#include "model/Project.h"

namespace {
// List id handed to FillValueBox for the alarm-type choices.
enum : int { kTypeList = 6040 };
// Converts a model string to QString as UTF-8, passing the length so the whole std::string is
// taken.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

TFrameAlarm::TFrameAlarm(QWidget* parent) : TFrameBase("FrameAlarm", 89, parent)
{
  // Two rows: condition, picker, scene and copy on row 0; type (spanning columns 1 and 2) and
  // delete on row 1. Row 2 stretches to keep both rows at the top.
  QGridLayout* g = PageGrid(gbxCaption);
  lblCondition = PageLabel(gbxCaption, "lblCondition");
  edtCondition = PageLine(gbxCaption, "edtCondition");
  btnConditionVar = new QToolButton(gbxCaption);
  btnConditionVar->setObjectName(QStringLiteral("btnConditionVar"));
  lblAlarmScreen = PageLabel(gbxCaption, "lblAlarmScreen");
  cbxAlarmSceneID = PageCombo(gbxCaption, "cbxAlarmSceneID");
  lblAlarmType = PageLabel(gbxCaption, "lblAlarmType");
  cbxAlarmType = PageCombo(gbxCaption, "cbxAlarmType");
  actCopyAlarm = PageAction(this, "actCopyAlarm");
  actDeleteAlarm = PageAction(this, "actDeleteAlarm");
  btnCopy = ActionButton(gbxCaption, "btnCopy", actCopyAlarm);
  btnDelete = ActionButton(gbxCaption, "btnDelete", actDeleteAlarm);
  g->addWidget(lblCondition, 0, 0);
  g->addWidget(edtCondition, 0, 1);
  g->addWidget(btnConditionVar, 0, 2);
  g->addWidget(lblAlarmScreen, 0, 3);
  g->addWidget(cbxAlarmSceneID, 0, 4);
  g->addWidget(btnCopy, 0, 5);
  g->addWidget(lblAlarmType, 1, 0);
  g->addWidget(cbxAlarmType, 1, 1, 1, 2);
  g->addWidget(btnDelete, 1, 5);
  g->setColumnStretch(1, 2);
  g->setColumnStretch(4, 1);
  g->setRowStretch(2, 1);

  // The "alarm.condition" key merges consecutive keystrokes into one undo step. The address check
  // runs even while Bind is loading, because Loading blocks only Edit. Changed refreshes the
  // caption, which GetCaption builds from the alarm's display name.
  connect(edtCondition, &QLineEdit::textChanged, this, [this](const QString& text) {
    Edit("alarm.condition", [&] { Alarm()->Condition->ReadValue->Expression = text.toUtf8().toStdString(); });
    if (Alarm()) CheckAddressField(edtCondition, Project(), Alarm()->Condition->DataType);
    Changed();
  });
  // The picker is offered only with a Site and a bound alarm; any text it puts into edtCondition
  // reaches the alarm through the textChanged handler above.
  connect(btnConditionVar, &QToolButton::clicked, this, [this] {
    if (Site && Alarm()) Site->PickAddress(edtCondition);
  });
  // An empty key makes each choice its own undo step.
  connect(cbxAlarmSceneID, &QComboBox::currentIndexChanged, this, [this] {
    Edit({}, [&] { Alarm()->ScreenID = static_cast<uint32_t>(ValueOf(cbxAlarmSceneID, Alarm()->ScreenID)); });
  });
  connect(cbxAlarmType, &QComboBox::currentIndexChanged, this, [this] {
    Edit({}, [&] { Alarm()->ExternFlag = static_cast<uint32_t>(ValueOf(cbxAlarmType, Alarm()->ExternFlag)); });
  });
  connect(actCopyAlarm, &QAction::triggered, this, &TFrameAlarm::CopyAlarm);
  connect(actDeleteAlarm, &QAction::triggered, this, &TFrameAlarm::DeleteAlarm);
}

TZmAlarm* TFrameAlarm::Alarm() const { return dynamic_cast<TZmAlarm*>(Bound); }

QString TFrameAlarm::GetCaption() { return Alarm() ? Q(Alarm()->GetDisplayName()) : QString(); }

bool TFrameAlarm::Bind()
{
  TZmAlarm* a = Alarm();
  if (!a) return false;
  edtCondition->setText(Q(a->Condition->ReadValue->Expression));
  CheckAddressField(edtCondition, Project(), a->Condition->DataType);
  FillSceneBox(cbxAlarmSceneID, Project(), true, false, static_cast<int32_t>(a->ScreenID));
  FillValueBox(cbxAlarmType, kTypeList, a->ExternFlag);
  return true;
}

void TFrameAlarm::UpdateActions()
{
  // Copying needs an owning list below TFrameAlarms::kMaxAlarms. With 15 alarms it is enabled;
  // once a copy makes 16, the UpdateActions that Edit runs disables it.
  actCopyAlarm->setEnabled(Alarm() && Alarm()->Owner && Alarm()->Owner->Count() < TFrameAlarms::kMaxAlarms);
  actDeleteAlarm->setEnabled(Alarm() != nullptr);
}

QList<QAction*> TFrameAlarm::NodeActions() { return {actCopyAlarm, actDeleteAlarm}; }

void TFrameAlarm::CopyAlarm()
{
  TZmAlarm* source = Alarm();
  // The same limit as UpdateActions, so a direct call cannot go past 16 either.
  if (!source || !source->Owner || source->Owner->Count() >= TFrameAlarms::kMaxAlarms) return;
  TZmAlarm* copy = nullptr;
  // Creating and copying inside one Edit makes them a single undo step. When Edit skips the change
  // (while loading or with nothing bound), copy stays null and nothing is announced.
  Edit({}, [&] {
    copy = TZmAlarm::Create(source->Owner);
    copy->Assign(source);
  });
  // ObjectCreated selects the copy's new node, so the pages show the copy.
  if (copy && Site) Site->ObjectCreated(copy);
}

void TFrameAlarm::DeleteAlarm()
{
  // The alarm is taken before Edit, because once AboutToDestroy has run, Alarm() no longer returns
  // it.
  TZmAlarm* alarm = Alarm();
  TZmHMI* project = Project();
  if (!alarm) return;
  // The page is bound to another node by the time the alarm goes.
  Edit({}, [&] {
    // Views let go first, then the project hears of the deletion, and only then is the object
    // freed.
    if (Site) Site->AboutToDestroy(alarm);
    if (project) project->NotifyChange(alarm, 0, kNoticeDeleted);
    delete alarm;
  });
}
