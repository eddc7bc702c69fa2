#pragma once
// Help > Keyboard Shortcuts: every key of the program in one list. The
// commands of the main window are read from its actions when the list is
// shown (so a command added later is listed with its keys); the keys of
// the canvas, the project tree and the simulated panel, which are no
// commands, come from the language's texts.
#include <QDialog>
#include <QList>

class QAction;
class QPushButton;
class QTableWidget;

class TFormShortcuts : public QDialog {
  Q_OBJECT
public:
  explicit TFormShortcuts(QWidget* parent = nullptr);
  // Fills the list: the actions with shortcuts in the order given (menu
  // order), then the fixed keys.
  void Fill(const QList<QAction*>& actions);
  // The rows as "keys|what" (tests and the user guide's check).
  QStringList Rows() const;

  QTableWidget* tvShortcuts;
  QPushButton* btnOK;
};
