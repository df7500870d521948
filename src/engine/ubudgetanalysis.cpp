/*
 * Adds up one item's transactions per day or per month and sets each sum beside the budget for
 * that span. The rows come from one query, are converted to the base currency one by one and
 * gathered in a map whose integer keys sort by date. A second pass turns each key back into a
 * label and a budget. A date that cannot be read raises EConvertError, so no partial result is
 * returned.
 */
#include "engine/ubudgetanalysis.h"

#include "engine/ulookups.h"
#include "engine/utransaction.h"
#include "store/udatamodule.h"

#include <QDate>
#include <cstring>
#include <map>

namespace {

// Months come from the stored ISO text ("yyyy-mm-dd"), never from a locale.
// Returns yyyymmdd, or -1 for a text that is not such a date.
int DateNumber(const char* s) {
  // The length is tested before s[4] and s[7] are read. Characters after the tenth are ignored.
  if (!s || std::strlen(s) < 10 || s[4] != '-' || s[7] != '-') return -1;
  int v = 0;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

}  // namespace

QString BudgetMonthLabel(int year, int month) {
  static const char* const names[] = {"Jan", "Feb", "Mar",  "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sept", "Oct", "Nov", "Dec"};
  if (month < 1 || month > 12) throw EConvertError("Invalid month.");
  return QLatin1String(names[month - 1]) + QLatin1Char('-') +
         QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

TBudgetAnalysis BudgetPoints(TItemKind kind, std::int32_t itemId, const TDateRange& range,
                             TBudgetGrouping grouping) {
  const bool category = kind == TItemKind::Category;
  std::string sql = category ? "SELECT TransactionDate, Amount, CurrencyRate FROM tbTransactions "
                               "WHERE CategoryID=:CategoryId"
                             : "SELECT TransactionDate, Amount, CurrencyRate FROM tbTransactions "
                               "WHERE PayeeID=:PayeeId";
  // Money moved between the user's own accounts is not spending.
  sql += " AND InternalDescription <> :Transfer";
  if (range.Limits()) sql += " AND TransactionDate BETWEEN :FromDate AND :ToDate";
  TQuery q = DM().Query(sql);
  q->bind(category ? ":CategoryId" : ":PayeeId", itemId);
  q->bind(":Transfer", kTransfer.toStdString());
  if (range.Limits()) {
    q->bind(":FromDate", range.From.toString(Qt::ISODate).toStdString());
    q->bind(":ToDate", range.To.toString(Qt::ISODate).toStdString());
  }

  // Keyed by yyyymmdd (by day) or yyyymm (by month): ascending is oldest first.
  const bool byMonth = grouping == TBudgetGrouping::ByMonth;
  std::map<int, Money> sums;
  while (q->executeStep()) {
    const int date = DateNumber(q->getColumn(0).getText());
    if (date < 0) throw EConvertError("A transaction has a date that cannot be read.");
    // 20240314 divided by 100 is 202403, so the days of March 2024 share one key when grouping by
    // month.
    sums[byMonth ? date / 100 : date] +=
        BaseCurrencyValue(ColumnMoney(q->getColumn(1)), q->getColumn(2).getDouble());
  }

  TBudgetAnalysis out;
  const Money daily = out.Daily =
      DailyBudget(itemId, category ? QStringLiteral("C") : QStringLiteral("P"));
  std::vector<TBudgetPoint>& points = out.Points;
  points.reserve(sums.size());
  for (const auto& [key, sum] : sums) {
    TBudgetPoint p;
    p.Actual = -sum;
    if (byMonth) {
      const int year = key / 100, month = key % 100;
      p.Label = BudgetMonthLabel(year, month);
      // For March 2024 the daily budget is multiplied by 31 in whole ticks, so nothing is rounded.
      p.Budget = Money::FromTicks(daily.Ticks() * DaysInMonth(QDate(year, month, 1)));
    } else {
      const QDate day(key / 10000, key / 100 % 100, key % 100);
      // DateNumber checks only digits and dashes: 2024-02-31 passes there and is caught here.
      if (!day.isValid()) throw EConvertError("A transaction has a date that cannot be read.");
      p.Label = ReportDateText(day);
      p.Budget = daily;
    }
    points.push_back(std::move(p));
  }
  return out;
}
