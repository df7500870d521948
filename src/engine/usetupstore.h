#pragma once
// Store routines of the setup lists: currencies and the base currency,
// accounts with their delete cascade, payees and categories with budgets.
// Every name travels as a bound parameter; only our own table and column
// names are written into statement text. Routines that run more than one
// statement run them inside one savepoint, so a failure leaves no half.
#include "engine/umoney.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// ---------------------------------------------------------------- currencies

struct TCurrencyRow {
  std::int32_t CurrencyID = 0;
  QString CurrencySymbol;
  QString InternationalCurrencySymbol;
  double CurrencyRate = 1.0;
  bool IsBaseCurrency = false;
  QString LastUpdated;  // "dd/mm/yyyy", empty when never set
};

// The dialog's contents on their way to SaveCurrency.
struct TCurrencyRec {
  QString CurrencySymbol;
  QString InternationalCurrencySymbol;
  QString CurrencyRate;  // as typed
};

// Every currency, the base currency first, then by symbol and international symbol.
std::vector<TCurrencyRow> CurrencyList();
// The plain text form of a rate, as the list shows it ("1.25", "0.64").
QString RateText(double rate);
// Mode "NEW" inserts, any other mode updates every row whose international
// symbol is `oldInternational`. Shows "You cannot have an empty currency
// symbol." and writes nothing when a symbol is empty. The base currency's rate
// stays 1 whatever the rate text. Stamps LastUpdated with today's date on a
// new row and on a row whose rate changes.
bool SaveCurrency(const QString& mode, const QString& rateText, const QString& international,
                  const QString& symbol, const QString& oldInternational);
// Deletes the currencies carrying both symbols; never the base currency.
void DeleteCurrency(const QString& international, const QString& symbol);
// Makes `currencyId` the base currency: every rate in tbCurrency and every
// CurrencyRate in tbTransactions is divided by `rate` (the chosen currency's
// rate against the old base), the chosen row gets exactly 1 and the flag.
// All three statements or none. Throws EConvertError when `rate` is 0.
void SetBaseCurrency(std::int32_t currencyId, Money rate);
// Currency symbols for the account dialog, the base currency first.
QStringList CurrencySymbols();

// ---------------------------------------------------------------- accounts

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
// Mode "NEW" inserts; any other mode updates every account named `oldName`.
// Shows "You have not entered all account details." and writes nothing when
// the name, type or currency is empty.
bool SaveAccount(const QString& mode, const QString& oldName, const QString& currencySymbol,
                 const QString& typeWord, const QString& newName);
// Deletes the account, its transactions and the other halves of its transfers.
void DeleteAccount(std::int32_t accountId);

// ---------------------------------------------------------------- payees and categories

enum class TItemKind { Payee, Category };

struct TItemTable {
  QString table;        // tbPayee / tbCategory
  QString key;          // PayeeId / CategoryId (also the tbTransactions column)
  QString nameColumn;   // PayeeName / CategoryDescription
};
TItemTable ItemTable(TItemKind kind);

// The budget frequencies in list order, " " (none) first.
const QStringList& BudgetFrequencies();
// The number of days a frequency stands for; 0 for " " and any other text.
int FrequencyDays(const QString& frequency);

// `table` is tbPayee or tbCategory with its name column (checked).
bool ItemExists(const QString& table, const QString& nameColumn, const QString& name);
// Refuses a name that exists ("Item already exists.") or is empty ("Enter
// item description please."); returns whether the row was written.
bool InsertItem(const QString& table, const QString& nameColumn, const QString& name,
                const QString& frequency, Money amount, bool expense);
// Rewrites every row named `oldName`; refuses an empty new name.
bool UpdateItem(const QString& table, const QString& nameColumn, const QString& newName,
                const QString& frequency, Money amount, bool expense, const QString& oldName);
// Transactions that point at a row of that name.
int ItemUseCount(const QString& table, const QString& nameColumn, const QString& name);
int ItemUseCountById(TItemKind kind, std::int32_t id);
// Deletes the rows of that name. Their transactions are first pointed at the
// item's empty-named row, so they stay visible with an empty payee or category.
void DeleteItem(const QString& table, const QString& nameColumn, const QString& name);
// The same for one row by id (the move dialog's delete).
void DeleteItemById(TItemKind kind, std::int32_t id);
// The id of the empty-named row, made when the file has none.
std::int32_t EmptyItemId(TItemKind kind);

struct TItemRow {
  QString name;
  QString type;
  QString amount;     // plain decimal text
  QString frequency;  // " " when none
};
// The rows of FillItemList: non-empty names ordered by Type, then name.
std::vector<TItemRow> ItemRows(const QString& table, const QString& nameColumn);

// Points every transaction of item `fromId` at the item named `targetName`.
// False (nothing changed) when the statement fails.
bool MoveItemTransactions(TItemKind kind, std::int32_t fromId, const QString& targetName);

// Budget per day of the item: Amt divided by its frequency days, to the
// nearest ten-thousandth; 0 without a frequency. Kind "C" is a category, any
// other kind a payee.
Money DailyBudget(std::int32_t itemId, const QString& kind);
int DaysInMonth(const QDate& date);
QDate LastDayOfMonth(const QDate& date);
