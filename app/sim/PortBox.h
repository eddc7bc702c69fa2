#pragma once
// The serial-port choice boxes of the simulation and download pages: the
// machine's ports with their descriptions (ListPorts), editable so that a
// path typed in (a pseudo-terminal, a port the listing does not know) is
// kept, and refreshed on demand (an adapter plugged in meanwhile).
#include <QString>

class QComboBox;

// Fills the box with `first` (when not empty) and the ports, and shows the
// entry of the port `name`, or `name` itself as typed when no entry has it.
void FillPortBox(QComboBox* box, const QString& first, const QString& name);
// Lists the ports anew and keeps what the box shows.
void RefreshPortBox(QComboBox* box, const QString& first);
// The bare port name the box shows; empty for the first entry.
QString PortBoxName(const QComboBox* box, const QString& first);
