#pragma once
// One scene: its ID, description, automatic jump and colour option;
// adding, copying and deleting scenes.
#include "app/pages/FrameBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TZmScene;
class TZmSceneGroup;

class TFrameScene : public TFrameBase {
  Q_OBJECT
public:
  explicit TFrameScene(QWidget* parent = nullptr);
  QString GetCaption() override;
  bool Bind() override;
  void UpdateActions() override;
  QList<QAction*> NodeActions() override;
  QWidget* NameField() override;
  TZmScene* Scene() const;
  // The ID typed or chosen: a free ID from 1 to 255 renumbers the scene
  // (references to it follow); anything else is refused with a message.
  void CommitId(const QString& text);
  void AddScene();
  void CopyScene();
  void DeleteScene();
  void ShowJump();

  static constexpr size_t kMaxScenes = 256;
  QLabel *lblID, *lblDescription, *lblDelayJump, *lblJumpScreen, *lblOption;
  QComboBox *cbxID, *cbxDelayJumpScene, *cbxJumpSceneID, *cbxSceneOption;
  QLineEdit* edtDescription;
  QAction *actAddScene, *actCopyScene, *actDeleteScene;
  QToolButton *btnAddScreen, *btnCopy, *btnDelete;
};

// Adds a scene to a group as the scene pages do (one undo step; the new
// scene's node is selected); none when every ID is taken, after a message.
TZmScene* AddSceneTo(TFrameBase* page, TZmSceneGroup* group, TZmScene* copyOf);
