/*
 * Keeps payees and categories, their budgets and the transactions that point at them. One set of
 * routines serves both kinds: a TItemTable supplies the table, key column and name column, and the
 * statements are built from it. Callers that pass table and column names go through
 * CheckedItemTable, and the overloads taking a kind fetch the names from ItemTable and forward to
 * those. Deleting an item first moves its transactions to the empty-named row, which EmptyItemId
 * finds or creates. TItemFinder sits on top and turns the names in an import into ids, remembering
 * each text it has resolved.
 */
#include "engine/uitemstore.h"

#include "engine/ulookups.h"
#include "store/udatamodule.h"
#include "store/uprompt.h"
#include "store/ustore.h"
#include "store/uschema.h"

#include <SQLiteCpp/Exception.h>
#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

std::string Utf8(const QString& s) { return s.toStdString(); }

// The comparison is case-sensitive, which works because the tables passed in come from
// CheckedItemTable and so carry ItemTable's own spelling.
TItemKind KindOf(const TItemTable& t) {
  return t.table == ItemTable(TItemKind::Category).table ? TItemKind::Category : TItemKind::Payee;
}

// The item table for `table`, checking that the name column belongs to it.
TItemTable CheckedItemTable(const QString& table, const QString& nameColumn) {
  // Letter case is ignored in the match, but the entry returned holds our own spelling, so the
  // caller's text never gets into a statement. A mixed pair such as tbPayee with
  // CategoryDescription throws.
  for (TItemKind kind : {TItemKind::Payee, TItemKind::Category}) {
    TItemTable t = ItemTable(kind);
    if (table.compare(t.table, Qt::CaseInsensitive) == 0) {
      if (nameColumn.compare(t.nameColumn, Qt::CaseInsensitive) != 0)
        throw std::invalid_argument("Not the name column of " + Utf8(table) + ": " +
                                    Utf8(nameColumn));
      return t;
    }
  }
  throw std::invalid_argument("Not a payee or category table: " + Utf8(table));
}

QString TypeWord(bool expense) {
  return expense ? QStringLiteral("Expense") : QStringLiteral("Income");
}

// The blank is the first entry of BudgetFrequencies, so an item without a frequency is stored with
// a value that the list contains.
QString FrequencyOrBlank(const QString& frequency) {
  return frequency.isEmpty() ? QStringLiteral(" ") : frequency;
}

// Points the transactions of the items selected by `itemCondition` (a
// condition on the item table with the parameter :Name or :Id) at the item's
// empty-named row.
void RepointToEmptyItem(const TItemTable& t, std::int32_t emptyId, const std::string& itemCondition,
                        const std::function<void(SQLite::Statement&)>& bind) {
  // The key column has the same name in tbTransactions and in the item table, so one identifier
  // serves both sides of the IN. The caller binds the condition's own parameter through `bind`, as
  // it may be a name or an id.
  const std::string key = SqlIdentifier(t.key);
  TQuery q =
      DM().Query("UPDATE tbTransactions SET " + key + "=:EmptyId WHERE " + key + " IN (SELECT " +
                 key + " FROM " + SqlIdentifier(t.table) + " WHERE " + itemCondition + ")");
  q->bind(":EmptyId", emptyId);
  bind(*q);
  q->exec();
}

}  // namespace

TItemTable ItemTable(TItemKind kind) {
  const TNameTable& t = NameTable(kind);
  return {QLatin1String(t.table), QLatin1String(t.idColumn), QLatin1String(t.nameColumn)};
}

const QStringList& BudgetFrequencies() {
  // FrequencyDays pairs these entries with its day counts by position, so a change in order or
  // number must be made in both lists.
  static const QStringList list = {
      QStringLiteral(" "),        QStringLiteral("Daily"),    QStringLiteral("Weekly"),
      QStringLiteral("2 Weeks"),  QStringLiteral("4 Weeks"),  QStringLiteral("Monthly"),
      QStringLiteral("2 Months"), QStringLiteral("3 Months"), QStringLiteral("4 Months"),
      QStringLiteral("6 Months"), QStringLiteral("Yearly"),   QStringLiteral("2 Years")};
  return list;
}

int FrequencyDays(const QString& frequency) {
  // "2 Weeks" is at index 3 and gives 14. The text must match exactly, including case; anything
  // else gets index -1 and so 0 days.
  static const int days[] = {0, 1, 7, 14, 28, 30, 60, 90, 120, 180, 365, 730};
  const int i = BudgetFrequencies().indexOf(frequency);
  return i < 0 ? 0 : days[i];
}

bool ItemExists(const QString& table, const QString& nameColumn, const QString& name) {
  const TItemTable t = CheckedItemTable(table, nameColumn);
  TQuery q = DM().Query("SELECT 1 FROM " + SqlIdentifier(t.table) + " WHERE " +
                        NameKeyColumn(t.nameColumn) + "=:Name LIMIT 1");
  q->bind(":Name", NameKeyUtf8(name));
  return q->executeStep();
}

TSaveOutcome InsertItem(const QString& table, const QString& nameColumn, const QString& name,
                        const QString& frequency, Money amount, bool expense) {
  const TItemTable t = CheckedItemTable(table, nameColumn);
  // This lookup compares key forms, so a name that differs from an existing one only in ways the
  // key ignores is refused too.
  if (ItemExists(table, nameColumn, name)) {
    return TSaveOutcome::Refused(QStringLiteral("Item already exists."));
  }
  if (name.isEmpty()) {
    return TSaveOutcome::Refused(QStringLiteral("Enter item description please."));
  }
  // Only negative amounts are refused; zero is an ordinary value for an item without a budget.
  if (amount < Money())
    return TSaveOutcome::Refused(QStringLiteral("Please set a proper budget amount."));
  if (!IsStorableAmount(amount)) return TSaveOutcome::Refused(AmountTooLargeText(amount));
  TQuery q =
      DM().Query("INSERT INTO " + SqlIdentifier(t.table) + " (" + SqlIdentifier(t.nameColumn) +
                 ", Type, Amt, Frequency) VALUES (:Name, :Type, :Amt, :Frequency)");
  q->bind(":Name", Utf8(name));
  q->bind(":Type", Utf8(TypeWord(expense)));
  // The amount is stored as a whole number of ticks; ItemRows relies on the column being an
  // integer when it reads it back.
  q->bind(":Amt", static_cast<int64_t>(amount.Ticks()));
  q->bind(":Frequency", Utf8(FrequencyOrBlank(frequency)));
  q->exec();
  return {};
}

TSaveOutcome UpdateItem(const QString& table, const QString& nameColumn, const QString& newName,
                        const QString& frequency, Money amount, bool expense,
                        const QString& oldName) {
  // The new name is not looked up as in InsertItem: saving a changed budget under an unchanged
  // name is an ordinary update and would otherwise be refused.
  const TItemTable t = CheckedItemTable(table, nameColumn);
  if (newName.isEmpty()) {
    return TSaveOutcome::Refused(QStringLiteral("Enter item description please."));
  }
  if (amount < Money())
    return TSaveOutcome::Refused(QStringLiteral("Please set a proper budget amount."));
  if (!IsStorableAmount(amount)) return TSaveOutcome::Refused(AmountTooLargeText(amount));
  const std::string col = SqlIdentifier(t.nameColumn);
  TQuery q = DM().Query("UPDATE " + SqlIdentifier(t.table) + " SET " + col +
                        "=:Name, Type=:Type, Amt=:Amt, Frequency=:Frequency WHERE " +
                        NameKeyColumn(t.nameColumn) + "=:OldName");
  q->bind(":Name", Utf8(newName));
  q->bind(":Type", Utf8(TypeWord(expense)));
  q->bind(":Amt", static_cast<int64_t>(amount.Ticks()));
  q->bind(":Frequency", Utf8(FrequencyOrBlank(frequency)));
  // The old name is bound in its key form because it is compared with the key column, while the
  // new name above is stored as typed.
  q->bind(":OldName", NameKeyUtf8(oldName));
  q->exec();
  return {};
}

int ItemUseCount(const QString& table, const QString& nameColumn, const QString& name) {
  const TItemTable t = CheckedItemTable(table, nameColumn);
  const std::string key = SqlIdentifier(t.key);
  // The subquery may yield several ids when rows share the name, and the transactions of all of
  // them are counted together.
  TQuery q = DM().Query("SELECT count(*) FROM tbTransactions WHERE " + key + " IN (SELECT " + key +
                        " FROM " + SqlIdentifier(t.table) + " WHERE " +
                        NameKeyColumn(t.nameColumn) + "=:Name)");
  q->bind(":Name", NameKeyUtf8(name));
  return q->executeStep() ? q->getColumn(0).getInt() : 0;
}

int ItemUseCountById(TItemKind kind, std::int32_t id) {
  const TItemTable t = ItemTable(kind);
  TQuery q =
      DM().Query("SELECT count(*) FROM tbTransactions WHERE " + SqlIdentifier(t.key) + "=:Id");
  q->bind(":Id", id);
  return q->executeStep() ? q->getColumn(0).getInt() : 0;
}

std::int32_t EmptyItemId(TItemKind kind) {
  const TItemTable t = ItemTable(kind);
  // IdByName answers with a negative number when there is no such row, so any id from 0 up is
  // taken as found.
  const std::int32_t id = IdByName(t.table, t.key, t.nameColumn, QString());
  if (id >= 0) return id;
  // A file that lost its empty row gets it back: transactions without an
  // item must point at a row that every register joins.
  DM().Exec("INSERT INTO " + SqlIdentifier(t.table) + " (" + SqlIdentifier(t.nameColumn) +
            ", Type, Amt, Frequency) VALUES (NULL, 'Expense', 0, ' ')");
  // The row id belongs to the latest insert on this connection, so no other insert may come
  // between the two statements.
  return static_cast<std::int32_t>(DM().Db().getLastInsertRowid());
}

void DeleteItem(const QString& table, const QString& nameColumn, const QString& name) {
  const TItemTable t = CheckedItemTable(table, nameColumn);
  // The same condition selects the rows in both statements below, so exactly the items whose
  // transactions were moved are deleted.
  const std::string condition = NameKeyColumn(t.nameColumn) + "=:Name";
  const std::string bound = NameKeyUtf8(name);
  TStoreTransaction tx;
  // Looked up inside the transaction, since it may have to insert the empty row, and that insert
  // should stand or fall with the delete.
  const std::int32_t emptyId = EmptyItemId(KindOf(t));
  // This must come before the delete: its subquery finds the items by name, and once they are gone
  // it would match nothing and leave their transactions pointing at missing rows.
  RepointToEmptyItem(t, emptyId, condition, [&](SQLite::Statement& s) { s.bind(":Name", bound); });
  {
    TQuery q = DM().Query("DELETE FROM " + SqlIdentifier(t.table) + " WHERE " + condition);
    q->bind(":Name", bound);
    q->exec();
  }
  tx.Commit();
}

void DeleteItemById(TItemKind kind, std::int32_t id) {
  const TItemTable t = ItemTable(kind);
  TStoreTransaction tx;
  const std::int32_t emptyId = EmptyItemId(kind);
  // The empty row itself is kept, as its transactions would have nowhere to go. The commit still
  // follows, so an empty row that was just created is saved.
  if (id != emptyId) {
    const std::string condition = SqlIdentifier(t.key) + "=:Id";
    RepointToEmptyItem(t, emptyId, condition, [&](SQLite::Statement& s) { s.bind(":Id", id); });
    TQuery q = DM().Query("DELETE FROM " + SqlIdentifier(t.table) + " WHERE " + condition);
    q->bind(":Id", id);
    q->exec();
  }
  tx.Commit();
}

std::vector<TItemRow> ItemRows(const QString& table, const QString& nameColumn) {
  const TItemTable t = CheckedItemTable(table, nameColumn);
  const std::string col = SqlIdentifier(t.nameColumn);
  TQuery q = DM().Query("SELECT " + col + ", Type, Amt, Frequency FROM " + SqlIdentifier(t.table) +
                        " ORDER BY Type COLLATE NOCASE, " + NameKeyColumn(t.nameColumn));
  std::vector<TItemRow> rows;
  while (q->executeStep()) {
    TItemRow r;
    r.name = ColumnText(q->getColumn(0));
    // The empty-named row is where transactions without an item point, not something the user
    // edits, so it stays out of the list.
    if (r.name.isEmpty()) continue;
    r.type = ColumnText(q->getColumn(1));
    const SQLite::Column amt = q->getColumn(2);
    // An amount that is NULL or not stored as an integer is shown as "0" and is not handed to
    // ColumnMoney.
    r.amount = amt.isInteger() ? ColumnMoney(amt).PlainText() : QStringLiteral("0");
    r.frequency = ColumnText(q->getColumn(3));
    if (r.frequency.isEmpty()) r.frequency = QStringLiteral(" ");
    rows.push_back(r);
  }
  // Sorts by type and then by name, so "Expense" rows come before "Income" rows; equal rows keep
  // the query's order.
  std::stable_sort(rows.begin(), rows.end(), [](const TItemRow& x, const TItemRow& y) {
    const int c = CompareNames(x.type, y.type);
    return c != 0 ? c < 0 : CompareNames(x.name, y.name) < 0;
  });
  return rows;
}

bool MoveItemTransactions(TItemKind kind, std::int32_t fromId, const QString& targetName) {
  const TItemTable t = ItemTable(kind);
  // A database error becomes false here, while other exceptions pass on to the caller. True means
  // that the statement ran, also when item `fromId` had no transactions.
  try {
    const std::int32_t toId = IdByName(t.table, t.key, t.nameColumn, targetName);
    if (toId < 0) return false;  // never point transactions at no item
    const std::string key = SqlIdentifier(t.key);
    TQuery q = DM().Query("UPDATE tbTransactions SET " + key + "=:ToId WHERE " + key + "=:FromId");
    q->bind(":ToId", toId);
    q->bind(":FromId", fromId);
    q->exec();
    return true;
  } catch (const SQLite::Exception&) {
    return false;
  }
}

// ---------------------------------------------------------------- budgets

Money DailyBudget(std::int32_t itemId, const QString& kind) {
  // The comparison is exact, so a lower-case "c" reads a payee.
  const bool category = kind == QLatin1String("C");
  TQuery q = DM().Query(category ? "SELECT Amt, Frequency FROM tbCategory WHERE CategoryID=:Id"
                                 : "SELECT Amt, Frequency FROM tbPayee WHERE PayeeID=:Id");
  q->bind(":Id", itemId);
  if (!q->executeStep()) return Money();
  const int days = FrequencyDays(ColumnText(q->getColumn(1)));
  // Keeps the division below from dividing by zero when the frequency is blank or unknown.
  if (days <= 0) return Money();
  // An amount of 70 with "Weekly" gives 10 a day; 100 with "Monthly" gives 3.3333.
  return ColumnMoney(q->getColumn(0)).DividedBy(days);
}

int DaysInMonth(const QDate& date) { return date.daysInMonth(); }

QDate LastDayOfMonth(const QDate& date) {
  // Starting from day 1 keeps addMonths from shortening the date: 10 February 2024 goes to 1
  // February, then 1 March, then back to 29 February. From 31 January it would land on 29 February
  // at once.
  return QDate(date.year(), date.month(), 1).addMonths(1).addDays(-1);
}

// ---------------------------------------------------------------- by kind

const TNameTable& NameTable(TItemKind kind) {
  return kind == TItemKind::Category ? NameTables::Categories : NameTables::Payees;
}

bool ItemExists(TItemKind kind, const QString& name) {
  const TItemTable t = ItemTable(kind);
  // The QString arguments select the overload that takes table and column, so this does not call
  // itself. The names come from ItemTable and therefore pass its check; the forwarding routines
  // below work the same way.
  return ItemExists(t.table, t.nameColumn, name);
}

TSaveOutcome InsertItem(TItemKind kind, const QString& name, const QString& frequency, Money amount,
                        bool expense) {
  const TItemTable t = ItemTable(kind);
  return InsertItem(t.table, t.nameColumn, name, frequency, amount, expense);
}

TSaveOutcome UpdateItem(TItemKind kind, const QString& newName, const QString& frequency,
                        Money amount, bool expense, const QString& oldName) {
  const TItemTable t = ItemTable(kind);
  return UpdateItem(t.table, t.nameColumn, newName, frequency, amount, expense, oldName);
}

int ItemUseCount(TItemKind kind, const QString& name) {
  const TItemTable t = ItemTable(kind);
  return ItemUseCount(t.table, t.nameColumn, name);
}

void DeleteItem(TItemKind kind, const QString& name) {
  const TItemTable t = ItemTable(kind);
  DeleteItem(t.table, t.nameColumn, name);
}

std::vector<TItemRow> ItemRows(TItemKind kind) {
  const TItemTable t = ItemTable(kind);
  return ItemRows(t.table, t.nameColumn);
}

QString ItemNameOf(std::string_view text, bool* cut) {
  // Invalid UTF-8 does not fail here: Qt puts replacement characters in its place.
  QString name = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (name.size() <= kItemNameLength) return name;
  qsizetype n = kItemNameLength;
  // Length is counted in UTF-16 units, and a character outside the basic plane takes two. With 74
  // letters followed by an emoji, unit 75 is the emoji's first half, so the cut moves back to 74
  // letters.
  if (name[n - 1].isHighSurrogate()) --n;
  // Written only when the name is cut and never set to false, so the caller must initialise it.
  if (cut) *cut = true;
  return name.left(n);
}

// `expense` matters only when an item is created: the first row with a text decides its type, and
// later rows reuse that item even if their money goes the other way.
std::int32_t TItemFinder::Id(std::string_view text, bool expense) {
  const std::string key(text);
  // The key is the text before any cutting. Two long texts that share their first 75 characters
  // have separate entries but lead to the same item.
  if (const auto it = m_ids.find(key); it != m_ids.end()) return it->second;
  bool wasCut = false;
  const QString name = ItemNameOf(text, &wasCut);
  // Counts distinct texts, not rows, because a repeated text returns from the map above.
  if (wasCut) ++m_cut;
  std::int32_t id = -1;
  if (name.isEmpty()) {
    id = EmptyItemId(m_kind);
  } else {
    const TItemTable t = ItemTable(m_kind);
    if (!ItemExists(t.table, t.nameColumn, name)) {
      // The item starts with a zero budget and the blank frequency. The outcome is not examined
      // here; an item that could not be inserted shows up as a negative id below.
      InsertItem(t.table, t.nameColumn, name, QString(), Money(), expense);
      ++m_created;
    }
    id = IdByName(t.table, t.key, t.nameColumn, name);
    if (id < 0) throw std::runtime_error("the item " + key + " could not be made");
  }
  // Stored only after success, so a text that threw is tried again on the next call. The ids hold
  // only while their rows exist, so a finder must not be used further after its inserts are rolled
  // back or its items deleted.
  m_ids.emplace(key, id);
  return id;
}
