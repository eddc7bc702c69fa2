#pragma once
// The status line under the simulated panel: off-line, or on-line with the
// engine's counters of each port (requests, replies, timeouts) and the
// stations that do not answer, so that values the panel shows after a lost
// link are seen to be stale at once.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "app/sim/SimSession.h"
#include "compiler/Compiler.h"

struct TZmSimStatusSource {
  // The request frames of the image with the station each one asks.
  std::vector<TZmPolledFrame> Frames;
  // Display names of the stations, by (panel port, station ID).
  std::map<std::pair<int32_t, int32_t>, QString> Stations;
  // The panel's port names ("COM1"), by port index.
  QStringList PortNames;
  // What the PC keyboard works (shown off-line, where nothing else is).
  QString KeyMap;
};

// The IDs of the stations of one port whose latest request went
// unanswered (in the order the frames list them).
std::vector<int32_t> SilentStations(const TZmPortWatch::Port& port, int32_t portIndex,
                                    const std::vector<TZmPolledFrame>& frames);
QString SimStatusText(const TZmSimView& view, const TZmSimStatusSource& source);
