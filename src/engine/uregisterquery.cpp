/*
 * Reads one account's transactions for a date range and turns each result row into a TTransaction.
 * The SQL is a fixed part plus up to two optional conditions; it is then bound, stepped and copied
 * column by column. The month loads add two balances from separate lookups, so these are not sums
 * of the loaded rows. The account variants pass on a filter without payee or category, which
 * leaves one query to maintain.
 */
#include "engine/uregisterquery.h"

#include "engine/ulookups.h"
#include "store/udatamodule.h"

#include <cstring>

namespace {

// ISO dates are written by us; parse without QDate's general parser.
QDate ParseIso(const char* s) {
  // The length check keeps the digit reads inside the text. A null or short text gives an invalid
  // date, and anything after the tenth character is ignored.
  if (!s || std::strlen(s) < 10) return QDate();
  auto num = [s](int at, int n) {
    int v = 0;
    // Digits are taken by position: "2024-03-05" gives 2024 from 0, 3 from 5 and 5 from 8; the
    // separators are not looked at.
    for (int i = 0; i < n; ++i) v = v * 10 + (s[at + i] - '0');
    return v;
  };
  return QDate(num(0, 4), num(5, 2), num(8, 2));
}

}  // namespace

std::vector<TTransaction> LoadRegisterRows(const TRegisterFilter& filter) {
  if (!filter.from.isValid() || !filter.to.isValid()) throw EConvertError("Invalid month.");
  // Inner joins: a row whose payee or category row is gone is not shown. The
  // optional conditions are our own text; their values are bound.
  std::string sql =
      "SELECT t.TransactionId, t.TransactionDate, p.PayeeName, p.PayeeId, "
      "c.CategoryDescription, c.CategoryId, t.strNote, t.Amount, t.AccountId, "
      "t.LinkedTransactionID, t.InternalDescription, t.OtherAccountID, t.CurrencyID, "
      "t.CurrencyRate, t.Status "
      "FROM tbTransactions t "
      "JOIN tbPayee p ON t.PayeeId=p.PayeeId "
      "JOIN tbCategory c ON t.CategoryId=c.CategoryId "
      "WHERE t.CompanyId=:CompanyId AND t.AccountId=:AccountId "
      "AND t.TransactionDate>=:StartDate AND t.TransactionDate<=:EndDate ";
  // The same two tests guard the binds below, so a placeholder and its value come and go together.
  if (filter.payeeId) sql += "AND t.PayeeId=:PayeeId ";
  if (filter.categoryId) sql += "AND t.CategoryId=:CategoryId ";
  sql += "ORDER BY t.TransactionDate, t.TransactionId";
  TQuery q = DM().Query(sql);
  q->bind(":CompanyId", 1);
  q->bind(":AccountId", filter.accountId);
  q->bind(":StartDate", filter.from.toString(Qt::ISODate).toStdString());
  q->bind(":EndDate", filter.to.toString(Qt::ISODate).toStdString());
  if (filter.payeeId) q->bind(":PayeeId", *filter.payeeId);
  if (filter.categoryId) q->bind(":CategoryId", *filter.categoryId);
  std::vector<TTransaction> rows;
  while (q->executeStep()) {
    TTransaction t;
    // Column numbers follow the SELECT list above, so a column added in the middle shifts the
    // numbers after it.
    t.TransactionID = q->getColumn(0).getInt();
    t.TransactionDate = ParseIso(q->getColumn(1).getText());
    t.PayeeName = ColumnText(q->getColumn(2));
    t.PayeeId = q->getColumn(3).getInt();
    t.CategoryDescription = ColumnText(q->getColumn(4));
    t.CategoryId = q->getColumn(5).getInt();
    t.strNote = ColumnText(q->getColumn(6));
    t.Amount = ColumnMoney(q->getColumn(7));
    t.AccountId = q->getColumn(8).getInt();
    t.LinkedTransactionID = q->getColumn(9).getInt();
    t.InternalDescription = ColumnText(q->getColumn(10));
    t.OtherAccountID = q->getColumn(11).getInt();
    t.CurrencyID = q->getColumn(12).getInt();
    t.CurrencyRate = q->getColumn(13).getDouble();
    t.Status = ColumnText(q->getColumn(14));
    t.AccountDescription = filter.accountName;
    rows.push_back(std::move(t));
  }
  return rows;
}

TMonthLoad LoadRegisterMonth(const TRegisterFilter& filter) {
  TMonthLoad load;
  // Runs first because it rejects an invalid `from` before a day is subtracted from it.
  load.rows = LoadRegisterRows(filter);
  load.opening = PreviousBalance(filter.accountId, filter.from.addDays(-1));
  load.current = CurrentBalance(filter.accountId);
  return load;
}

std::vector<TTransaction> LoadAccountRows(std::int32_t accountId, const QString& accountName,
                                          const QDate& first, const QDate& last) {
  // The two empty values are payee and category. The braces fill TRegisterFilter in declaration
  // order, so reordering its fields changes what is passed here.
  return LoadRegisterRows({accountId, accountName, std::nullopt, std::nullopt, first, last});
}

TMonthLoad LoadAccountMonth(std::int32_t accountId, const QString& accountName, const QDate& first,
                            const QDate& last) {
  return LoadRegisterMonth({accountId, accountName, std::nullopt, std::nullopt, first, last});
}
