#pragma once
// Store routines of the account list: accounts with their delete cascade.
// Every name travels as a bound parameter.
#include "engine/usaveoutcome.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// The account type words, in list order.
const QStringList& AccountTypes();

struct TAccountRow {
  std::int32_t AccountId = 0;
  QString AccountDescription;
  QString RecordDescription;
  QString CurrencySymbol;  // empty when the account's currency row is gone
};

struct TAccountRec {
  QString AccountDescription;
  QString RecordDescription;
  QString CurrencySymbol;
};

// Every account by name, type and kind. Accounts whose currency row is
// missing are listed too (empty symbol), so they can be repaired or deleted.
std::vector<TAccountRow> AccountList();
// New inserts; Edit updates every account named `oldName`.
// Refuses with "You have not entered all account details." and writes nothing when
// the name, type or currency is empty.
TSaveOutcome SaveAccount(TDetailsMode mode, const QString& oldName, const QString& currencySymbol,
                         const QString& typeWord, const QString& newName);
// Deletes the account, its transactions and the other halves of its transfers.
void DeleteAccount(std::int32_t accountId);
