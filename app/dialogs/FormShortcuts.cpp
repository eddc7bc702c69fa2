/*
 * Fills a read-only, two-column table of keys and what they do. Fill lists each distinct action
 * that has shortcuts, with all its key sequences in native text joined by commas. It then appends
 * rows from the language texts numbered kFixedKeys to kFixedKeysLast, stopping at the first empty
 * one. Rows reads the table back as "keys|what" strings.
 */
#include "app/dialogs/FormShortcuts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/shell/LanguageUi.h"

namespace {
// The keys that are no commands: one text each, "keys|what they do",
// from the first number on until a number has no text.
constexpr int kFixedKeys = 9650;
// The last number bounds the loop even when no text is empty.
constexpr int kFixedKeysLast = 9689;
enum : int { kKeysColumn = 9640, kCommandColumn = 9641 };

void AddRow(QTableWidget* t, const QString& keys, const QString& what)
{
  const int row = t->rowCount();
  t->insertRow(row);
  t->setItem(row, 0, new QTableWidgetItem(keys));
  t->setItem(row, 1, new QTableWidgetItem(what));
}
}  // namespace

TFormShortcuts::TFormShortcuts(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormShortcuts"));
  MarkFormOwner(this);
  resize(620, 560);
  auto* column = new QVBoxLayout(this);
  tvShortcuts = new QTableWidget(0, 2, this);
  tvShortcuts->setObjectName(QStringLiteral("tvShortcuts"));
  tvShortcuts->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvShortcuts->setSelectionBehavior(QAbstractItemView::SelectRows);
  tvShortcuts->verticalHeader()->hide();
  tvShortcuts->horizontalHeader()->setStretchLastSection(true);
  tvShortcuts->setWordWrap(false);
  column->addWidget(tvShortcuts);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = new QPushButton(this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  buttons->addWidget(btnOK);
  column->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  TranslateComponent(this);
}

void TFormShortcuts::Fill(const QList<QAction*>& actions)
{
  // Old rows are removed first, so each Fill rebuilds the list instead of appending to it.
  tvShortcuts->setRowCount(0);
  tvShortcuts->setHorizontalHeaderLabels({Text(kKeysColumn), Text(kCommandColumn)});
  QList<const QAction*> listed;
  for (const QAction* a : actions) {
    // An action given twice is listed once.
    if (!a || a->isSeparator() || a->shortcuts().isEmpty() || listed.contains(a)) continue;
    listed << a;
    QStringList keys;
    for (const QKeySequence& k : a->shortcuts()) keys << k.toString(QKeySequence::NativeText);
    // The caption loses its ampersands and any "...", so "&Save..." shows as "Save".
    AddRow(tvShortcuts, keys.join(QStringLiteral(", ")), a->text().remove(QLatin1Char('&')).remove(QStringLiteral("...")).trimmed());
  }
  for (int n = kFixedKeys; n <= kFixedKeysLast; ++n) {
    const QString line = Text(n);
    if (line.isEmpty()) break;
    // Split at the first "|"; a text without one becomes the keys with an empty description.
    const qsizetype tab = line.indexOf(QLatin1Char('|'));
    if (tab < 0) AddRow(tvShortcuts, line, QString());
    else AddRow(tvShortcuts, line.left(tab), line.mid(tab + 1));
  }
  tvShortcuts->resizeColumnToContents(0);
}

QStringList TFormShortcuts::Rows() const
{
  QStringList out;
  for (int r = 0; r < tvShortcuts->rowCount(); ++r)
    out << tvShortcuts->item(r, 0)->text() + QLatin1Char('|') + tvShortcuts->item(r, 1)->text();
  return out;
}
