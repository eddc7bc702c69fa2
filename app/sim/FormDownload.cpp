#include "app/sim/FormDownload.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/shell/LanguageUi.h"
#include "link/Serial.h"

namespace {
enum : int { kPortFailedText = 612 };
// Time the transfer catches up at most in one timer call (the window
// thread was busy): longer gaps count as that long, as a panel's answer
// time-outs only grow then.
constexpr int64_t kMaxCatchUpMs = 100;
}  // namespace

TFormDownload::TFormDownload(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormDownload"));
  MarkFormOwner(this);
  setModal(true);
  auto* column = new QVBoxLayout(this);
  lblMessage = new QLabel(this);
  lblMessage->setObjectName(QStringLiteral("lblMessage"));
  lblMessage->setWordWrap(true);
  lblMessage->setMinimumWidth(420);
  lblMessage->setMinimumHeight(lblMessage->fontMetrics().height() * 2);
  pbDownload = new QProgressBar(this);
  pbDownload->setObjectName(QStringLiteral("pbDownload"));
  pbDownload->setRange(0, 100);
  pbDownload->setValue(0);
  btnClose = new QPushButton(QStringLiteral("btnClose"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  row->addWidget(btnClose);
  column->addWidget(lblMessage);
  column->addWidget(pbDownload);
  column->addLayout(row);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

  // The panel link is answered within milliseconds: the transfer runs on
  // a 1 ms tick and takes an answer as soon as it is complete.
  TimerLink = new QTimer(this);
  TimerLink->setObjectName(QStringLiteral("TimerLink"));
  TimerLink->setTimerType(Qt::PreciseTimer);
  TimerLink->setInterval(1);
  connect(TimerLink, &QTimer::timeout, this, &TFormDownload::Tick);
}

TFormDownload::~TFormDownload()
{
  TimerLink->stop();
  Transfer.Stop();
}

bool TFormDownload::StartTransfer(uint16_t modelId, std::vector<uint8_t> image, const QString& portName, bool dropEcho,
                                  bool rtsTransmitEnable)
{
  StopTransfer();
  Port = std::make_unique<TZmSerial>();
  Port->PortName = portName.toStdString();
  Port->Settings = TZmLineSettings{115200, 8, 0, 1};
  Port->DropEcho = dropEcho;
  Port->RtsTransmitEnable = rtsTransmitEnable;
  PortName = portName;
  if (!Port->Open()) {
    // Said at once, with the system's reason, instead of after a long
    // series of unanswered requests.
    Failure = FormatText(kPortFailedText, {portName.toStdString(), Port->LastError});
    Port.reset();
    StopTransfer();
    return false;
  }
  Channel = std::make_unique<TZmSerialChannel>(*Port);
  return StartOnChannel(modelId, std::move(image), Channel.get(), portName);
}

bool TFormDownload::RefuseTransfer(const QString& why)
{
  StopTransfer();
  Failure = why;
  ShowState();
  return false;
}

bool TFormDownload::StartOnChannel(uint16_t modelId, std::vector<uint8_t> image, TZmByteChannel* channel,
                                   const QString& name)
{
  Failure.clear();
  PortName = name;
  TZmDownload::Options options;
  options.TickMs = 1;
  options.EarlyEnd = true;
  btnClose->setEnabled(false);
  if (!Transfer.Start(modelId, std::move(image), channel, name.toStdString(), options)) {
    StopTransfer();
    return false;
  }
  Active = true;
  ShowState();
  Clock.start();
  ClockMs = 0;
  if (UseTimer) TimerLink->start();
  return true;
}

void TFormDownload::Run(int32_t ms)
{
  for (int32_t i = 0; i < ms && Transfer.Running(); ++i) Transfer.Poll();
  ShowState();
  // The transfer ended by itself (done, refused, no answer, port lost).
  if (Active && !Transfer.Running()) StopTransfer();
}

void TFormDownload::Tick()
{
  // One poll per millisecond that really passed.
  const int64_t now = Clock.elapsed();
  const int64_t ms = std::min(now - ClockMs, kMaxCatchUpMs);
  ClockMs = now;
  if (ms > 0) Run(static_cast<int32_t>(ms));
}

void TFormDownload::StopTransfer()
{
  Active = false;
  TimerLink->stop();
  if (Transfer.Running()) Transfer.Stop();
  Channel.reset();
  if (Port) {
    Port->Close();
    Port.reset();
  }
  ShowState();
  btnClose->setEnabled(true);
  btnClose->setFocus();
}

void TFormDownload::ShowState()
{
  if (!Failure.isEmpty()) {
    lblMessage->setText(Failure);
    pbDownload->setValue(0);
    return;
  }
  lblMessage->setText(QString::fromStdString(Transfer.Message()));
  pbDownload->setValue(Transfer.Progress());
}

bool TFormDownload::StopInsteadOfClosing()
{
  if (!Transfer.Running()) return false;
  StopTransfer();
  return true;
}

void TFormDownload::closeEvent(QCloseEvent* e)
{
  if (StopInsteadOfClosing()) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void TFormDownload::reject()
{
  if (StopInsteadOfClosing()) return;
  QDialog::reject();
}
