#pragma once
// The start panel of the empty main window: what a first start offers
// instead of a grey area. New, Open and the demo as large buttons that show
// the window's own commands, and the recent projects numbered from 1, each
// opened by a click.
#include <QStringList>
#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QToolButton;

class TZmStartPanel : public QWidget {
  Q_OBJECT
public:
  explicit TZmStartPanel(QWidget* parent = nullptr);
  void SetCommands(QAction* newFile, QAction* openFile, QAction* openDemo);
  // The recent projects that exist, most recent first; none hides the list.
  void SetRecent(const QStringList& files);
  // The entries as shown ("1  name.ksv  folder").
  QStringList RecentEntries() const;
  std::function<void(const QString& path)> OnOpenRecent;

  QLabel *lblStart, *lblStartHint, *lblRecent;
  QToolButton *btnStartNew, *btnStartOpen, *btnStartDemo;
  QListWidget* lvRecent;

private:
  void OpenEntry(int row);
  bool Pending = false;
};
