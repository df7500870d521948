#pragma once
// The register's reads: one account's transactions over a date range in
// date, then number order, with payee and category names joined in,
// optionally narrowed to one payee and one category.
#include "engine/utransaction.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

struct TMonthLoad {
  std::vector<TTransaction> rows;
  Money opening;  // balance at the end of the day before `first`
  Money current;  // balance over all of the account's rows
};

// What a register shows: the register's month, or the report centre's filters.
struct TRegisterFilter {
  std::int32_t accountId = -1;
  QString accountName;  // carried by every row read
  std::optional<std::int32_t> payeeId;
  std::optional<std::int32_t> categoryId;
  QDate from;
  QDate to;  // inclusive
};

// The filter's transactions ordered by date then id, each with its payee and
// category names and the filter's account name. Every value is a bound parameter.
std::vector<TTransaction> LoadRegisterRows(const TRegisterFilter& filter);
// LoadRegisterRows plus the opening balance (the account's balance at the end
// of the day before `from`; the payee and category filters do not apply to it)
// and the account's current balance.
TMonthLoad LoadRegisterMonth(const TRegisterFilter& filter);

// The account's transactions dated first..last (inclusive), ordered by date
// then id, each with its payee and category names and `accountName`.
std::vector<TTransaction> LoadAccountRows(std::int32_t accountId, const QString& accountName,
                                          const QDate& first, const QDate& last);
// LoadAccountRows plus the opening and current balances.
TMonthLoad LoadAccountMonth(std::int32_t accountId, const QString& accountName, const QDate& first,
                            const QDate& last);
