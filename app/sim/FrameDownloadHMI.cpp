#include "app/sim/FrameDownloadHMI.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "app/pages/PageSupport.h"
#include "app/shell/LanguageUi.h"
#include "app/sim/FormDownload.h"
#include "app/sim/PortBox.h"
#include "compiler/CompilerMan.h"
#include "devices/Model.h"

namespace {
enum : int { kDownloadCaption = 515, kChoosePortText = 9600 };

// Enter on the focused Start button starts, as it does on a push button:
// Ctrl+Alt+S leaves the focus there, so Enter is the second, deliberate step.
class TZmEnterClicks : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override
  {
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      auto* button = qobject_cast<QToolButton*>(watched);
      if (button && (key == Qt::Key_Return || key == Qt::Key_Enter) && !static_cast<QKeyEvent*>(e)->isAutoRepeat()) {
        if (button->isEnabled()) button->click();
        return true;
      }
    }
    return QObject::eventFilter(watched, e);
  }
};
}  // namespace

TFrameDownloadHMI::TFrameDownloadHMI(QWidget* parent) : TFrameBase("FrameDownloadHMI", 80, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  lblPort = PageLabel(gbxCaption, "lblPort");
  cbxPort = PageCombo(gbxCaption, "cbxPort", true);
  cbxPort->setMinimumContentsLength(24);
  ckbDropEcho = new QCheckBox(gbxCaption);
  ckbDropEcho->setObjectName(QStringLiteral("ckbDropEcho"));
  ckbRtsEnable = new QCheckBox(gbxCaption);
  ckbRtsEnable->setObjectName(QStringLiteral("ckbRtsEnable"));
  actDownload = PageAction(this, "actDownload");
  actRefresh = PageAction(this, "actRefresh");
  btnDownload = ActionButton(gbxCaption, "btnDownload", actDownload);
  btnRefresh = ActionButton(gbxCaption, "btnRefresh", actRefresh);
  btnDownload->setFocusPolicy(Qt::StrongFocus);
  btnDownload->installEventFilter(new TZmEnterClicks(btnDownload));
  g->addWidget(lblPort, 0, 0);
  g->addWidget(cbxPort, 0, 1, 1, 2);
  g->addWidget(btnRefresh, 0, 3);
  g->addWidget(btnDownload, 0, 4);
  g->addWidget(ckbDropEcho, 1, 1);
  g->addWidget(ckbRtsEnable, 1, 2);
  g->setColumnStretch(2, 1);

  // Only the bare port name is kept, whether picked or typed.
  connect(cbxPort, &QComboBox::currentTextChanged, this, [this] {
    if (!Loading && Settings()) Settings()->Port = PortBoxName(cbxPort, QString()).toStdString();
  });
  connect(ckbDropEcho, &QCheckBox::clicked, this, [this](bool on) {
    if (!Loading && Settings()) Settings()->DropEcho = on;
  });
  connect(ckbRtsEnable, &QCheckBox::clicked, this, [this](bool on) {
    if (!Loading && Settings()) Settings()->RtsTransmitEnable = on;
  });
  connect(actRefresh, &QAction::triggered, this, [this] { Load([&] { RefreshPortBox(cbxPort, QString()); }); });
  connect(actDownload, &QAction::triggered, this, &TFrameDownloadHMI::StartDownload);
}

TZmDownloadHMI* TFrameDownloadHMI::Settings() const { return dynamic_cast<TZmDownloadHMI*>(Bound); }

QList<QAction*> TFrameDownloadHMI::NodeActions() { return {actDownload}; }

bool TFrameDownloadHMI::Bind()
{
  TZmDownloadHMI* d = Settings();
  if (!d) return false;
  FillPortBox(cbxPort, QString(), QString::fromStdString(d->Port));
  ckbDropEcho->setChecked(d->DropEcho);
  ckbRtsEnable->setChecked(d->RtsTransmitEnable);
  return true;
}

void TFrameDownloadHMI::FocusStart(int tries)
{
  // The page may still be sliding open (hidden meanwhile): the focus goes
  // where the user will press Enter once it shows.
  if (btnDownload->isVisible() || tries <= 0) {
    btnDownload->setFocus(Qt::OtherFocusReason);
    return;
  }
  QTimer::singleShot(50, this, [this, tries] {
    if (Settings()) FocusStart(tries - 1);
  });
}

bool TFrameDownloadHMI::StartDownload()
{
  TZmDownloadHMI* d = Settings();
  TZmCompilerMan* m = d ? d->Manager : nullptr;
  if (!m) return false;
  // Never the image of an older state of the project.
  if (m->Dirty) m->Compile();
  if (!m->Runnable() || !m->Model()) {
    if (Site) Site->SelectNode(m);
    return false;
  }
  if (!FormDownload) {
    FormDownload = new TFormDownload(this);
    TranslateComponent(FormDownload);
    ApplyLanguageFont(FormDownload);
  }
  FormDownload->setWindowTitle(Text(kDownloadCaption));
  FormDownload->UseTimer = Modal;
  // No port yet: the window says what to do instead of what failed.
  const QString port = QString::fromStdString(d->Port).trimmed();
  const auto modelId = static_cast<uint16_t>(m->Model()->ID);
  const bool started = port.isEmpty() ? FormDownload->RefuseTransfer(Text(kChoosePortText))
                       : Channel      ? FormDownload->StartOnChannel(modelId, m->Image(), Channel(), port)
                                      : FormDownload->StartTransfer(modelId, m->Image(), port, d->DropEcho, d->RtsTransmitEnable);
  if (Modal) FormDownload->exec();
  else FormDownload->show();
  // After the window closes the user is back where the port is chosen.
  if (!started && port.isEmpty() && cbxPort->isVisible()) cbxPort->setFocus(Qt::OtherFocusReason);
  return started;
}
