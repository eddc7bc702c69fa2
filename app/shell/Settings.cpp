/*
 * Reads and writes per-user values through QSettings under a fixed organisation and application
 * name. Each TZmRegistry works in one direction, set when it is built, so the same Exchange call
 * either loads or stores every field depending on the registry's mode. Binary values travel as
 * four little-endian bytes and strings as QString. The free functions for the language and the
 * window places each build a short-lived registry of their own.
 */
#include "app/shell/Settings.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <cstdlib>

TZmRegistry::TZmRegistry(int accessMode) : AccessMode(accessMode), Store(QStringLiteral("Zm"), QStringLiteral("Kestrava")) {}

// Example: sub-key "\VCOM" and name "COM1" give "v1.0/VCOM/COM1", and an empty sub-key with
// "RecentProject" gives "v1.0/RecentProject"; backslashes become slashes, the separator QSettings
// uses between groups.
QString TZmRegistry::Key(const QString& subKey, const QString& name)
{
  QString path = QStringLiteral("v1.0") + subKey;
  path.replace('\\', '/');
  return path + '/' + name;
}

void TZmRegistry::ExchangeBinary(const QString& subKey, const QString& name, int32_t& value)
{
  const QString key = Key(subKey, name);
  if (AccessMode == Read) {
    QVariant v = Store.value(key);
    // A stored value of another type, or one that is not four bytes long, leaves `value` as the
    // caller set it.
    if (v.typeId() != QMetaType::QByteArray) return;
    QByteArray b = v.toByteArray();
    if (b.size() != 4) return;
    auto u = [&](int i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[i])); };
    // Byte 0 is the lowest: the bytes 01 02 00 00 give 513, and FF FF FF FF gives -1.
    value = static_cast<int32_t>(u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24));
  } else if (AccessMode == Write) {
    auto u = static_cast<uint32_t>(value);
    QByteArray b;
    // Writes in the same order, so 513 is stored as 01 02 00 00 and reads back unchanged.
    for (int i = 0; i < 4; ++i) b.append(static_cast<char>((u >> (8 * i)) & 0xFF));
    Store.setValue(key, b);
  }
}

void TZmRegistry::ExchangeString(const QString& subKey, const QString& name, QString& value)
{
  const QString key = Key(subKey, name);
  if (AccessMode == Read) {
    QVariant v = Store.value(key);
    if (v.typeId() == QMetaType::QString) value = v.toString();
  } else if (AccessMode == Write) {
    Store.setValue(key, value);
  }
}

// One list of keys serves both loading and saving, so each field is read and written under the
// same key; a field whose key is not stored keeps its initial value from the struct.
void TZmAppSettings::Exchange(TZmRegistry& r)
{
  r.ExchangeString(QString(), QStringLiteral("RecentProject"), RecentProject);
  r.ExchangeBinary(QStringLiteral("\\EditOption"), QStringLiteral("DrawLine400"), DrawLine400);
  r.ExchangeString(QStringLiteral("\\VCOM"), QStringLiteral("COM1"), Com1);
  r.ExchangeString(QStringLiteral("\\VCOM"), QStringLiteral("COM2"), Com2);
  r.ExchangeBinary(QStringLiteral("\\VCOM"), QStringLiteral("OffLine"), OffLine);
  r.ExchangeString(QStringLiteral("\\VCOM"), QStringLiteral("PORT"), Port);
  r.ExchangeBinary(QStringLiteral("\\VCOM"), QStringLiteral("Mute"), SimulationMute);
  r.ExchangeBinary(QStringLiteral("\\VCOM"), QStringLiteral("Controllers"), SimControllers);
  r.ExchangeBinary(QStringLiteral("\\VCOM"), QStringLiteral("DropEcho"), DropEcho);
  r.ExchangeBinary(QStringLiteral("\\VCOM"), QStringLiteral("RtsEnable"), RtsTransmitEnable);
  r.ExchangeString(QStringLiteral("\\Window"), QStringLiteral("Geometry"), WindowGeometry);
  r.ExchangeBinary(QStringLiteral("\\Window"), QStringLiteral("TreeWidth"), TreeWidth);
  r.ExchangeBinary(QStringLiteral("\\Window"), QStringLiteral("PageHeight"), PageHeight);
  r.ExchangeBinary(QStringLiteral("\\EditOption"), QStringLiteral("GridSize"), GridSize);
  r.ExchangeBinary(QStringLiteral("\\EditOption"), QStringLiteral("ShowGrid"), ShowGrid);
  r.ExchangeBinary(QStringLiteral("\\EditOption"), QStringLiteral("SnapToGrid"), SnapToGrid);
  r.ExchangeBinary(QStringLiteral("\\EditOption"), QStringLiteral("SnapToObjects"), SnapToObjects);
  r.ExchangeString(QStringLiteral("\\EditOption"), QStringLiteral("Zoom"), ProjectZooms);
}

int32_t ReadLanguageId()
{
  // Starts at 0, so a missing or badly typed value returns 0.
  int32_t id = 0;
  TZmRegistry r(TZmRegistry::Read);
  r.ExchangeBinary(QStringLiteral("\\Default"), QStringLiteral("LocalID"), id);
  return id;
}

void WriteLanguageId(int32_t id)
{
  TZmRegistry r(TZmRegistry::Write);
  r.ExchangeBinary(QStringLiteral("\\Default"), QStringLiteral("LocalID"), id);
}

bool ReadWindowPlace(const QString& name, int32_t& x, int32_t& y)
{
  QString text;
  TZmRegistry r(TZmRegistry::Read);
  r.ExchangeString(QStringLiteral("\\Window"), name, text);
  // When nothing is stored, `text` stays empty and splits into a single part, so the count check
  // fails; "1,2,3" fails it too.
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 2) return false;
  bool okX = false, okY = false;
  // Spaces around the numbers are allowed: " 120, -40" gives 120 and -40.
  const int px = parts[0].trimmed().toInt(&okX), py = parts[1].trimmed().toInt(&okY);
  // Far outside any desktop is a damaged value.
  if (!okX || !okY || std::abs(px) > 100000 || std::abs(py) > 100000) return false;
  x = px;
  y = py;
  return true;
}

void WriteWindowPlace(const QString& name, int32_t x, int32_t y)
{
  QString text = QStringLiteral("%1,%2").arg(x).arg(y);
  TZmRegistry r(TZmRegistry::Write);
  r.ExchangeString(QStringLiteral("\\Window"), name, text);
  // Flushes the value to storage before returning rather than leaving it to QSettings.
  r.Sync();
}
