#include "app/sim/FrameDownloadHMI.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

#include "app/pages/PageSupport.h"
#include "app/shell/LanguageUi.h"
#include "app/sim/FormDownload.h"
#include "app/sim/PortBox.h"
#include "compiler/CompilerMan.h"
#include "devices/Model.h"

namespace {
enum : int { kDownloadCaption = 515 };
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
  const bool started = FormDownload->StartTransfer(static_cast<uint16_t>(m->Model()->ID), m->Image(),
                                                   QString::fromStdString(d->Port), d->DropEcho, d->RtsTransmitEnable);
  if (Modal) FormDownload->exec();
  else FormDownload->show();
  return started;
}
