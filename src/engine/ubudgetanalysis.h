#pragma once
// Budget analysis: what was spent with one payee or one category, per day or
// per calendar month, against that item's budget for the same day or month.
#include "engine/uitemstore.h"
#include "engine/umoney.h"
#include "engine/ureportqueries.h"

#include <QString>
#include <cstdint>
#include <vector>

enum class TBudgetGrouping { ByDay, ByMonth };

struct TBudgetPoint {
  QString Label;  // "14/03/2024" by day, "Mar-2024" by month
  Money Actual;   // the negated sum in the base currency: spending is positive
  Money Budget;   // the daily budget, or the daily budget times the month's days
};

struct TBudgetAnalysis {
  Money Daily;  // the item's DailyBudget (0 without a budget or a known frequency)
  std::vector<TBudgetPoint> Points;
};

// One point per day (per month) that has a transaction of the item in the
// range, oldest first (transfers between accounts are not spending and are
// left out); no points for an id without transactions (-1
// included). Each row is converted on its own (Amount / its stored rate, to
// the nearest ten-thousandth, ties to even) before the sum.
TBudgetAnalysis BudgetPoints(TItemKind kind, std::int32_t itemId, const TDateRange& range,
                             TBudgetGrouping grouping);

// "Jan-2023" ... "Sept-2023" ... "Dec-2023".
QString BudgetMonthLabel(int year, int month);
