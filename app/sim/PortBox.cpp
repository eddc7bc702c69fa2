/*
 * Fills, refreshes and reads the editable port boxes from ListPorts, with an optional first entry
 * meaning no port; refilling blocks the box's signals.
 */
#include "app/sim/PortBox.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "link/Serial.h"

void FillPortBox(QComboBox* box, const QString& first, const QString& name)
{
  if (!box) return;
  const QSignalBlocker quiet(box);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->clear();
  std::vector<std::string> entries = ListPorts(first.toStdString());
  for (const std::string& e : entries) box->addItem(QString::fromStdString(e));
  // An empty name with a first entry shows that entry; otherwise FindEntry turns the name into its
  // listed entry.
  const QString shown = name.isEmpty() && !first.isEmpty() ? first : QString::fromStdString(FindEntry(entries, name.toStdString()));
  const int at = box->findText(shown);
  if (at >= 0) box->setCurrentIndex(at);
  else box->setEditText(shown);
}

void RefreshPortBox(QComboBox* box, const QString& first)
{
  if (!box) return;
  FillPortBox(box, first, PortBoxName(box, first));
}

QString PortBoxName(const QComboBox* box, const QString& first)
{
  if (!box) return {};
  const QString text = box->currentText().trimmed();
  // Blank text or the first entry gives an empty name.
  if (text.isEmpty() || (!first.isEmpty() && text == first)) return {};
  return QString::fromStdString(PortNameOf(text.toStdString()));
}
