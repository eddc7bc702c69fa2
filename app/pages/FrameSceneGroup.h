#pragma once
// One scene group: its name; adding a scene to it, adding another group,
// and deleting it (while more than one group exists).
#include "app/pages/FrameBase.h"

class QLabel;
class QLineEdit;
class QToolButton;
class TZmSceneGroup;

class TFrameSceneGroup : public TFrameBase {
  Q_OBJECT
public:
  explicit TFrameSceneGroup(QWidget* parent = nullptr);
  QString GetCaption() override;
  bool Bind() override;
  void UpdateActions() override;
  QList<QAction*> NodeActions() override;
  QWidget* NameField() override;
  TZmSceneGroup* Group() const;
  void AddScreen();
  void AddSceneGroup();
  void DeleteSceneGroup();

  QLabel* lblName;
  QLineEdit* edtName;
  QAction *actAddScreen, *actAddSceneGroup, *actDeleteSceneGroup;
  QToolButton *btnAddScreen, *btnAddSceneGroup, *btnDeleteSceneGroup;
};
