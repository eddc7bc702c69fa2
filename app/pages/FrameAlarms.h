#pragma once
// The alarm list: when the panel starts checking alarms, how often it
// checks, and adding an alarm (at most 16).
#include "app/pages/FrameBase.h"

class QComboBox;
class QLabel;
class QToolButton;
class TZmAlarms;

class TFrameAlarms : public TFrameBase {
  Q_OBJECT
public:
  explicit TFrameAlarms(QWidget* parent = nullptr);
  bool Bind() override;
  void UpdateActions() override;
  QList<QAction*> NodeActions() override;
  TZmAlarms* Alarms() const;
  void AddAlarm();

  static constexpr size_t kMaxAlarms = 16;
  QLabel *lblStartTime, *lblIntervalTime;
  QComboBox *cbxStartTime, *cbxIntervalTime;
  QAction* actAddAlarm;
  QToolButton* btnAddScreen;
};
