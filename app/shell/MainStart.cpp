// The main window without a project and its first steps: the start panel,
// the bundled demo, and the folder the file dialogs start in.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include "app/shell/LanguageUi.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Prompts.h"
#include "app/shell/StartPanel.h"

namespace {
enum : int { kCaption = 1000, kDemoMissingText = 9602 };
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Whether `path` lies in `folder` or below it.
bool Inside(const QString& path, const QString& folder)
{
  if (folder.isEmpty()) return false;
  const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  return p == f || p.startsWith(f + QLatin1Char('/'));
}

// The program's data folder (models, languages, templates, the demo).
QString ProgramDataFolder()
{
  return AppLanguage() ? QFileInfo(Q(AppLanguage()->ProgramFolder())).absoluteFilePath() : QString();
}
}  // namespace

void TFormMain::BuildStartPanel()
{
  pnlStart = new TZmStartPanel(pnlClient);
  pnlClient->layout()->addWidget(pnlStart);
  actOpenDemo->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));
  pnlStart->SetCommands(actNewFile, actOpenFile, actOpenDemo);
  pnlStart->OnOpenRecent = [this](const QString& path) { OpenRecent(path); };
  connect(actOpenDemo, &QAction::triggered, this, &TFormMain::OpenDemo);
}

void TFormMain::UpdateStartPanel()
{
  if (!pnlStart) return;
  pnlStart->setVisible(!ProjectOpen);
  if (ProjectOpen) return;
  QStringList files;
  for (const QString& f : Recent.Files)
    if (QFileInfo(f).isFile()) files << f;
  pnlStart->SetRecent(files);
  // The keyboard starts on New, so Enter or Space works it at once.
  QWidget* focus = focusWidget();
  if (!focus || !focus->isVisible()) pnlStart->btnStartNew->setFocus();
  // Nothing of a scene is left on the status bar with no project open.
  lblReadout->clear();
  statusBar()->clearMessage();
}

QString TFormMain::DemoPath() const
{
  const QString data = ProgramDataFolder();
  return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("demo/demo.ksv"));
}

bool TFormMain::OpenDemo()
{
  const QString path = DemoPath();
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    MessageBoxText(FormatText(kDemoMissingText, {QDir::toNativeSeparators(path).toStdString()}), kCaption,
                   ZmMb::Ok | ZmMb::IconWarning);
    return false;
  }
  // A demo that does not load costs the open project nothing.
  if (!CheckFile(path)) {
    ShowOpenError(path);
    return false;
  }
  if (!ConfirmClose()) return false;
  if (!OpenFile(path, true)) {
    ShowOpenError(path);
    return false;
  }
  ProposedName = QFileInfo(path).completeBaseName();
  return true;
}

QString TFormMain::DocumentsFolder() const
{
  // DataFolder is the documented "Kestrava" folder in the documents; it is
  // never created, so the documents folder itself stands in until it exists.
  QString folder = QDir::homePath();
  const QString kestrava = QDir::cleanPath(DataFolder);
  const QString docs = QFileInfo(kestrava).absolutePath();
  if (!DataFolder.isEmpty() && QFileInfo(kestrava).isDir()) folder = kestrava;
  else if (!DataFolder.isEmpty() && QFileInfo(docs).isDir()) folder = docs;
  // Without a documents folder DataFolder is the program's own: not there.
  return Inside(folder, ProgramDataFolder()) ? QDir::homePath() : folder;
}

QString TFormMain::DialogFolder() const
{
  const QString data = ProgramDataFolder();
  for (const QString& f : Recent.Files) {
    const QString folder = QFileInfo(f).absolutePath();
    if (QFileInfo(folder).isDir() && !Inside(folder, data)) return folder;
  }
  return DocumentsFolder();
}
