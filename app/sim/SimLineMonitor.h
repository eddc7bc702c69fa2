#pragma once
// The line monitor tab: the frames the panel's ports sent and took, the
// latest last, each with its simulated millisecond, port, station, kind,
// outcome (answered, refused and why, timed out, resent), bytes in hex and
// as text; a choice of port, Pause, Clear and Save (the same text as the
// command line's --trace); and per station the requests, answers,
// refusals, timeouts and the mean answer time.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <deque>

#include "sim/LineMonitor.h"

class QComboBox;
class QPushButton;
class QTreeWidget;
class TZmSimSession;

class TZmSimMonitorView : public QWidget {
  Q_OBJECT
public:
  explicit TZmSimMonitorView(QWidget* parent = nullptr);

  void Start(TZmSimSession* session);
  // New records and the counts from the session's monitor.
  void Refresh();
  // The records listed (of the chosen port), as the trace file has them.
  bool SaveTo(const QString& path, QString& error) const;

  QComboBox* cbxPort;
  QPushButton *btnPause, *btnClear, *btnSave;
  QTreeWidget* tvFrames;
  QTreeWidget* tvStations;

  // Rows the list keeps; older ones go.
  int MaxRows = 2000;

private:
  void Relist();
  void AddRow(const TZmLineRecord& r);
  bool Shown(const TZmLineRecord& r) const;
  void SaveAs();

  TZmSimSession* Session = nullptr;
  uint64_t Seen = 0;                 // the last record taken from the monitor
  std::deque<TZmLineRecord> Kept;    // what was taken, for the port choice and Save
};
