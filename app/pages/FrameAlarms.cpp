/*
 * Property page of the alarm list: two boxes for the panel's start and interval times, and an add
 * command limited to kMaxAlarms alarms. Bind fills the boxes under Load, and their handlers write
 * back through Edit, each choice a separate undo step.
 */
#include "app/pages/FrameAlarms.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

#include "app/pages/PageSupport.h"
#include "model/Alarms.h"

namespace {
// List ids handed to FillValueBox for the start and interval choices.
enum : int { kStartList = 4000, kIntervalList = 4200 };
}  // namespace

TFrameAlarms::TFrameAlarms(QWidget* parent) : TFrameBase("FrameAlarms", 56, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  lblStartTime = PageLabel(gbxCaption, "lblStartTime");
  cbxStartTime = PageCombo(gbxCaption, "cbxStartTime");
  lblIntervalTime = PageLabel(gbxCaption, "lblIntervalTime");
  cbxIntervalTime = PageCombo(gbxCaption, "cbxIntervalTime");
  actAddAlarm = PageAction(this, "actAddAlarm");
  btnAddScreen = ActionButton(gbxCaption, "btnAddScreen", actAddAlarm);
  g->addWidget(lblStartTime, 0, 0);
  g->addWidget(cbxStartTime, 0, 1);
  g->addWidget(lblIntervalTime, 0, 2);
  g->addWidget(cbxIntervalTime, 0, 3);
  g->addWidget(btnAddScreen, 0, 4);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);

  connect(cbxStartTime, &QComboBox::currentIndexChanged, this, [this] {
    Edit({}, [&] { Alarms()->StartTime = static_cast<uint32_t>(ValueOf(cbxStartTime, Alarms()->StartTime)); });
  });
  connect(cbxIntervalTime, &QComboBox::currentIndexChanged, this, [this] {
    Edit({}, [&] { Alarms()->IntervalTime = static_cast<uint32_t>(ValueOf(cbxIntervalTime, Alarms()->IntervalTime)); });
  });
  connect(actAddAlarm, &QAction::triggered, this, &TFrameAlarms::AddAlarm);
}

TZmAlarms* TFrameAlarms::Alarms() const { return dynamic_cast<TZmAlarms*>(Bound); }

bool TFrameAlarms::Bind()
{
  TZmAlarms* a = Alarms();
  if (!a) return false;
  FillValueBox(cbxStartTime, kStartList, a->StartTime);
  FillValueBox(cbxIntervalTime, kIntervalList, a->IntervalTime);
  return true;
}

// Adding stays enabled below 16 alarms. Edit reruns this after each add, so the sixteenth alarm
// disables it.
void TFrameAlarms::UpdateActions() { actAddAlarm->setEnabled(Alarms() && Alarms()->Count() < kMaxAlarms); }

QList<QAction*> TFrameAlarms::NodeActions() { return {actAddAlarm}; }

void TFrameAlarms::AddAlarm()
{
  TZmAlarms* list = Alarms();
  // The same limit as UpdateActions, checked again for direct calls.
  if (!list || list->Count() >= kMaxAlarms) return;
  TZmAlarm* alarm = nullptr;
  // The alarm stays null when Edit skips the change (while loading or with nothing bound); only a
  // created alarm is announced to the Site, which selects its node.
  Edit({}, [&] { alarm = TZmAlarm::Create(list); });
  if (alarm && Site) Site->ObjectCreated(alarm);
}
