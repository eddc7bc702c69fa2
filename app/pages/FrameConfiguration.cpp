/*
 * Property page of the panel configuration: the back-light time-out, the sleep scene and its
 * brightness, and the decimal separator. Bind fills the boxes under Load and then sets whether the
 * sleep rows are visible. Each handler writes its field through Edit, and the back-light handler
 * also shows or hides the sleep rows at once.
 */
#include "app/pages/FrameConfiguration.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "app/pages/PageSupport.h"
#include "model/Project.h"

namespace {
// List ids for the back-light and brightness choices.
enum : int { kBacklightList = 1280, kBrightnessList = 1420 };
// The back-light time that hides the sleep settings.
constexpr uint16_t kNever = 0xFFFF;
}  // namespace

TFrameConfiguration::TFrameConfiguration(QWidget* parent) : TFrameBase("FrameConfiguration", 111, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  lblBacklightTimer = PageLabel(gbxCaption, "lblBacklightTimer");
  cbxBacklightTimer = PageCombo(gbxCaption, "cbxBacklightTimer");
  lblSleepScreenID = PageLabel(gbxCaption, "lblSleepScreenID");
  cbxSleepSceneID = PageCombo(gbxCaption, "cbxSleepSceneID");
  lblSleepScreenBright = PageLabel(gbxCaption, "lblSleepScreenBright");
  cbxSleepScreenBright = PageCombo(gbxCaption, "cbxSleepScreenBright");
  lblSdecimal = PageLabel(gbxCaption, "lblSdecimal");
  // Editable, so a separator other than the two offered can be typed, at most one character long.
  cbxSdecimal = PageCombo(gbxCaption, "cbxSdecimal", true);
  cbxSdecimal->lineEdit()->setMaxLength(1);
  cbxSdecimal->addItems({QStringLiteral("."), QStringLiteral(",")});
  g->addWidget(lblBacklightTimer, 0, 0);
  g->addWidget(cbxBacklightTimer, 0, 1);
  g->addWidget(lblSdecimal, 0, 2);
  g->addWidget(cbxSdecimal, 0, 3);
  g->addWidget(lblSleepScreenID, 1, 0);
  g->addWidget(cbxSleepSceneID, 1, 1);
  g->addWidget(lblSleepScreenBright, 1, 2);
  g->addWidget(cbxSleepScreenBright, 1, 3);
  g->setColumnStretch(1, 2);
  g->setColumnStretch(3, 1);
  g->setRowStretch(2, 1);

  // Visibility follows right after the write. It also runs while Bind fills the box, when Edit
  // writes nothing.
  connect(cbxBacklightTimer, &QComboBox::currentIndexChanged, this, [this] {
    Edit({}, [&] { Configuration()->BackLightTime = static_cast<uint16_t>(ValueOf(cbxBacklightTimer, Configuration()->BackLightTime)); });
    ShowSleepSettings();
  });
  connect(cbxSleepSceneID, &QComboBox::currentIndexChanged, this, [this] {
    Edit({}, [&] { Configuration()->SaveScreenID = static_cast<uint16_t>(ValueOf(cbxSleepSceneID, Configuration()->SaveScreenID)); });
  });
  connect(cbxSleepScreenBright, &QComboBox::currentIndexChanged, this, [this] {
    Edit({}, [&] {
      Configuration()->SaveScreenBright = static_cast<uint16_t>(ValueOf(cbxSleepScreenBright, Configuration()->SaveScreenBright));
    });
  });
  // Fires on every change of the text; the key merges typing into one undo step.
  connect(cbxSdecimal, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    Edit("configuration.decimal", [&] { Configuration()->Sdecimal = TZmConfiguration::DecimalFromText(text.toUtf8().toStdString()); });
  });
}

TZmConfiguration* TFrameConfiguration::Configuration() const { return dynamic_cast<TZmConfiguration*>(Bound); }

void TFrameConfiguration::ShowSleepSettings()
{
  // The sleep settings are also hidden when no configuration is bound.
  const bool shown = Configuration() && Configuration()->BackLightTime != kNever;
  for (QWidget* w : {static_cast<QWidget*>(lblSleepScreenID), static_cast<QWidget*>(cbxSleepSceneID),
                     static_cast<QWidget*>(lblSleepScreenBright), static_cast<QWidget*>(cbxSleepScreenBright)})
    w->setVisible(shown);
}

bool TFrameConfiguration::Bind()
{
  TZmConfiguration* c = Configuration();
  if (!c) return false;
  FillValueBox(cbxBacklightTimer, kBacklightList, c->BackLightTime);
  // The scene list comes from the configuration's owner rather than from the Site's project.
  FillSceneBox(cbxSleepSceneID, c->Owner, true, true, c->SaveScreenID);
  FillValueBox(cbxSleepScreenBright, kBrightnessList, c->SaveScreenBright);
  // Sdecimal holds the separator's character code, shown here as a one-character text.
  cbxSdecimal->setEditText(QString(QChar(c->Sdecimal)));
  // Called directly, since filling a box whose index stays the same emits no signal.
  ShowSleepSettings();
  return true;
}
