#pragma once
// The transaction record and the store operations on tbTransactions. A
// transfer is two linked rows; this is the only place that writes them.
#include "engine/umoney.h"
#include <QDate>
#include <QString>
#include <cstdint>

inline const QString kTransfer = QStringLiteral("Transfer");

// Status texts: stored and shown alike.
namespace TransactionStatus {
inline const QString Unset = QStringLiteral(" ");
inline const QString Void = QStringLiteral("Void");
inline const QString Cleared = QStringLiteral("Cleared");
inline const QString Reconciled = QStringLiteral("Reconciled");
}  // namespace TransactionStatus

struct TTransaction {
  std::int32_t TransactionID = 0;
  QDate TransactionDate;
  QString PayeeName;
  std::int32_t PayeeId = -1;
  QString CategoryDescription;
  std::int32_t CategoryId = -1;
  QString strNote;
  Money Amount;
  QString AccountDescription;
  std::int32_t AccountId = -1;
  std::int32_t CurrencyID = 1;
  double CurrencyRate = 1.0;
  std::int32_t LinkedTransactionID = 0;
  QString InternalDescription;
  std::int32_t OtherAccountID = 0;
  QString Status = TransactionStatus::Unset;

  bool IsTransfer() const { return InternalDescription == kTransfer; }
};

// Sets PayeeId, CategoryId and AccountId from the three names (-1 when a name
// matches nothing; an empty name matches the row whose name is null).
void ResolveTransactionIds(TTransaction& t);

// The currency of an account and that currency's present rate, as every
// write copies them into the row (currency 1 and rate 1 when not found).
struct TAccountCurrency {
  std::int32_t id = 1;
  double rate = 1.0;
};
TAccountCurrency AccountCurrencyOf(std::int32_t accountId);

// The magnitude of an amount, for the balance-room tallies (CheckBalanceRoom).
unsigned __int128 Magnitude(Money m);

// Stores a new transaction (two rows for a transfer); returns the id of the
// first row stored (the source half of a transfer). Refuses (EConvertError)
// an amount beyond MaxStoredAmount or one that could take the account's
// balance beyond 64 bits.
std::int32_t InsertTransaction(TTransaction t);
// The write of InsertTransaction for a record whose PayeeId, CategoryId and
// AccountId are already resolved, with the currencies given (bulk writers
// resolve each name once, and keep their own CheckBalanceRoom tally). A transfer's source half gets
// minus the magnitude of t.Amount in t.AccountId, its destination half the magnitude of
// `otherAmount` in t.OtherAccountID; `otherCur` and `otherAmount` are not
// used for an ordinary row.
std::int32_t InsertResolvedTransaction(const TTransaction& t, const TAccountCurrency& cur,
                                       const TAccountCurrency& otherCur, Money otherAmount);
// Rewrites the row of t.TransactionID (and the other half of a transfer).
bool UpdateTransaction(TTransaction t);
// Sets the Status of the row of t.TransactionID (and of the other half of a
// transfer) and nothing else: amounts, rates and links stay as stored.
bool SetTransactionStatus(const TTransaction& t, const QString& status);
// Deletes the row of t.TransactionID (and, for a transfer, t.LinkedTransactionID).
bool DeleteTransaction(TTransaction t);
// Reads the row `id` into `t`; false (t untouched) when there is none.
bool FetchTransaction(std::int32_t id, TTransaction& t);
// True when a row with this id exists.
bool TransactionExists(std::int32_t id);
