#pragma once
// Saving an entry: the entry panel's draft checked, the typed payee and
// category names created, the transaction stored, all in one store
// transaction. Refusals come back as text for the caller to show; nothing is
// shown here, so import and batch code can save entries without prompts.
#include "engine/usaveoutcome.h"
#include "engine/utransaction.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// The entry panel's three tabs.
enum class TEntryType { Pay = 0, Receive = 1, Transfer = 2 };

// What the entry panel holds when Save is pressed.
struct TEntryDraft {
  TEntryType type = TEntryType::Pay;
  QDate date;
  QString payee;
  QString category;
  QString note;
  QString amount;   // as typed, without sign
  QString account;  // the register's account; empty when none is chosen
  std::int32_t accountId = -1;
  QString transferTo;  // the chosen other account; empty when none is chosen
  QString status;
  // An Edit that left the amount text as it was shown keeps the stored amount
  // exactly (the box shows it rounded to the file's decimals).
  std::optional<Money> unchangedAmount;
};

// The control a refusal points the user at.
enum class TEntryField { None, Amount, TransferTo };

struct TEntryOutcome {
  bool saved = false;
  // Why not: the text to show (empty after a No to the question) and its kind.
  TSaveOutcome refusal;
  TEntryField field = TEntryField::None;
  TTransaction stored;      // as stored, with its id (the source half of a transfer)
  bool payeeAdded = false;  // a typed name became a new payee
  bool categoryAdded = false;
};

// The years the month panel can show; a transaction outside them could be
// stored but never shown in the register.
constexpr int kFirstRegisterYear = 1950;
constexpr int kLastRegisterYear = 2500;

// True when the amount text reads as a number that is zero, also once it is
// rounded to the stored four decimals ("0.00001" would be stored as 0).
bool IsZeroAmount(const QString& text);
bool IsNegativeAmount(const QString& text);

// Saves `draft` as a new transaction (New) or over transaction `currentId`
// (Edit). A payee or category typed but not yet stored is created first (an
// expense on Pay, an income otherwise). When the account's currency is not
// the base currency yet has rate 1, `confirm` is asked whether to go on; a No
// leaves everything as it was, with no refusal text. A refusal or an error
// rolls back everything, the names made included. Throws EConvertError for an
// amount that is not a number or a date outside the register's years.
TEntryOutcome SaveEntry(const TEntryDraft& draft, TDetailsMode mode, std::int32_t currentId,
                        const std::function<bool(const QString& question)>& confirm);
