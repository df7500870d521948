/*
 * Fills a list of names with its signals blocked, so no slot sees it half built, and selects by
 * text with signals on, so slots can react.
 */
#include "ui/ucombo.h"

#include "engine/ulookups.h"

#include <QComboBox>
#include <QSignalBlocker>

void FillNameCombo(QComboBox* combo, const TNameTable& table) {
  const QSignalBlocker block(combo);
  combo->clear();
  combo->addItems(ItemNames(table));
  combo->setCurrentIndex(-1);
  if (combo->isEditable()) combo->clearEditText();
}

void SelectComboName(QComboBox* combo, const QString& name) {
  const int index = name.isEmpty() ? -1 : combo->findText(name);
  combo->setCurrentIndex(index);
  if (combo->isEditable() && index < 0) combo->setEditText(name);
}
