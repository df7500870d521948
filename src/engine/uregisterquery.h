#pragma once
// The register's reads: one account's month in date, then number order, with
// payee and category names joined in.
#include "engine/utransaction.h"
#include <vector>

struct TMonthLoad {
  std::vector<TTransaction> rows;
  Money opening;  // balance at the end of the day before `first`
  Money current;  // balance over all of the account's rows
};

// The account's transactions dated first..last (inclusive), ordered by date
// then id, each with its payee and category names and `accountName`.
std::vector<TTransaction> LoadAccountRows(std::int32_t accountId, const QString& accountName,
                                          const QDate& first, const QDate& last);
// LoadAccountRows plus the opening and current balances.
TMonthLoad LoadAccountMonth(std::int32_t accountId, const QString& accountName,
                            const QDate& first, const QDate& last);
