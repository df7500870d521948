/*
 * Reads and writes the setup lists in the store: currencies, accounts, payees and categories, and
 * derives daily budgets from the latter two. The list readers let SQL order the rows and then sort
 * them again with CompareNames. Saving checks the input first, and a refusal shows a message and
 * returns false before anything is written. Lookups by name compare a key column with NameKeyUtf8
 * of the text. Deletes that touch several tables, and a change of base currency, run their
 * statements in a fixed order inside one TStoreTransaction that ends with Commit.
 */
#include "engine/usetupstore.h"

#include "engine/ulookups.h"
#include "store/udatamodule.h"
#include "store/uprompt.h"
#include "store/ustore.h"
#include "store/uschema.h"

#include <SQLiteCpp/Exception.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

std::string Utf8(const QString& s) { return s.toStdString(); }

// Dates are kept as ISO text; the windows show "dd/mm/yyyy". Anything else
// stored there is shown as it is.
QString ShownDate(const QString& stored) {
  // "2024-03-09" comes out as "09/03/2024". Empty text does not parse as a date, so it goes back
  // unchanged.
  const QDate d = QDate::fromString(stored, Qt::ISODate);
  return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : stored;
}

std::string TodayIso() { return Utf8(QDate::currentDate().toString(Qt::ISODate)); }

// Whatever is not the category table counts as payee, so pass only a table that came from
// ItemTable or CheckedItemTable.
TItemKind KindOf(const TItemTable& t) {
  return t.table == ItemTable(TItemKind::Category).table ? TItemKind::Category : TItemKind::Payee;
}

// The item table for `table`, checking that the name column belongs to it.
TItemTable CheckedItemTable(const QString& table, const QString& nameColumn) {
  // The match ignores case, but the result carries ItemTable's own spelling. The SQL is therefore
  // built from these fixed names and not from the caller's strings.
  for (TItemKind kind : {TItemKind::Payee, TItemKind::Category}) {
    TItemTable t = ItemTable(kind);
    if (table.compare(t.table, Qt::CaseInsensitive) == 0) {
      // Once the table matches, a wrong column throws at once; the other kind is not tried.
      if (nameColumn.compare(t.nameColumn, Qt::CaseInsensitive) != 0)
        throw std::invalid_argument("Not the name column of " + Utf8(table) + ": " +
                                    Utf8(nameColumn));
      return t;
    }
  }
  throw std::invalid_argument("Not a payee or category table: " + Utf8(table));
}

// The word stored in an item's Type column. EmptyItemId writes 'Expense' directly in its SQL, so
// the two spellings must stay the same.
QString TypeWord(bool expense) {
  return expense ? QStringLiteral("Expense") : QStringLiteral("Income");
}

// A missing frequency is stored as one space, the first entry of BudgetFrequencies, which
// FrequencyDays maps to 0 days.
QString FrequencyOrBlank(const QString& frequency) {
  return frequency.isEmpty() ? QStringLiteral(" ") : frequency;
}

// Points the transactions of the items selected by `itemCondition` (a
// condition on the item table with the parameter :Name or :Id) at the item's
// empty-named row.
void RepointToEmptyItem(const TItemTable& t, std::int32_t emptyId, const std::string& itemCondition,
                        const std::function<void(SQLite::Statement&)>& bind) {
  // The key column has the same name in tbTransactions and in the item table, so one identifier
  // serves both sides of the subquery.
  const std::string key = SqlIdentifier(t.key);
  TQuery q = DM().Query("UPDATE tbTransactions SET " + key + "=:EmptyId WHERE " + key +
                        " IN (SELECT " + key + " FROM " + SqlIdentifier(t.table) + " WHERE " +
                        itemCondition + ")");
  q->bind(":EmptyId", emptyId);
  // The caller binds the single parameter its condition names. The subquery reads the item rows,
  // so this has to run before those rows are deleted.
  bind(*q);
  q->exec();
}

}  // namespace

// ---------------------------------------------------------------- currencies

std::vector<TCurrencyRow> CurrencyList() {
  // SQL gives a first order by the key columns; the stable sort below refines it, and rows that
  // compare equal keep the SQL order.
  TQuery q = DM().Query(
      "SELECT CurrencyID, CurrencySymbol, InternationalCurrencySymbol, CurrencyRate, "
      "IsBaseCurrency, LastUpdated FROM tbCurrency "
      "ORDER BY IsBaseCurrency DESC, CurrencySymbolKey, InternationalCurrencySymbolKey");
  std::vector<TCurrencyRow> rows;
  while (q->executeStep()) {
    TCurrencyRow r;
    r.CurrencyID = q->getColumn(0).getInt();
    r.CurrencySymbol = ColumnText(q->getColumn(1));
    r.InternationalCurrencySymbol = ColumnText(q->getColumn(2));
    // A missing rate reads as 1, which leaves amounts unchanged when they are multiplied or
    // divided by it.
    r.CurrencyRate = q->getColumn(3).isNull() ? 1.0 : q->getColumn(3).getDouble();
    r.IsBaseCurrency = q->getColumn(4).getInt() != 0;
    r.LastUpdated = ShownDate(ColumnText(q->getColumn(5)));
    rows.push_back(r);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const TCurrencyRow& x, const TCurrencyRow& y) {
    // When exactly one of the two is the base currency, that one comes first; names are compared
    // only between rows with the same flag.
    if (x.IsBaseCurrency != y.IsBaseCurrency) return x.IsBaseCurrency;
    const int c = CompareNames(x.CurrencySymbol, y.CurrencySymbol);
    return c != 0 ? c < 0 : CompareNames(x.InternationalCurrencySymbol, y.InternationalCurrencySymbol) < 0;
  });
  return rows;
}

QString RateText(double rate) {
  // Fifteen significant digits: the shortest text for rates such as 0.64 that
  // come out of a division a hair away from the decimal value.
  return QString::number(rate, 'g', 15);
}

// Mode "NEW" inserts and ignores oldInternational; any other mode updates by that old symbol.
// Empty symbols and rates not above zero are refused with a message, while text that is not a
// number throws EConvertError.
bool SaveCurrency(const QString& mode, const QString& rateText, const QString& international,
                  const QString& symbol, const QString& oldInternational) {
  if (symbol.isEmpty() || international.isEmpty()) {
    ShowUserMessage(QStringLiteral("You cannot have an empty currency symbol."), 1);
    return false;
  }
  bool ok = false;
  const double rate = rateText.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(rate)) throw EConvertError("'" + Utf8(rateText) + "' is not a valid floating point value");
  // Zero is refused along with negative rates, because SetBaseCurrency divides by a currency's
  // rate.
  if (!(rate > 0)) {
    ShowUserMessage(QStringLiteral("Please set proper currency rate."), 1);
    return false;
  }
  if (mode == QLatin1String("NEW")) {
    TQuery q = DM().Query(
        "INSERT INTO tbCurrency (CurrencySymbol, InternationalCurrencySymbol, CurrencyRate, "
        "LastUpdated) VALUES (:CurrencySymbol, :InternationalCurrencySymbol, :CurrencyRate, "
        ":LastUpdated)");
    q->bind(":CurrencySymbol", Utf8(symbol));
    q->bind(":InternationalCurrencySymbol", Utf8(international));
    q->bind(":CurrencyRate", rate);
    q->bind(":LastUpdated", TodayIso());
    q->exec();
  } else {
    // The base currency's rate is 1 by definition, also when a row that shares
    // its international symbol is edited.
    TQuery q = DM().Query(
        "UPDATE tbCurrency SET CurrencySymbol=:CurrencySymbol, "
        "LastUpdated=CASE WHEN IsBaseCurrency=0 AND CurrencyRate<>:CurrencyRate "
        "THEN :LastUpdated ELSE LastUpdated END, "
        "CurrencyRate=CASE WHEN IsBaseCurrency<>0 THEN 1 ELSE :CurrencyRate END, "
        "InternationalCurrencySymbol=:InternationalCurrencySymbol "
        "WHERE InternationalCurrencySymbolKey=:OldInternationalCurrencySymbol");
    // SQLite evaluates every right-hand side from the row's old values, so the date test sees the
    // old rate although the same statement replaces it. Going from 1.5 to 1.6 stamps today's date;
    // editing only the symbol keeps the old date.
    q->bind(":CurrencySymbol", Utf8(symbol));
    q->bind(":CurrencyRate", rate);
    q->bind(":LastUpdated", TodayIso());
    q->bind(":InternationalCurrencySymbol", Utf8(international));
    // The row is found by the symbol it had before the edit, since the new one may differ.
    q->bind(":OldInternationalCurrencySymbol", NameKeyUtf8(oldInternational));
    q->exec();
  }
  return true;
}

// Both symbols must match, which tells apart rows that share one of them. The base currency is
// excluded in the SQL, so asking to delete it changes nothing and raises no error.
void DeleteCurrency(const QString& international, const QString& symbol) {
  TQuery q = DM().Query(
      "DELETE FROM tbCurrency WHERE InternationalCurrencySymbolKey=:OldInternationalCurrencySymbol "
      "AND CurrencySymbolKey=:OldCurrencySymbol AND IsBaseCurrency=0");
  q->bind(":OldInternationalCurrencySymbol", NameKeyUtf8(international));
  q->bind(":OldCurrencySymbol", NameKeyUtf8(symbol));
  q->exec();
}

// Rescales the stored rates so that the chosen currency becomes 1. With rates 1, 2 and 3 and the
// second one chosen, dividing by 2 gives 0.5, 1 and 1.5. The ratios hold only if `rate` is the
// chosen currency's current rate.
void SetBaseCurrency(std::int32_t currencyId, Money rate) {
  // SQLite returns NULL for a division by zero, so without this test a zero rate would wipe out
  // the stored rates.
  if (rate.IsZero()) throw EConvertError("A base currency rate of 0 cannot divide the rates.");
  const double r = rate.ToDouble();
  TStoreTransaction tx;  // a savepoint inside the window's store transaction
  {
    // This clears the base flag on every row, so it must come before the statement that sets it;
    // the other way round no base would remain.
    TQuery q = DM().Query(
        "UPDATE tbCurrency SET IsBaseCurrency=0, CurrencyRate=CurrencyRate/:BaseCurrencyRate");
    q->bind(":BaseCurrencyRate", r);
    q->exec();
  }
  {
    // Writes exactly 1 instead of relying on the division, which could leave a tiny remainder.
    TQuery q = DM().Query(
        "UPDATE tbCurrency SET IsBaseCurrency=1, CurrencyRate=1 WHERE CurrencyID=:CurrencyID");
    q->bind(":CurrencyID", currencyId);
    q->exec();
  }
  {
    // Transactions carry a rate of their own. They are divided by the same number so that they
    // stay in proportion to the currency table.
    TQuery q = DM().Query("UPDATE tbTransactions SET CurrencyRate=CurrencyRate/:BaseCurrencyRate");
    q->bind(":BaseCurrencyRate", r);
    q->exec();
  }
  tx.Commit();
}

// The base currency's symbol comes first, then the others by name, so the first entry can serve as
// the default choice in a list.
QStringList CurrencySymbols() {
  TQuery q = DM().Query(
      "SELECT CurrencySymbol, IsBaseCurrency<>0 FROM tbCurrency "
      "ORDER BY IsBaseCurrency DESC, CurrencySymbolKey");
  std::vector<std::pair<bool, QString>> rows;
  while (q->executeStep()) rows.emplace_back(q->getColumn(1).getInt() != 0, ColumnText(q->getColumn(0)));
  std::stable_sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) {
    return x.first != y.first ? x.first : CompareNames(x.second, y.second) < 0;
  });
  QStringList out;
  for (const auto& r : rows) out << r.second;
  return out;
}

// ---------------------------------------------------------------- accounts

const QStringList& AccountTypes() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const QStringList types = {
      QStringLiteral("Asset"),        QStringLiteral("Bank"),
      QStringLiteral("Cash"),         QStringLiteral("Checking"),
      QStringLiteral("Credit Card"),  QStringLiteral("Employee Stock Option"),
      QStringLiteral("Home"),         QStringLiteral("Investment"),
      QStringLiteral("Liability"),    QStringLiteral("Line of Credit"),
      QStringLiteral("Loan"),         QStringLiteral("Mortgage"),
      QStringLiteral("Other"),        QStringLiteral("Retirement"),
      QStringLiteral("Savings"),      QStringLiteral("Vehicle"),
      QStringLiteral("Watch")};
  return types;
}

std::vector<TAccountRow> AccountList() {
  // The left join keeps an account whose currency row is not found; its symbol column is then
  // NULL.
  TQuery q = DM().Query(
      "SELECT tbAccount.AccountId, tbAccount.AccountDescription, tbAccount.RecordDescription, "
      "tbCurrency.CurrencySymbol, tbAccount.Type FROM tbAccount "
      "LEFT JOIN tbCurrency ON tbAccount.CurrencyID=tbCurrency.CurrencyID "
      "ORDER BY tbAccount.AccountDescriptionKey, tbAccount.Type COLLATE NOCASE, "
      "tbAccount.RecordDescription COLLATE NOCASE");
  // Type is needed only as a sort key and is not put into the row, so it travels beside it until
  // the sort is done.
  std::vector<std::pair<QString, TAccountRow>> typed;  // Type, row
  while (q->executeStep()) {
    TAccountRow r;
    r.AccountId = q->getColumn(0).getInt();
    r.AccountDescription = ColumnText(q->getColumn(1));
    r.RecordDescription = ColumnText(q->getColumn(2));
    r.CurrencySymbol = ColumnText(q->getColumn(3));
    typed.emplace_back(ColumnText(q->getColumn(4)), r);
  }
  // Compares by account name, then Type, then RecordDescription; each later key counts only when
  // the earlier ones are equal.
  std::stable_sort(typed.begin(), typed.end(), [](const auto& x, const auto& y) {
    int c = CompareNames(x.second.AccountDescription, y.second.AccountDescription);
    if (c == 0) c = CompareNames(x.first, y.first);
    if (c == 0) c = CompareNames(x.second.RecordDescription, y.second.RecordDescription);
    return c < 0;
  });
  std::vector<TAccountRow> rows;
  for (auto& t : typed) rows.push_back(std::move(t.second));
  return rows;
}

// Mode "NEW" inserts; any other mode updates the account found by oldName. All three texts must be
// filled in, and the chosen currency symbol is turned into its id before either statement.
bool SaveAccount(const QString& mode, const QString& oldName, const QString& currencySymbol,
                 const QString& typeWord, const QString& newName) {
  if (newName.isEmpty() || typeWord.isEmpty() || currencySymbol.isEmpty()) {
    ShowUserMessage(QStringLiteral("You have not entered all account details."), 1);
    return false;
  }
  const std::int32_t currencyId =
      IdByName(QStringLiteral("tbCurrency"), QStringLiteral("CurrencyID"),
               QStringLiteral("CurrencySymbol"), currencySymbol);
  if (mode == QLatin1String("NEW")) {
    TQuery q = DM().Query(
        "INSERT INTO tbAccount (AccountDescription, RecordDescription, CurrencyID) "
        "VALUES (:AccountDescription, :RecordDescription, :CurrencyID)");
    q->bind(":AccountDescription", Utf8(newName));
    // The type word goes into RecordDescription, not into the Type column that AccountList sorts
    // by.
    q->bind(":RecordDescription", Utf8(typeWord));
    q->bind(":CurrencyID", currencyId);
    q->exec();
  } else {
    TQuery q = DM().Query(
        "UPDATE tbAccount SET AccountDescription=:AccountDescription, "
        "RecordDescription=:RecordDescription, CurrencyId=:CurrencyId "
        "WHERE AccountDescriptionKey=:OldAccountDescription");
    q->bind(":AccountDescription", Utf8(newName));
    q->bind(":RecordDescription", Utf8(typeWord));
    q->bind(":CurrencyId", currencyId);
    // The old name selects the row and the new name is written to it, so a rename works in one
    // statement.
    q->bind(":OldAccountDescription", NameKeyUtf8(oldName));
    q->exec();
  }
  return true;
}

// Deletes in the order partners, own transactions, account. If account 3 holds transaction 10
// linked to 11 in account 5, the first statement removes 11, the second 10 and the third the
// account.
void DeleteAccount(std::int32_t accountId) {
  TStoreTransaction tx;
  {
    // The other half of each transfer lives in another account; a row without
    // a partner names 0, which is no transaction.
    TQuery q = DM().Query(
        "DELETE FROM tbTransactions WHERE TransactionId IN "
        "(SELECT LinkedTransactionID FROM tbTransactions "
        "WHERE AccountId=:AccountId AND LinkedTransactionID<>0)");
    q->bind(":AccountId", accountId);
    q->exec();
  }
  {
    // Must follow the partner delete, which reads the links from these very rows; once they are
    // gone the other halves could no longer be found.
    TQuery q = DM().Query("DELETE FROM tbTransactions WHERE AccountId=:AccountId");
    q->bind(":AccountId", accountId);
    q->exec();
  }
  {
    TQuery q = DM().Query("DELETE FROM tbAccount WHERE AccountId=:AccountId");
    q->bind(":AccountId", accountId);
    q->exec();
  }
  tx.Commit();
}

// ---------------------------------------------------------------- payees and categories

TItemTable ItemTable(TItemKind kind) {
  // The fields are table, key column and name column, in that order. These names go into SQL text,
  // so they must match the schema.
  if (kind == TItemKind::Category)
    return {QStringLiteral("tbCategory"), QStringLiteral("CategoryId"),
            QStringLiteral("CategoryDescription")};
  return {QStringLiteral("tbPayee"), QStringLiteral("PayeeId"), QStringLiteral("PayeeName")};
}

const QStringList& BudgetFrequencies() {
  // The position of each entry is its index into the days table of FrequencyDays. Insert, remove
  // or reorder entries in both places together.
  static const QStringList list = {
      QStringLiteral(" "),        QStringLiteral("Daily"),    QStringLiteral("Weekly"),
      QStringLiteral("2 Weeks"),  QStringLiteral("4 Weeks"),  QStringLiteral("Monthly"),
      QStringLiteral("2 Months"), QStringLiteral("3 Months"), QStringLiteral("4 Months"),
      QStringLiteral("6 Months"), QStringLiteral("Yearly"),   QStringLiteral("2 Years")};
  return list;
}

int FrequencyDays(const QString& frequency) {
  // Months count as 30 days and years as 365. "3 Months" is at index 7 and so gives 90.
  static const int days[] = {0, 1, 7, 14, 28, 30, 60, 90, 120, 180, 365, 730};
  const int i = BudgetFrequencies().indexOf(frequency);
  // The lookup is exact and case-sensitive. Unknown text gives 0 like the blank entry, which
  // DailyBudget treats as no budget.
  return i < 0 ? 0 : days[i];
}

bool ItemExists(const QString& table, const QString& nameColumn, const QString& name) {
  // Validates the names before any SQL is built from them; an unknown pair throws instead of
  // returning false.
  const TItemTable t = CheckedItemTable(table, nameColumn);
  TQuery q = DM().Query("SELECT 1 FROM " + SqlIdentifier(t.table) + " WHERE " +
                        NameKeyColumn(t.nameColumn) + "=:Name LIMIT 1");
  q->bind(":Name", NameKeyUtf8(name));
  return q->executeStep();
}

// The checks run in the order duplicate, empty name, negative amount. The first that fails shows
// its message and returns false with nothing written.
bool InsertItem(const QString& table, const QString& nameColumn, const QString& name,
                const QString& frequency, Money amount, bool expense) {
  const TItemTable t = CheckedItemTable(table, nameColumn);
  if (ItemExists(table, nameColumn, name)) {
    ShowUserMessage(QStringLiteral("Item already exists."), 1);
    return false;
  }
  if (name.isEmpty()) {
    ShowUserMessage(QStringLiteral("Enter item description please."), 1);
    return false;
  }
  // Money() is zero, so a budget of 0 is allowed and only negative amounts are refused.
  if (amount < Money()) {
    ShowUserMessage(QStringLiteral("Please set a proper budget amount."), 1);
    return false;
  }
  TQuery q = DM().Query("INSERT INTO " + SqlIdentifier(t.table) + " (" +
                        SqlIdentifier(t.nameColumn) +
                        ", Type, Amt, Frequency) VALUES (:Name, :Type, :Amt, :Frequency)");
  q->bind(":Name", Utf8(name));
  q->bind(":Type", Utf8(TypeWord(expense)));
  // Stored as a whole number of ticks; ItemRows shows an amount only if the column holds an
  // integer.
  q->bind(":Amt", static_cast<int64_t>(amount.Ticks()));
  q->bind(":Frequency", Utf8(FrequencyOrBlank(frequency)));
  q->exec();
  return true;
}

// The row is selected by oldName, so pass the name as it was before the edit. True means that the
// checks passed and the statement ran, not that a row matched.
bool UpdateItem(const QString& table, const QString& nameColumn, const QString& newName,
                const QString& frequency, Money amount, bool expense, const QString& oldName) {
  const TItemTable t = CheckedItemTable(table, nameColumn);
  if (newName.isEmpty()) {
    ShowUserMessage(QStringLiteral("Enter item description please."), 1);
    return false;
  }
  if (amount < Money()) {
    ShowUserMessage(QStringLiteral("Please set a proper budget amount."), 1);
    return false;
  }
  const std::string col = SqlIdentifier(t.nameColumn);
  TQuery q = DM().Query("UPDATE " + SqlIdentifier(t.table) + " SET " + col +
                        "=:Name, Type=:Type, Amt=:Amt, Frequency=:Frequency WHERE " +
                        NameKeyColumn(t.nameColumn) + "=:OldName");
  q->bind(":Name", Utf8(newName));
  q->bind(":Type", Utf8(TypeWord(expense)));
  q->bind(":Amt", static_cast<int64_t>(amount.Ticks()));
  q->bind(":Frequency", Utf8(FrequencyOrBlank(frequency)));
  q->bind(":OldName", NameKeyUtf8(oldName));
  q->exec();
  return true;
}

// Counts through a subquery on the name key, so if several items share that key their transactions
// are added together. ItemUseCountById counts for a single row.
int ItemUseCount(const QString& table, const QString& nameColumn, const QString& name) {
  const TItemTable t = CheckedItemTable(table, nameColumn);
  const std::string key = SqlIdentifier(t.key);
  TQuery q = DM().Query("SELECT count(*) FROM tbTransactions WHERE " + key + " IN (SELECT " + key +
                        " FROM " + SqlIdentifier(t.table) + " WHERE " +
                        NameKeyColumn(t.nameColumn) + "=:Name)");
  q->bind(":Name", NameKeyUtf8(name));
  return q->executeStep() ? q->getColumn(0).getInt() : 0;
}

int ItemUseCountById(TItemKind kind, std::int32_t id) {
  const TItemTable t = ItemTable(kind);
  TQuery q = DM().Query("SELECT count(*) FROM tbTransactions WHERE " + SqlIdentifier(t.key) +
                        "=:Id");
  q->bind(":Id", id);
  return q->executeStep() ? q->getColumn(0).getInt() : 0;
}

// Returns the row that stands for "no item". It may insert that row, so callers that go on to use
// the id call it inside their own transaction.
std::int32_t EmptyItemId(TItemKind kind) {
  const TItemTable t = ItemTable(kind);
  const std::int32_t id = IdByName(t.table, t.key, t.nameColumn, QString());
  // A negative id means that no row was found; MoveItemTransactions relies on the same convention.
  if (id >= 0) return id;
  // A file that lost its empty row gets it back: transactions without an
  // item must point at a row that every register joins.
  DM().Exec("INSERT INTO " + SqlIdentifier(t.table) + " (" + SqlIdentifier(t.nameColumn) +
            ", Type, Amt, Frequency) VALUES (NULL, 'Expense', 0, ' ')");
  // This is the rowid of the connection's latest insert, so no other insert may come between the
  // two calls.
  return static_cast<std::int32_t>(DM().Db().getLastInsertRowid());
}

// Deletes by name and keeps the transactions, which move to the empty item first.
void DeleteItem(const QString& table, const QString& nameColumn, const QString& name) {
  const TItemTable t = CheckedItemTable(table, nameColumn);
  const std::string condition = NameKeyColumn(t.nameColumn) + "=:Name";
  const std::string bound = NameKeyUtf8(name);
  TStoreTransaction tx;
  // Fetched inside the transaction, so that an empty row created here is committed together with
  // the changes that need it.
  const std::int32_t emptyId = EmptyItemId(KindOf(t));
  // Must precede the delete: the condition looks the items up in their own table, and afterwards
  // it would match nothing and leave transactions with the id of a deleted item.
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
  // The empty row is where the transactions go, so it is never deleted here. The commit below
  // still runs, which keeps the row if EmptyItemId has just created it.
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
  TQuery q = DM().Query("SELECT " + col + ", Type, Amt, Frequency FROM " +
                        SqlIdentifier(t.table) + " ORDER BY Type COLLATE NOCASE, " +
                        NameKeyColumn(t.nameColumn));
  std::vector<TItemRow> rows;
  while (q->executeStep()) {
    TItemRow r;
    r.name = ColumnText(q->getColumn(0));
    // The empty-named row only holds transactions without an item, so it is left out of the list.
    if (r.name.isEmpty()) continue;
    r.type = ColumnText(q->getColumn(1));
    const SQLite::Column amt = q->getColumn(2);
    // A NULL or otherwise non-integer amount is shown as "0" and not passed to ColumnMoney.
    r.amount = amt.isInteger() ? ColumnMoney(amt).PlainText() : QStringLiteral("0");
    r.frequency = ColumnText(q->getColumn(3));
    if (r.frequency.isEmpty()) r.frequency = QStringLiteral(" ");
    rows.push_back(r);
  }
  // Groups by type and sorts by name within each group; the comparison works on the texts already
  // read.
  std::stable_sort(rows.begin(), rows.end(), [](const TItemRow& x, const TItemRow& y) {
    const int c = CompareNames(x.type, y.type);
    return c != 0 ? c < 0 : CompareNames(x.name, y.name) < 0;
  });
  return rows;
}

// Moves the transactions only; the item fromId stays in its table. True is also returned when it
// had no transactions. A database error, in the lookup too, becomes false, while other exceptions
// pass through.
bool MoveItemTransactions(TItemKind kind, std::int32_t fromId, const QString& targetName) {
  const TItemTable t = ItemTable(kind);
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
  // "C" selects the category table and any other text the payee table.
  const bool category = kind == QLatin1String("C");
  TQuery q = DM().Query(category ? "SELECT Amt, Frequency FROM tbCategory WHERE CategoryID=:Id"
                                 : "SELECT Amt, Frequency FROM tbPayee WHERE PayeeID=:Id");
  q->bind(":Id", itemId);
  if (!q->executeStep()) return Money();
  const int days = FrequencyDays(ColumnText(q->getColumn(1)));
  // Leaves before the division when there is no usable frequency, since the divisor would be 0.
  if (days <= 0) return Money();
  // A monthly budget of 30.00 gives 1.00 a day, whatever the real length of the month.
  return ColumnMoney(q->getColumn(0)).DividedBy(days);
}

int DaysInMonth(const QDate& date) { return date.daysInMonth(); }

QDate LastDayOfMonth(const QDate& date) {
  // Starts from day 1, steps a month ahead and one day back: 15 February 2024 becomes 1 February,
  // 1 March, then 29 February. Leap years need no special case.
  return QDate(date.year(), date.month(), 1).addMonths(1).addDays(-1);
}
