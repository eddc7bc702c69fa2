#pragma once
// The simulation page (under the compile node after a compile without
// errors): the mode (off-line, off-line with simulated controllers, or
// on-line), the PC port standing in for each panel port, the buzzer's
// sound, and the button that starts the simulation window. The settings
// live in the compile manager's TZmHMISimulation and go to the per-user
// settings.
#include "app/pages/FrameBase.h"

class QCheckBox;
class QRect;
class QComboBox;
class QLabel;
class QToolButton;
class TFormHMI;
class TZmHMISimulation;

class TFrameSimulation : public TFrameBase {
  Q_OBJECT
public:
  explicit TFrameSimulation(QWidget* parent = nullptr);
  bool Bind() override;
  int GetImageIndex() override;
  QList<QAction*> NodeActions() override;
  TZmHMISimulation* Settings() const;

  // Compiles first when the project changed since its image was made; a
  // project with errors is not run (the compile page shows why). Then the
  // window, made once, loads the image into a fresh panel and starts it.
  bool StartSimulation();
  // Tests drive the panel's time themselves.
  bool RunTimers = true;

  QCheckBox *ckbOnLine, *ckbMute;
  // Simulated controllers instead of none; excludes on-line.
  QCheckBox* ckbControllers;
  QLabel *lblCom1, *lblCom2;
  QComboBox *cbxCom1, *cbxCom2;
  QAction *actSimulation, *actRefresh;
  QToolButton *btnSimulation, *btnRefresh;
  TFormHMI* FormHMI = nullptr;

private:
  void OnLineClicked();
  // The editor's canvas and its menu and tool bar, in global coordinates.
  void EditorPlaces(QRect& canvas, QRect& keepClear) const;
  void ControllersClicked();
  void ShowSecondPort(bool show);
};
