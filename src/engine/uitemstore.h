#pragma once
// Store routines of payees and categories with their budgets. Every name
// travels as a bound parameter; only our own table and column names are
// written into statement text. Routines that run more than one statement run
// them inside one savepoint, so a failure leaves no half.
#include "engine/ulookups.h"
#include "engine/umoney.h"
#include "engine/usaveoutcome.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class TItemKind { Payee, Category };

// The longest payee or category name the lists take, in characters.
inline constexpr int kItemNameLength = 75;

// A name as the lists take it: UTF-8 text cut to kItemNameLength characters
// (never inside a character); `cut` tells whether it was cut.
QString ItemNameOf(std::string_view text, bool* cut = nullptr);

// Finds or makes the payees or categories an import names, by the text the
// file wrote: an item whose name matches (as the lists compare names) is
// reused, otherwise it is made, Expense for money out and Income for money
// in. An empty text is the empty item. Each text is looked up once.
class TItemFinder {
 public:
  explicit TItemFinder(TItemKind kind) : m_kind(kind) {}
  std::int32_t Id(std::string_view text, bool expense);
  int Created() const { return m_created; }
  int Cut() const { return m_cut; }  // names cut to the lists' length

 private:
  TItemKind m_kind;
  std::unordered_map<std::string, std::int32_t> m_ids;
  int m_created = 0, m_cut = 0;
};

struct TItemTable {
  QString table;       // tbPayee / tbCategory
  QString key;         // PayeeId / CategoryId (also the tbTransactions column)
  QString nameColumn;  // PayeeName / CategoryDescription
};
TItemTable ItemTable(TItemKind kind);
// The kind's table of names (NameTables::Payees or NameTables::Categories).
const TNameTable& NameTable(TItemKind kind);

// The budget frequencies in list order, " " (none) first.
const QStringList& BudgetFrequencies();
// The number of days a frequency stands for; 0 for " " and any other text.
int FrequencyDays(const QString& frequency);

// `table` is tbPayee or tbCategory with its name column (checked).
bool ItemExists(const QString& table, const QString& nameColumn, const QString& name);
// Refuses a name that exists ("Item already exists.") or is empty ("Enter
// item description please."); nothing is written then.
TSaveOutcome InsertItem(const QString& table, const QString& nameColumn, const QString& name,
                        const QString& frequency, Money amount, bool expense);
// Rewrites every row named `oldName`; refuses an empty new name.
TSaveOutcome UpdateItem(const QString& table, const QString& nameColumn, const QString& newName,
                        const QString& frequency, Money amount, bool expense,
                        const QString& oldName);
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

// The same routines for a kind of item, so no window names a table.
bool ItemExists(TItemKind kind, const QString& name);
TSaveOutcome InsertItem(TItemKind kind, const QString& name, const QString& frequency, Money amount,
                        bool expense);
TSaveOutcome UpdateItem(TItemKind kind, const QString& newName, const QString& frequency,
                        Money amount, bool expense, const QString& oldName);
int ItemUseCount(TItemKind kind, const QString& name);
void DeleteItem(TItemKind kind, const QString& name);
std::vector<TItemRow> ItemRows(TItemKind kind);
