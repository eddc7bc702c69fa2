#pragma once
// The client page of a scene group: the group's scenes in order; a double
// click opens one.
#include "app/pages/FrameBase.h"

class QListWidget;
class TZmSceneGroup;

class TFrameSceneList : public TFrameBase {
  Q_OBJECT
public:
  explicit TFrameSceneList(QWidget* parent = nullptr);
  QString GetCaption() override;
  bool Bind() override;
  TZmSceneGroup* Group() const;

  QListWidget* lvScenes;
};
