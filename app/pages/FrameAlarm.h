#pragma once
// One alarm: its condition (an address field with the picker), the scene it
// shows and its type; copying and deleting it.
#include "app/pages/FrameBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TZmAlarm;

class TFrameAlarm : public TFrameBase {
  Q_OBJECT
public:
  explicit TFrameAlarm(QWidget* parent = nullptr);
  QString GetCaption() override;
  bool Bind() override;
  void UpdateActions() override;
  QList<QAction*> NodeActions() override;
  TZmAlarm* Alarm() const;
  void CopyAlarm();
  void DeleteAlarm();

  QLabel *lblCondition, *lblAlarmScreen, *lblAlarmType;
  QLineEdit* edtCondition;
  QToolButton* btnConditionVar;
  QComboBox *cbxAlarmSceneID, *cbxAlarmType;
  QAction *actCopyAlarm, *actDeleteAlarm;
  QToolButton *btnCopy, *btnDelete;
};
