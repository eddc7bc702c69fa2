#pragma once
// The project root's page: the panel model (fixed once the project is
// made), the title and the description.
#include "app/pages/FrameBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TFrameHMI : public TFrameBase {
  Q_OBJECT
public:
  explicit TFrameHMI(QWidget* parent = nullptr);
  QString GetCaption() override;
  bool Bind() override;
  QWidget* NameField() override;

  TZmHMI* Root() const;
  QLabel *lblModel, *lblTitle, *lblDescription;
  QComboBox* cbxModel;
  QLineEdit* edtTitle;
  QPlainTextEdit* moDescription;
};
