/*
 * The monitor tab shows a frame list and a table of per-station counts. Start resets both and
 * fills the port filter with all ports, port 1 and port 2. It also adds one station row per plan
 * station, in plan order. Refresh, inside the session's WithTools, copies the records whose Serial
 * is newer than Seen and each station's traffic. It then appends the records to Kept, capped at
 * 5000, and to the list, capped at MaxRows. Changing the filter rebuilds the list from Kept, and
 * saving writes the filtered Kept records as trace lines.
 */
#include "app/sim/SimLineMonitor.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/pages/PageSupport.h"
#include "app/shell/LanguageUi.h"
#include "app/shell/Prompts.h"
#include "app/sim/SimSession.h"
#include "base/File.h"

namespace {

enum : int {
  kCaption = 9700,
  kStation = 9712,
  kTextFiles = 9716,
  kTraceNotWritten = 9717,
  kAllPorts = 9730,
  kPort = 9731,
  kOut = 9732,
  kIn = 9733,
  kRequest = 9734,  // then resend, write, answer, reply
  // These outcome texts and the reasons after kChecksum are consecutive ids, which KindText and
  // OutcomeText index by offset.
  kAnswered = 9740,
  kRefused = 9741,
  kTimedOut = 9742,
  kResent = 9743,
  kAccepted = 9744,
  kChecksum = 9745,  // then length, echo, content, map
};
// Column indices of the frame list; cCount is the column count.
enum Column : int { cTime, cPort, cDirection, cStation, cKind, cOutcome, cBytes, cText, cCount };
// Column indices of the station table; sCount is the column count.
enum Counts : int { sStation, sRequests, sAnswers, sRefusals, sTimeouts, sMean, sCount };

QString KindText(const TZmLineRecord& r)
{
  // Every incoming frame is labelled with the reply text, whatever its Kind.
  if (!r.Out) return Text(kRequest + 4);
  switch (r.Kind) {
    case RtSent::Resend: return Text(kRequest + 1);
    case RtSent::Write: return Text(kRequest + 2);
    case RtSent::Answer: return Text(kRequest + 3);
    default: return Text(kRequest);
  }
}

QString OutcomeText(const TZmLineRecord& r)
{
  switch (r.Outcome) {
    case TZmLineOutcome::Answered: return Text(kAnswered);
    case TZmLineOutcome::Refused: {
      const int why = static_cast<int>(r.Why);
      // Why values 1 to 5 select the checksum to map reasons; any other value gives an empty
      // reason.
      const QString reason = why >= 1 && why <= 5 ? Text(kChecksum + why - 1) : QString();
      return FormatText(kRefused, {reason.toStdString()});
    }
    case TZmLineOutcome::TimedOut: return Text(kTimedOut);
    case TZmLineOutcome::Resent: return Text(kResent);
    case TZmLineOutcome::Accepted: return Text(kAccepted);
    default: return {};
  }
}

}  // namespace

TZmSimMonitorView::TZmSimMonitorView(QWidget* parent) : QWidget(parent)
{
  auto* column = new QVBoxLayout(this);
  auto* row = new QHBoxLayout();
  cbxPort = PageCombo(this, "cbxPort");
  btnPause = new QPushButton(this);
  btnPause->setObjectName(QStringLiteral("btnPause"));
  btnPause->setCheckable(true);
  btnClear = new QPushButton(this);
  btnClear->setObjectName(QStringLiteral("btnClear"));
  btnSave = new QPushButton(this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  row->addWidget(cbxPort);
  row->addWidget(btnPause);
  row->addWidget(btnClear);
  row->addWidget(btnSave);
  row->addStretch(1);
  auto* split = new QSplitter(Qt::Vertical, this);
  tvFrames = new QTreeWidget(split);
  tvFrames->setObjectName(QStringLiteral("tvFrames"));
  tvFrames->setColumnCount(cCount);
  tvFrames->setRootIsDecorated(false);
  tvFrames->setUniformRowHeights(true);
  tvFrames->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  tvStations = new QTreeWidget(split);
  tvStations->setObjectName(QStringLiteral("tvStations"));
  tvStations->setColumnCount(sCount);
  tvStations->setRootIsDecorated(false);
  split->setStretchFactor(0, 4);
  split->setStretchFactor(1, 1);
  column->addLayout(row);
  column->addWidget(split, 1);
  // Changing the port filter rebuilds the list from Kept.
  connect(cbxPort, &QComboBox::currentIndexChanged, this, [this] { Relist(); });
  connect(btnPause, &QPushButton::toggled, this, [this](bool paused) {
    // Unpausing refreshes at once; while paused only the counts move and Seen stays, so later
    // records are picked up after unpausing.
    if (!paused) Refresh();
  });
  connect(btnClear, &QPushButton::clicked, this, [this] {
    // Seen is left unchanged, so the cleared records are not fetched again.
    Kept.clear();
    tvFrames->clear();
  });
  connect(btnSave, &QPushButton::clicked, this, &TZmSimMonitorView::SaveAs);
}

void TZmSimMonitorView::Start(TZmSimSession* session)
{
  Session = session;
  // Seen at zero lets the next Refresh take every record with a serial above zero.
  Seen = 0;
  Kept.clear();
  tvFrames->clear();
  tvStations->clear();
  cbxPort->blockSignals(true);
  cbxPort->clear();
  // Item data -1 means all ports; 0 and 1 are port indices, shown as 1 and 2.
  cbxPort->addItem(Text(kAllPorts), -1);
  for (int port = 0; port < 2; ++port) cbxPort->addItem(FormatText(kPort, {port + 1}), port);
  cbxPort->setCurrentIndex(0);
  cbxPort->blockSignals(false);
  if (!session) return;
  session->WithTools([&](const TZmSimTools& t) {
    if (!t.Table) return;
    for (const TZmSimStation& s : t.Table->Plan().Stations) {
      auto* item = new QTreeWidgetItem(tvStations);
      // Rows follow the plan's station order, which Refresh uses to match counts by index.
      item->setText(sStation, FormatText(kStation, {s.ID, s.Port + 1, static_cast<int64_t>(s.Bus)}));
      for (int c = sRequests; c < sCount; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
  });
}

bool TZmSimMonitorView::Shown(const TZmLineRecord& r) const
{
  const int port = cbxPort->currentData().toInt();
  return port < 0 || r.Port == port;
}

void TZmSimMonitorView::AddRow(const TZmLineRecord& r)
{
  auto* item = new QTreeWidgetItem();
  item->setText(cTime, QString::number(r.Time));
  item->setTextAlignment(cTime, Qt::AlignRight | Qt::AlignVCenter);
  item->setText(cPort, FormatText(kPort, {r.Port + 1}));
  item->setText(cDirection, Text(r.Out ? kOut : kIn));
  item->setText(cStation, r.Station < 0 ? QString() : QString::number(r.Station));
  item->setText(cKind, KindText(r));
  item->setText(cOutcome, OutcomeText(r));
  QString hex, text;
  for (uint8_t b : r.Bytes) {
    // Each byte is two uppercase hex digits: 10 becomes "0A".
    hex += QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    // Bytes outside printable ASCII show as '.'.
    text += b >= 32 && b < 127 ? QChar(b) : QChar('.');
  }
  item->setText(cBytes, hex.trimmed());
  item->setText(cText, text);
  if (r.Outcome == TZmLineOutcome::Refused || r.Outcome == TZmLineOutcome::TimedOut)
    for (int c = 0; c < cCount; ++c) item->setForeground(c, QColor(170, 0, 0));
  tvFrames->addTopLevelItem(item);
}

void TZmSimMonitorView::Relist()
{
  tvFrames->clear();
  int rows = 0;
  // Counts matching records from the newest back, up to MaxRows; skip is then the total of
  // matching records minus that count. Example: 300 match and MaxRows is 200, so the oldest 100
  // are skipped.
  for (auto it = Kept.rbegin(); it != Kept.rend() && rows < MaxRows; ++it) rows += Shown(*it) ? 1 : 0;
  // The latest MaxRows records of the chosen port, oldest first.
  int skip = 0;
  for (const TZmLineRecord& r : Kept) skip += Shown(r) ? 1 : 0;
  skip -= rows;
  for (const TZmLineRecord& r : Kept) {
    if (!Shown(r)) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    AddRow(r);
  }
  tvFrames->scrollToBottom();
}

void TZmSimMonitorView::Refresh()
{
  if (!Session) return;
  std::vector<TZmLineRecord> fresh;
  std::vector<TZmStationTraffic> counts;
  const bool paused = btnPause->isChecked();
  Session->WithTools([&](const TZmSimTools& t) {
    if (!t.Monitor || !t.Table) return;
    if (!paused) {
      const auto& records = t.Monitor->Records();
      auto it = records.end();
      while (it != records.begin() && std::prev(it)->Serial > Seen) --it;
      fresh.assign(it, records.end());
      if (!fresh.empty()) Seen = fresh.back().Serial;
    }
    // Counts are read even while paused.
    for (size_t s = 0; s < t.Table->Plan().Stations.size(); ++s) counts.push_back(t.Monitor->Traffic(s));
  });
  // At most 5000 records are kept; the oldest go first.
  const size_t keep = 5000;
  for (TZmLineRecord& r : fresh) {
    if (Shown(r)) AddRow(r);
    Kept.push_back(std::move(r));
  }
  while (Kept.size() > keep) Kept.pop_front();
  while (tvFrames->topLevelItemCount() > MaxRows) delete tvFrames->takeTopLevelItem(0);
  if (!fresh.empty()) {
    tvFrames->scrollToBottom();
    // Columns before the text column are sized to fit; the text column is left as it is.
    for (int c = 0; c < cText; ++c) tvFrames->resizeColumnToContents(c);
  }
  // Bounded by both the fetched counts and the table's rows.
  for (size_t s = 0; s < counts.size() && static_cast<int>(s) < tvStations->topLevelItemCount(); ++s) {
    QTreeWidgetItem* item = tvStations->topLevelItem(static_cast<int>(s));
    const TZmStationTraffic& c = counts[s];
    item->setText(sRequests, QString::number(c.Requests));
    item->setText(sAnswers, QString::number(c.Answers));
    item->setText(sRefusals, QString::number(c.Refusals));
    item->setText(sTimeouts, QString::number(c.Timeouts));
    // The mean answer time has one decimal.
    item->setText(sMean, QString::number(c.MeanAnswerMs(), 'f', 1));
  }
}

bool TZmSimMonitorView::SaveTo(const QString& path, QString& error) const
{
  std::string text;
  // Only records matching the current filter are saved, taken from Kept, so a save can hold more
  // than MaxRows lines.
  for (const TZmLineRecord& r : Kept)
    if (Shown(r)) text += TraceLine(r) + "\n";
  std::string why;
  if (WriteFileAtomic(path.toStdString(), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), why))
    return true;
  // On failure the write's reason is passed back to the caller.
  error = QString::fromStdString(why);
  return false;
}

void TZmSimMonitorView::SaveAs()
{
  const QString path = Prompts().SaveFileName(this, QStringLiteral("trace.txt"), Text(kTextFiles));
  // An empty path from the save dialog writes nothing.
  if (path.isEmpty()) return;
  QString error;
  if (!SaveTo(path, error))
    MessageBoxText(FormatText(kTraceNotWritten, {error.toStdString()}), kCaption, ZmMb::Ok | ZmMb::IconWarning);
}
