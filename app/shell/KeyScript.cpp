#include "app/shell/KeyScript.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

// The window system's first step with a key: the shortcut map (QtGui's own,
// the step its test library takes too).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {
QString KeyText(const QKeyCombination& k)
{
  // Printable keys carry their character, as the keyboard gives it.
  const int key = k.key();
  if (k.keyboardModifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) return {};
  if (key >= 0x20 && key < 0x7F) return QString(QChar(key)).toLower();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return QStringLiteral("\r");
  return {};
}

QWidget* FocusTarget()
{
  if (QWidget* w = QApplication::focusWidget()) return w;
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  return QApplication::activeWindow();
}
}  // namespace

bool ParseScriptKeys(const QString& text, std::vector<TZmScriptKey>& keys)
{
  keys.clear();
  for (const QString& raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString item = raw.trimmed();
    const qsizetype colon = item.indexOf(QLatin1Char(':'));
    bool ok = false;
    const int ms = colon > 0 ? item.left(colon).trimmed().toInt(&ok) : 0;
    QString name = colon > 0 ? item.mid(colon + 1).trimmed() : QString();
    if (!ok || ms < 0 || name.isEmpty()) return false;
    TZmScriptKey k;
    k.Ms = ms;
    if (name.size() > 1 && (name.endsWith(QLatin1Char('+')) || name.endsWith(QLatin1Char('-'))) &&
        !name.endsWith(QLatin1String("++")) && !name.endsWith(QLatin1String("+-"))) {
      k.What = name.endsWith(QLatin1Char('+')) ? TZmScriptKey::Press : TZmScriptKey::Release;
      name.chop(1);
    }
    const QKeySequence seq = QKeySequence::fromString(name, QKeySequence::PortableText);
    if (seq.count() != 1 || seq[0].key() == Qt::Key_unknown || seq[0].key() == 0) return false;
    k.Key = seq[0];
    keys.push_back(k);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const TZmScriptKey& a, const TZmScriptKey& b) { return a.Ms < b.Ms; });
  return true;
}

bool SendScriptKey(const TZmScriptKey& k)
{
  QWidget* target = FocusTarget();
  if (!target) return false;
  const int key = k.Key.key();
  const Qt::KeyboardModifiers mods = k.Key.keyboardModifiers();
  const QString text = KeyText(k.Key);
  if (k.What != TZmScriptKey::Release) {
    // A shortcut takes the key and nothing else sees it.
    if (!qt_sendShortcutOverrideEvent(target, 0, key, mods, text, false, 1)) {
      QKeyEvent press(QEvent::KeyPress, key, mods, text);
      QApplication::sendEvent(target, &press);
    }
  }
  if (k.What != TZmScriptKey::Press) {
    // The press may have moved the focus (a dialog opened): the release goes
    // where the key is now.
    QWidget* now = FocusTarget();
    if (!now) return true;
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(now, &release);
  }
  return true;
}

QString FocusDescription()
{
  QWidget* f = QApplication::focusWidget();
  if (!f) return QStringLiteral("none");
  return f->objectName() + QStringLiteral(" in ") + f->window()->objectName();
}
