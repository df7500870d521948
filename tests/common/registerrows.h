/*
 * Builds transactions without a store and reads back the background a model gives a cell. The
 * payee carries the id, so id 7 becomes "Payee 7" and rows can be told apart.
 */
#pragma once
// Register rows made up for model tests, and the colour a model paints a cell.
#include "engine/umoney.h"
#include "engine/utransaction.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QColor>
#include <QDate>

namespace registerrows {

inline TTransaction Row(int id, const QDate& date, const char* amount,
                        const QString& status = QStringLiteral(" "),
                        const QString& internal = QString()) {
  TTransaction t;
  t.TransactionID = id;
  t.TransactionDate = date;
  t.Amount = Money::Parse(QString::fromLatin1(amount));
  t.Status = status;
  t.InternalDescription = internal;
  t.PayeeName = QStringLiteral("Payee %1").arg(id);
  t.CategoryDescription = QStringLiteral("Category");
  t.strNote = QStringLiteral("note");
  return t;
}

inline QColor Background(const QAbstractItemModel& m, int row, int column = 0) {
  // A model that returns nothing for this role yields a default brush, whose colour is black.
  return m.data(m.index(row, column), Qt::BackgroundRole).value<QBrush>().color();
}

}  // namespace registerrows
