#pragma once
// The download page (under the compile node after a compile without
// errors): the port the panel is on, the two options of two-wire (RS-485)
// adapters, and the button that sends the image. The settings live in the
// compile manager's TZmDownloadHMI and go to the per-user settings.
#include <functional>

#include "app/pages/FrameBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
class TFormDownload;
class TZmByteChannel;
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
  // window, made once, runs the transfer. Only this starts a download (the
  // Start button, Enter on it, its command in the node's menu).
  bool StartDownload();
  // The Start button takes the focus (Ctrl+Alt+S shows the page this way).
  void FocusStart(int tries = 40);
  // Tests keep the window modeless and drive the transfer themselves, and
  // may give the line the panel is on (the in-memory line) for the port.
  bool Modal = true;
  std::function<TZmByteChannel*()> Channel;

  QLabel* lblPort;
  QComboBox* cbxPort;
  QCheckBox *ckbDropEcho, *ckbRtsEnable;
  QAction *actDownload, *actRefresh;
  QToolButton *btnDownload, *btnRefresh;
  TFormDownload* FormDownload = nullptr;
};
