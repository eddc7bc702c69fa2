/*
 * Builds the status text shown under the simulated panel. Off-line it is the off-line text
 * followed by the key map. On-line it joins one part per port: a closed-port text, a slave's
 * answer count, or a master's sent, reply and timeout counts. A final part lists the stations
 * whose latest request went unanswered, which SilentStations finds by matching the image's polled
 * frames to the port watch's requests by frame.
 */
#include "app/sim/SimStatus.h"

#include <algorithm>

#include "app/shell/LanguageUi.h"

namespace {
enum : int {
  kOnLine = 9610,
  kOffLine = 9611,
  kMasterPort = 9612,
  kSlavePort = 9613,
  kPortClosed = 9614,
  kNoAnswer = 9615,
};
const QString kSeparator = QStringLiteral("  |  ");

std::string U(const QString& s) { return s.toUtf8().toStdString(); }
}  // namespace

std::vector<int32_t> SilentStations(const TZmPortWatch::Port& port, int32_t portIndex,
                                    const std::vector<TZmPolledFrame>& frames)
{
  // Each station's latest outcome among its frames.
  struct Latest {
    uint64_t Sequence = 0;
    bool Answered = true;
  };
  // A vector searched in order keeps the stations in the order the frames first name them.
  std::vector<std::pair<int32_t, Latest>> stations;
  for (const TZmPolledFrame& f : frames) {
    if (f.Port != portIndex) continue;
    auto at = std::find_if(stations.begin(), stations.end(), [&](const auto& s) { return s.first == f.Station; });
    if (at == stations.end()) {
      stations.push_back({f.Station, {}});
      at = stations.end() - 1;
    }
    // A station asked by several frames takes the outcome of the request with the highest sequence
    // among them. For example, frame 4 answered at sequence 7 and frame 5 unanswered at sequence 9
    // make the station silent.
    for (const TZmPortWatch::Request& r : port.Requests)
      if (r.Frame == f.Frame && r.Sequence > at->second.Sequence) at->second = {r.Sequence, r.Answered};
  }
  std::vector<int32_t> silent;
  // Sequence 0 means no request for the station has been seen yet, so a station that has not been
  // polled is not listed.
  for (const auto& [id, latest] : stations)
    if (latest.Sequence > 0 && !latest.Answered) silent.push_back(id);
  return silent;
}

QString SimStatusText(const TZmSimView& view, const TZmSimStatusSource& source)
{
  if (!view.Online) {
    QString text = Text(kOffLine);
    if (!source.KeyMap.isEmpty()) text += kSeparator + source.KeyMap;
    return text;
  }
  QStringList parts{Text(kOnLine)};
  QStringList silentNames;
  for (size_t i = 0; i < view.Ports.size(); ++i) {
    const TZmPortWatch::Port& p = view.Ports[i];
    const QString name = static_cast<qsizetype>(i) < source.PortNames.size() && !source.PortNames[static_cast<qsizetype>(i)].isEmpty()
                             ? source.PortNames[static_cast<qsizetype>(i)]
                             : QStringLiteral("COM%1").arg(i + 1);
    if (view.PortFailed[i]) {
      parts << FormatText(kPortClosed, {U(name)});
      continue;
    }
    if (!p.Active) continue;  // no protocol: the port does nothing
    if (p.Slave) {
      parts << FormatText(kSlavePort, {U(name), static_cast<int64_t>(p.Count.Answers)});
      continue;
    }
    parts << FormatText(kMasterPort, {U(name), static_cast<int64_t>(p.Count.Sent), static_cast<int64_t>(p.Count.Replies),
                                      static_cast<int64_t>(p.Count.Timeouts)});
    for (int32_t id : SilentStations(p, static_cast<int32_t>(i), source.Frames)) {
      auto it = source.Stations.find({static_cast<int32_t>(i), id});
      // A station with no display name is shown by its ID.
      silentNames << (it != source.Stations.end() ? it->second : QString::number(id));
    }
  }
  if (!silentNames.isEmpty()) parts << FormatText(kNoAnswer, {U(silentNames.join(QStringLiteral(", ")))});
  return parts.join(kSeparator);
}
