#pragma once
// The download page (under the compile node after a compile without
// errors): the port the panel is on, the two options of two-wire (RS-485)
// adapters, and the button that sends the image. The settings live in the
// compile manager's TZmDownloadHMI and go to the per-user settings.
#include "app/pages/FrameBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
class TFormDownload;
class TZmDownloadHMI;

class TFrameDownloadHMI : public TFrameBase {
  Q_OBJECT
public:
  explicit TFrameDownloadHMI(QWidget* parent = nullptr);
  bool Bind() override;
  QList<QAction*> NodeActions() override;
  TZmDownloadHMI* Settings() const;

  // Compiles first when the project changed since its image was made; a
  // project with errors is not sent (the compile page shows why). Then the
  // window, made once, runs the transfer.
  bool StartDownload();
  // Tests keep the window modeless and drive the transfer themselves.
  bool Modal = true;

  QLabel* lblPort;
  QComboBox* cbxPort;
  QCheckBox *ckbDropEcho, *ckbRtsEnable;
  QAction *actDownload, *actRefresh;
  QToolButton *btnDownload, *btnRefresh;
  TFormDownload* FormDownload = nullptr;
};
