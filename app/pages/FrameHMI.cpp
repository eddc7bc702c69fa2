/*
 * Page for the project root. It lists the panel model names in a disabled combo with the project's
 * model selected, and edits the title and description. Each change in either text box is written
 * at once through Edit under its own key, then Changed is called.
 */
#include "app/pages/FrameHMI.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/pages/PageSupport.h"
#include "devices/Model.h"
#include "model/Project.h"

namespace {
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
// Converts to UTF-8, the encoding the model's std::string fields use, as Q reads back.
std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }
}  // namespace

TFrameHMI::TFrameHMI(QWidget* parent) : TFrameBase("FrameHMI", 178, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  lblModel = PageLabel(gbxCaption, "lblModel");
  cbxModel = PageCombo(gbxCaption, "cbxModel");
  cbxModel->setEnabled(false);  // a project's model is chosen when it is made
  lblTitle = PageLabel(gbxCaption, "lblTitle");
  edtTitle = PageLine(gbxCaption, "edtTitle");
  lblDescription = PageLabel(gbxCaption, "lblDescription");
  moDescription = new QPlainTextEdit(gbxCaption);
  moDescription->setObjectName(QStringLiteral("moDescription"));
  g->addWidget(lblModel, 0, 0);
  g->addWidget(cbxModel, 0, 1);
  g->addWidget(lblTitle, 1, 0);
  g->addWidget(edtTitle, 1, 1);
  g->addWidget(lblDescription, 2, 0, Qt::AlignTop);
  g->addWidget(moDescription, 2, 1);
  g->setColumnStretch(1, 1);
  g->setRowStretch(2, 1);

  connect(edtTitle, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Runs on every keystroke, writing the whole text under the key "hmi.title".
    Edit("hmi.title", [&] { Root()->Title = Utf8(text); });
    Changed();
  });
  connect(moDescription, &QPlainTextEdit::textChanged, this, [this] {
    // The whole plain text is rewritten on every change under the key "hmi.description".
    Edit("hmi.description", [&] { Root()->Description = Utf8(moDescription->toPlainText()); });
    Changed();
  });
}

TZmHMI* TFrameHMI::Root() const { return dynamic_cast<TZmHMI*>(Bound); }

QString TFrameHMI::GetCaption() { return Root() ? Q(Root()->GetDisplayName()) : QString(); }

QWidget* TFrameHMI::NameField() { return edtTitle; }

bool TFrameHMI::Bind()
{
  if (!Root()) return false;
  cbxModel->clear();
  int selected = -1;
  for (const auto& [name, model] : TZmModels::Global().Names()) {
    // Takes the first name whose model ID matches; selected < 0 keeps later names with the same ID
    // from replacing it. Null models are listed but never selected.
    if (model && model->ID == Root()->ModelID && selected < 0) selected = cbxModel->count();
    cbxModel->addItem(Q(name));
  }
  // When Root()->Model() is null the combo shows no selection, even if a name matched the ID.
  cbxModel->setCurrentIndex(Root()->Model() ? selected : -1);
  edtTitle->setText(Q(Root()->Title));
  moDescription->setPlainText(Q(Root()->Description));
  return true;
}
