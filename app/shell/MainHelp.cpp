// The main window's help (the user guide, the list of shortcuts), and the
// keys of the project tree that are no menu commands: Delete runs the
// selected node's delete command.
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTreeWidget>
#include <QUrl>

#include "app/dialogs/FormShortcuts.h"
#include "app/editor/SceneEditor.h"
#include "app/shell/LanguageUi.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Prompts.h"
#include "app/shell/ProjectTree.h"

namespace {
enum : int { kCaption = 1000, kGuideMissingText = 9603, kShortcutsCaption = 9604, kNoBrowserText = 9605 };
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
const QString kGuideFile = QStringLiteral("guide.html");

// The actions of a menu and its sub-menus, in the order they show.
void MenuActions(const QMenu* menu, QList<QAction*>& out)
{
  for (QAction* a : menu->actions()) {
    if (a->menu()) MenuActions(a->menu(), out);
    else out << a;
  }
}
}  // namespace

void TFormMain::BuildHelpMenu()
{
  miHelp->addAction(actUserGuide);
  miHelp->addAction(actShortcuts);
  miHelp->addSeparator();
  miHelp->addAction(actAbout);
  connect(actUserGuide, &QAction::triggered, this, &TFormMain::ShowUserGuide);
  connect(actShortcuts, &QAction::triggered, this, &TFormMain::ShowShortcuts);
  OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QString TFormMain::UserGuidePath() const
{
  if (!AppLanguage()) return {};
  // The guide of the user's language, else the English one.
  const QString own = QDir(Q(AppLanguage()->LanguageFolder())).filePath(kGuideFile);
  if (QFileInfo(own).isFile()) return own;
  return QDir(Q(AppLanguage()->ProgramFolder())).filePath(QStringLiteral("1033/") + kGuideFile);
}

bool TFormMain::ShowUserGuide()
{
  const QString path = UserGuidePath();
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    MessageBoxText(FormatText(kGuideMissingText, {QDir::toNativeSeparators(path).toStdString()}), kCaption,
                   ZmMb::Ok | ZmMb::IconWarning);
    return false;
  }
  const QString file = QFileInfo(path).absoluteFilePath();
  if (OpenUrl && OpenUrl(QUrl::fromLocalFile(file))) return true;
  // No browser to show it: where the guide is, so it can be opened by hand.
  MessageBoxText(FormatText(kNoBrowserText, {QDir::toNativeSeparators(file).toStdString()}), kCaption,
                 ZmMb::Ok | ZmMb::IconWarning);
  return false;
}

void TFormMain::ShowShortcuts()
{
  if (!FormShortcuts) {
    FormShortcuts = new TFormShortcuts(this);
    ApplyLanguageFont(FormShortcuts);
  }
  // The menus' commands in menu order, then commands that live elsewhere
  // (the tree's Rename), so that every shortcut of the window is listed.
  QList<QAction*> actions;
  for (QAction* top : menuBar()->actions())
    if (top->menu()) MenuActions(top->menu(), actions);
  for (QAction* a : findChildren<QAction*>())
    if (!actions.contains(a) && !a->shortcuts().isEmpty()) actions << a;
  FormShortcuts->setWindowTitle(Text(kShortcutsCaption));
  FormShortcuts->Fill(actions);
  FormShortcuts->move(geometry().center() - FormShortcuts->rect().center());
  FormShortcuts->show();
  FormShortcuts->raise();
  FormShortcuts->activateWindow();
}

bool TFormMain::DeleteNode()
{
  QTreeWidgetItem* node = tvProject->currentItem();
  if (!node || Closing) return false;
  // The node's page holds its delete command (scene, group, alarm, station).
  for (QAction* a : NodeCommands(node))
    if (a->objectName().startsWith(QLatin1String("actDel"))) {
      if (!a->isEnabled()) return false;
      a->trigger();
      return true;
    }
  return false;
}

bool TFormMain::ShellEvent(QObject* watched, QEvent* e)
{
  if (watched == tvProject) {
    auto* k = e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(e) : nullptr;
    if (k && k->key() == Qt::Key_Delete && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      // The tree's own Delete: no window command takes the key from it.
      if (e->type() == QEvent::ShortcutOverride) e->accept();
      else DeleteNode();
      return e->type() == QEvent::KeyPress;
    }
  }
  // What the status bar says of a scene goes with the scene editor: its
  // read-out and the hint of the object under the pointer.
  if (ClientPage && watched == ClientPage && e->type() == QEvent::Hide) {
    lblReadout->clear();
    statusBar()->clearMessage();
  }
  return false;
}
