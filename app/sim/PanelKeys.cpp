/*
 * Maps Qt key codes to the indices of a model's keys by their captions and builds the key-map line
 * the simulation window shows. Captions are trimmed and compared case-insensitively; Back and
 * Enter are special-cased and other captions go through KeyOfCaption. Only the first kMaxModelKeys
 * keys count.
 */
#include "app/sim/PanelKeys.h"

#include <QKeySequence>
#include <QStringList>
#include <algorithm>

#include "app/shell/LanguageUi.h"
#include "devices/Model.h"

namespace {
enum : int { kKeyMapText = 9620, kBackKeysText = 9621 };

QString Caption(const TZmModel& model, size_t i) { return QString::fromStdString(model.Keys[i].second.Caption).trimmed(); }

bool IsBack(const QString& c) { return c.compare(QLatin1String("Back"), Qt::CaseInsensitive) == 0; }
bool IsEnter(const QString& c) { return c.compare(QLatin1String("Enter"), Qt::CaseInsensitive) == 0; }

// The Qt key a caption names; 0 when it names none.
int KeyOfCaption(const QString& c)
{
  // A single printable ASCII character gives its uppercase code, which equals Qt's key code: "a"
  // becomes 0x41, Qt::Key_A.
  if (c.size() == 1) {
    const QChar ch = c[0].toUpper();
    return ch.unicode() >= 0x20 && ch.unicode() < 0x7F ? ch.unicode() : 0;
  }
  const QKeySequence seq = QKeySequence::fromString(c, QKeySequence::PortableText);
  // Captions with several keys or a modifier, such as "Ctrl+X", name no key.
  if (seq.count() != 1 || seq[0].keyboardModifiers() != Qt::NoModifier) return 0;
  return seq[0].key();
}

size_t KeyCount(const TZmModel& model) { return std::min<size_t>(model.Keys.size(), kMaxModelKeys); }
}  // namespace

int32_t PanelKeyFor(const TZmModel& model, int qtKey)
{
  if (qtKey == 0 || qtKey == Qt::Key_unknown) return -1;
  for (size_t i = 0; i < KeyCount(model); ++i) {
    const QString c = Caption(model, i);
    if (c.isEmpty()) continue;
    // The first key in model order that matches wins.
    const bool match = IsBack(c)    ? qtKey == Qt::Key_Backspace || qtKey == Qt::Key_Escape
                       : IsEnter(c) ? qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter
                                    : KeyOfCaption(c) == qtKey;
    if (match) return static_cast<int32_t>(i);
  }
  return -1;
}

QString PanelKeyMap(const TZmModel& model)
{
  QStringList items;
  QString back;
  // The ten digits as one item, where the first of them stands.
  int digits = 0;
  for (size_t i = 0; i < KeyCount(model); ++i) {
    const QString c = Caption(model, i);
    if (c.size() == 1 && c[0].isDigit()) ++digits;
  }
  bool digitsShown = false;
  for (size_t i = 0; i < KeyCount(model); ++i) {
    const QString c = Caption(model, i);
    if (c.isEmpty()) continue;
    if (IsBack(c)) {
      // A later Back caption replaces an earlier one.
      back = FormatText(kBackKeysText, {c.toStdString()});
      continue;
    }
    if (digits == 10 && c.size() == 1 && c[0].isDigit()) {
      if (!digitsShown) items << QStringLiteral("0-9");
      digitsShown = true;
      continue;
    }
    // Captions that name no PC key are left out of the map.
    if (IsEnter(c) || KeyOfCaption(c) != 0) items << c;
  }
  if (items.isEmpty() && back.isEmpty()) return {};
  QString list = items.join(QStringLiteral(", "));
  // Example: items "0-9, Enter" with a Back text give "0-9, Enter; " followed by that text.
  if (!back.isEmpty()) list += (list.isEmpty() ? QString() : QStringLiteral("; ")) + back;
  return FormatText(kKeyMapText, {list.toStdString()});
}
