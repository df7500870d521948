#pragma once
// Balances and reference look-ups. None writes; none reports "not found" as an
// error: each returns its fixed value (-1, empty, 0 or 1).
#include "engine/umoney.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// Sum of all the account's rows, in its own currency.
Money CurrentBalance(std::int32_t accountId);
// Sum of the account's rows dated on or before `date`.
Money PreviousBalance(std::int32_t accountId, const QDate& date);

// The sum of the magnitudes of an account's month totals. While it stays
// within 64 bits (with what is added to it), so does every total and balance
// of the account: writers check it before they store.
unsigned __int128 AccountMovement(std::int32_t accountId);
// Throws EConvertError naming the account when storing amounts of
// `movement` magnitude in all into it could take a total or balance of the
// account beyond 64 bits.
void CheckBalanceRoom(std::int32_t accountId, unsigned __int128 movement);
QString BalanceOutOfRangeText(std::int32_t accountId);

// A table of named rows with its id and name columns: windows name a table
// only through these constants.
struct TNameTable {
  const char* table;
  const char* idColumn;
  const char* nameColumn;
};
namespace NameTables {
inline constexpr TNameTable Accounts{"tbAccount", "AccountId", "AccountDescription"};
inline constexpr TNameTable Payees{"tbPayee", "PayeeId", "PayeeName"};
inline constexpr TNameTable Categories{"tbCategory", "CategoryId", "CategoryDescription"};
inline constexpr TNameTable Currencies{"tbCurrency", "CurrencyID", "CurrencySymbol"};
}  // namespace NameTables

// The id of the first row named `name` (an empty name: the row whose name is
// null); -1 when none.
std::int32_t IdByName(const TNameTable& table, const QString& name);
// The name of row `id`; empty when none.
QString NameById(const TNameTable& table, std::int64_t id);
// The general forms. Table and column names must be our own identifiers (checked).
std::int32_t IdByName(const QString& table, const QString& valueColumn, const QString& nameColumn,
                      const QString& text);
QString NameById(const QString& table, const QString& nameColumn, const QString& idColumn,
                 std::int64_t id);

QString UsualCategory(const QString& payeeName);
QString AccountCurrencySymbol(const QString& accountName);
std::int32_t AccountCurrencyId(std::int32_t accountId);
double AccountCurrencyRate(std::int32_t accountId);
// The rate of a currency row; 1 when there is none.
double CurrencyRateById(std::int32_t currencyId);
// Whether the currency row is the base currency; no value when there is no such row.
std::optional<bool> CurrencyIsBase(std::int32_t currencyId);
bool IsExpenseItem(const QString& table, const QString& nameColumn, const QString& name);
bool IsExpenseItem(const TNameTable& table, const QString& name);

// Tillwick's order of names: without regard to case (simple case folding),
// compared by UTF-16 code unit. SQL sorts by the name keys, which agrees
// except between characters beyond U+FFFF and U+E000..U+FFFF; lists are put
// in this order after the query.
int CompareNames(const QString& a, const QString& b);

// The non-empty names of a table, ordered by Type, then name (FillNameCombo's query).
QStringList ItemNames(const QString& table, const QString& nameColumn);
QStringList ItemNames(const TNameTable& table);

// Keeps handing pending events to the window system for that many
// milliseconds (scaled by the one clock, see store/uclock.h).
void WaitWithMessages(int milliseconds);
QString RemoveCharacter(const QString& text, const QString& character);
QString StripSpacing(const QString& text);
QString StripSpacingAndMinus(const QString& text);
