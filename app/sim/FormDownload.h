#pragma once
// The download window: runs the transfer of an image to a panel (the state
// machine of link/Download.h) on a timer, with its message line and
// progress bar, and closes the port when the transfer ends, fails or is
// stopped. Closing the window during a transfer stops it and says so; the
// panel then keeps its old image header, so it refuses the partial image.
#include <QDialog>
#include <QElapsedTimer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/Download.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TZmSerial;
class TZmSerialChannel;

class TFormDownload : public QDialog {
  Q_OBJECT
public:
  explicit TFormDownload(QWidget* parent = nullptr);
  ~TFormDownload() override;

  // Opens the port at 115200 baud, 8 data bits, no parity, one stop bit
  // and starts identifying the panel. A port that cannot be opened is
  // reported at once with the system's reason. False when nothing runs.
  bool StartTransfer(uint16_t modelId, std::vector<uint8_t> image, const QString& portName, bool dropEcho,
                     bool rtsTransmitEnable);
  // Shows why nothing runs (no port chosen); nothing is opened.
  bool RefuseTransfer(const QString& why);
  // The same over any byte channel (tests: the in-memory line).
  bool StartOnChannel(uint16_t modelId, std::vector<uint8_t> image, TZmByteChannel* channel, const QString& name);
  // Stops the timer and a running transfer, closes the port, and enables
  // and focuses the close button.
  void StopTransfer();
  // `ms` milliseconds of the transfer, one call per millisecond (the
  // timer does this with the time that really passed).
  void Run(int32_t ms);
  bool Running() const { return Transfer.Running(); }
  // The timer drives the transfer; tests turn it off and call Run.
  bool UseTimer = true;

  TZmDownload Transfer;
  QLabel* lblMessage;
  QProgressBar* pbDownload;
  QPushButton* btnClose;
  QTimer* TimerLink;

protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

private:
  void Tick();
  void ShowState();
  // A close during a transfer stops it and keeps the window up so its
  // message can be read; true when it did.
  bool StopInsteadOfClosing();

  std::unique_ptr<TZmSerial> Port;
  std::unique_ptr<TZmSerialChannel> Channel;
  QString PortName;
  QString Failure;  // a message that is not the transfer's (the port did not open)
  bool Active = false;  // started and not stopped yet
  QElapsedTimer Clock;
  int64_t ClockMs = 0;
};
