#pragma once
// The register table tab: per station the registers the project polls,
// then the panel's own words it uses, each with its address as typed, its
// data type, the table's value (the simulated controller's, or what the
// panel read on-line), the panel's value, its source and the objects that
// use it. A value typed into the table sets the register (on-line after a
// confirmation, as it writes to the real controller); the source row below
// sets a ramp, sine, square wave or random walk for the selected register.
// Values and sources are kept in the values file beside the project.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TZmSimSession;
struct TZmValueSource;

class TZmSimRegisterView : public QWidget {
  Q_OBJECT
public:
  explicit TZmSimRegisterView(QWidget* parent = nullptr);

  // The rows of the session's table, anew.
  void Start(TZmSimSession* session, const QString& valuesFile);
  // The values shown follow the panel.
  void Refresh();
  // Types a value into a register's row, as a user does (the row by its
  // address as the table shows it); false when there is no such row.
  bool EditValue(const QString& address, const QString& text);
  // The row of an address as the table shows it, -1 for none.
  int RowOf(const QString& address) const;

  QLabel* lblMode;
  QTreeWidget* tvRegisters;
  QLabel *lblSource, *lblLow, *lblHigh, *lblPeriod;
  QComboBox* cbxSource;
  QLineEdit *edtLow, *edtHigh, *edtPeriod;
  QPushButton* btnSource;

private:
  void ValueEdited(QTreeWidgetItem* item, int column);
  void RowSelected();
  void ApplySource();
  void Save();
  QString SourceText(const TZmValueSource& source) const;

  TZmSimSession* Session = nullptr;
  QString ValuesFile;
  bool Filling = false;  // the table's own writes are no edits
};
