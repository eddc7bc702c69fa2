#pragma once
// The panel configuration: back-light time-out, the sleep screen and its
// brightness (offered only while the back light times out), and the
// decimal separator.
#include "app/pages/FrameBase.h"

class QComboBox;
class QLabel;
class TZmConfiguration;

class TFrameConfiguration : public TFrameBase {
  Q_OBJECT
public:
  explicit TFrameConfiguration(QWidget* parent = nullptr);
  bool Bind() override;
  TZmConfiguration* Configuration() const;
  // The sleep settings show only while the back light times out.
  void ShowSleepSettings();

  QLabel *lblBacklightTimer, *lblSleepScreenID, *lblSleepScreenBright, *lblSdecimal;
  QComboBox *cbxBacklightTimer, *cbxSleepSceneID, *cbxSleepScreenBright, *cbxSdecimal;
};
