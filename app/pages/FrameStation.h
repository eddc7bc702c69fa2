#pragma once
// One controller station: its controller, the controller's register areas
// with an example of each, the station's ID and bus number, a description,
// and deleting it.
#include "app/pages/FrameBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TZmStation;

class TFrameStation : public TFrameBase {
  Q_OBJECT
public:
  explicit TFrameStation(QWidget* parent = nullptr);
  QString GetCaption() override;
  bool Bind() override;
  QList<QAction*> NodeActions() override;
  QWidget* NameField() override;
  TZmStation* Station() const;
  void ChooseController();
  // The ID and bus number typed or chosen: a free one is taken, anything
  // else is refused with a message and the station keeps its own. A new ID
  // takes the project's addresses of the station along (one undo step with
  // the ID), and the page says how many followed.
  void CommitId(const QString& text);
  void CommitStationNum(const QString& text);
  void ShowHint();
  void DeleteStation();

  QLabel *lblController, *lblID, *lblStationNum, *lblDescription, *lblVariableHint, *lblFollowed;
  QComboBox *cbxController, *cbxID, *cbxStationNum;
  QLineEdit* edtDescription;
  QTreeWidget* lvVariable;
  QAction* actDelStation;
  QPushButton* btnDelStation;

private:
  void FillRules();
  void FillNumbers();
};
