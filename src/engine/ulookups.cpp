/*
 * Answers questions about balances, names, currencies and categories with SQL queries through
 * DM(), and adds a few text helpers and a wait that keeps events flowing. Balances are built from
 * stored month totals, topped up with single transactions when a date falls inside a month. Names
 * are compared through their case-folded key where the column has one. The overloads taking a
 * TNameTable unpack it and call the general forms, which build the SQL. A look-up often feeds the
 * next one, so one step's "not found" value becomes the next step's key.
 */
#include "engine/ulookups.h"

#include "store/uclock.h"
#include "store/udatamodule.h"
#include "store/ustore.h"
#include "engine/umoney.h"
#include "store/uschema.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace {

// March 2024 becomes 202403. Compared as numbers these keep calendar order across years: 202312 is
// below 202401.
int YearMonth(const QDate& d) { return d.year() * 100 + d.month(); }

// ISO dates compare as text in date order, which the range conditions on TransactionDate rely on.
std::string IsoDate(const QDate& d) {
  if (!d.isValid()) throw EConvertError("Invalid date.");
  return d.toString(Qt::ISODate).toStdString();
}

}  // namespace

namespace {

// The amounts a statement returns in its first column, summed in C++ with
// checked adds: a balance beyond 64 bits is refused with a message, not
// wrapped or read as a real number.
Money SumOfRows(TQuery& q) {
  // No rows leave the total at zero.
  Money total;
  while (q->executeStep()) total += ColumnMoney(q->getColumn(0));
  return total;
}

}  // namespace

// Adds the month totals rather than the transactions, so the result depends on tbMonthTotals being
// in step with tbTransactions.
Money CurrentBalance(std::int32_t accountId) {
  TQuery q = DM().Query("SELECT Total FROM tbMonthTotals WHERE AccountId=:AccountId");
  q->bind(":AccountId", accountId);
  return SumOfRows(q);
}

Money PreviousBalance(std::int32_t accountId, const QDate& date) {
  // Made first, so that an invalid date throws before any query is built from it.
  const std::string iso = IsoDate(date);
  // Whole months come from the month totals; a date that ends its month (the
  // register's opening balance) needs nothing else.
  const bool monthEnd = date.day() == date.daysInMonth();
  Money total;
  {
    // For 31 March 2024 the months up to and including 202403 are summed and nothing else is
    // needed. For 15 March only the months below 202403 are, and the second query adds 1 to 15
    // March.
    TQuery q = DM().Query(
        monthEnd
            ? "SELECT Total FROM tbMonthTotals WHERE AccountId=:AccountId AND YearMonth<=:YearMonth"
            : "SELECT Total FROM tbMonthTotals WHERE AccountId=:AccountId AND "
              "YearMonth<:YearMonth");
    q->bind(":AccountId", accountId);
    q->bind(":YearMonth", YearMonth(date));
    total = SumOfRows(q);
  }
  if (monthEnd) return total;
  // The date's own month up to and including the date.
  TQuery q = DM().Query(
      "SELECT Amount FROM tbTransactions WHERE AccountId=:AccountId "
      "AND TransactionDate>=:FirstDate AND TransactionDate<=:LastDate");
  q->bind(":AccountId", accountId);
  q->bind(":FirstDate", IsoDate(QDate(date.year(), date.month(), 1)));
  q->bind(":LastDate", iso);
  return total + SumOfRows(q);
}

// Month totals of 500 and -300 give 800 here, although the balance is 200. No sum over some of the
// months can be larger in magnitude than this, in whatever order they are added.
unsigned __int128 AccountMovement(std::int32_t accountId) {
  TQuery q = DM().Query("SELECT Total FROM tbMonthTotals WHERE AccountId=:AccountId");
  q->bind(":AccountId", accountId);
  unsigned __int128 sum = 0;
  while (q->executeStep()) {
    const std::int64_t t = ColumnMoney(q->getColumn(0)).Ticks();
    // Widened before the sign is turned, because the magnitude of the lowest 64-bit value does not
    // fit in 64 bits.
    sum += t < 0 ? static_cast<unsigned __int128>(-static_cast<__int128>(t))
                 : static_cast<unsigned __int128>(t);
  }
  return sum;
}

QString BalanceOutOfRangeText(std::int32_t accountId) {
  return QStringLiteral(
             "The balance of the account %1 would leave the range of amounts Tillwick can hold.")
      .arg(NameById(NameTables::Accounts, accountId));
}

// `movement` is in ticks, as the totals are. The test is stricter than the balance itself: months
// of 6 * 10^18 and -6 * 10^18 ticks balance to zero, yet leave no room. A sum of exactly INT64_MAX
// still passes.
void CheckBalanceRoom(std::int32_t accountId, unsigned __int128 movement) {
  if (AccountMovement(accountId) + movement > static_cast<unsigned __int128>(INT64_MAX))
    throw EConvertError(BalanceOutOfRangeText(accountId).toStdString());
}

std::int32_t IdByName(const QString& table, const QString& valueColumn, const QString& nameColumn,
                      const QString& text) {
  // Names match through their case-folded key; other columns as stored.
  const std::string key = NameKeyColumn(nameColumn);
  // Identifiers cannot be bound as parameters, so they go into the SQL through SqlIdentifier,
  // while the name is bound. An empty name needs IS NULL, since "=" never matches a null, and that
  // form has no :Name to bind. Without an ORDER BY, LIMIT 1 does not fix which of several matching
  // rows is returned.
  const std::string sql =
      "SELECT " + SqlIdentifier(valueColumn) + " FROM " + SqlIdentifier(table) + " WHERE " +
      (text.isEmpty() ? SqlIdentifier(nameColumn) + " IS NULL"
                      : (key.empty() ? SqlIdentifier(nameColumn) : key) + "=:Name") +
      " LIMIT 1";
  TQuery q = DM().Query(sql);
  // The bound value must be folded just when the key column is compared; mixing the two forms
  // would miss names.
  if (!text.isEmpty()) q->bind(":Name", key.empty() ? text.toStdString() : NameKeyUtf8(text));
  if (!q->executeStep()) return -1;
  return q->getColumn(0).getInt();
}

QString NameById(const QString& table, const QString& nameColumn, const QString& idColumn,
                 std::int64_t id) {
  TQuery q = DM().Query("SELECT " + SqlIdentifier(nameColumn) + " FROM " + SqlIdentifier(table) +
                        " WHERE " + SqlIdentifier(idColumn) + "=:Id LIMIT 1");
  q->bind(":Id", static_cast<int64_t>(id));
  if (!q->executeStep()) return QString();
  return ColumnText(q->getColumn(0));
}

std::int32_t IdByName(const TNameTable& table, const QString& name) {
  return IdByName(QLatin1String(table.table), QLatin1String(table.idColumn),
                  QLatin1String(table.nameColumn), name);
}

QString NameById(const TNameTable& table, std::int64_t id) {
  return NameById(QLatin1String(table.table), QLatin1String(table.nameColumn),
                  QLatin1String(table.idColumn), id);
}

bool IsExpenseItem(const TNameTable& table, const QString& name) {
  return IsExpenseItem(QLatin1String(table.table), QLatin1String(table.nameColumn), name);
}

QStringList ItemNames(const TNameTable& table) {
  return ItemNames(QLatin1String(table.table), QLatin1String(table.nameColumn));
}

QString UsualCategory(const QString& payeeName) {
  // An unknown payee gives -1, which is passed to the query like any other id. "Most recent" goes
  // by TransactionId: an old-dated transaction entered last decides the category.
  const std::int32_t payeeId = IdByName(NameTables::Payees, payeeName);
  // The payee's most recently stored transaction.
  TQuery q = DM().Query(
      "SELECT CategoryId FROM tbTransactions WHERE PayeeId=:PayeeId "
      "ORDER BY TransactionId DESC LIMIT 1");
  q->bind(":PayeeId", payeeId);
  if (!q->executeStep()) return QString();
  const std::int64_t categoryId = q->getColumn(0).getInt64();
  return NameById(NameTables::Categories, categoryId);
}

QString AccountCurrencySymbol(const QString& accountName) {
  // The general form can fetch any column by name: here the account's CurrencyId instead of the
  // account's own id.
  const std::int32_t currencyId =
      IdByName(QStringLiteral("tbAccount"), QStringLiteral("CurrencyId"),
               QStringLiteral("AccountDescription"), accountName);
  return NameById(NameTables::Currencies, currencyId);
}

// Falls back to currency 1 both when the account is missing and when the stored text is not a
// number.
std::int32_t AccountCurrencyId(std::int32_t accountId) {
  TQuery q = DM().Query("SELECT CurrencyID FROM tbAccount WHERE AccountId=:AccountId LIMIT 1");
  q->bind(":AccountId", accountId);
  if (!q->executeStep()) return 1;
  const SQLite::Column c = q->getColumn(0);
  // SQLite may hold text in this column. Then "2" and "2.0" both give 2, a fraction is cut off,
  // and "abc" gives 1.
  if (c.isInteger()) return c.getInt();
  const QString text = ColumnText(c);
  return IsNumber(text) ? static_cast<std::int32_t>(text.toDouble()) : 1;
}

double AccountCurrencyRate(std::int32_t accountId) {
  return CurrencyRateById(AccountCurrencyId(accountId));
}

double CurrencyRateById(std::int32_t currencyId) {
  TQuery q = DM().Query("SELECT CurrencyRate FROM tbCurrency WHERE CurrencyID=:CurrencyID LIMIT 1");
  q->bind(":CurrencyID", currencyId);
  // A null rate would read as 0; it is taken as 1 instead, the same as a missing row.
  if (!q->executeStep() || q->getColumn(0).isNull()) return 1.0;
  return q->getColumn(0).getDouble();
}

std::optional<bool> CurrencyIsBase(std::int32_t currencyId) {
  TQuery q =
      DM().Query("SELECT IsBaseCurrency FROM tbCurrency WHERE CurrencyID=:CurrencyID LIMIT 1");
  q->bind(":CurrencyID", currencyId);
  if (!q->executeStep()) return std::nullopt;
  const SQLite::Column c = q->getColumn(0);
  // A null flag counts as "not the base currency"; only a missing row gives no value.
  return !c.isNull() && c.getInt() != 0;
}

// Unlike IdByName, an empty name does not look for the null name here. An unknown name gives
// false, and the type must read "Expense" in exactly that case.
bool IsExpenseItem(const QString& table, const QString& nameColumn, const QString& name) {
  const std::string key = NameKeyColumn(nameColumn);
  TQuery q = DM().Query("SELECT Type FROM " + SqlIdentifier(table) + " WHERE " +
                        (key.empty() ? SqlIdentifier(nameColumn) : key) + "=:Name LIMIT 1");
  q->bind(":Name", key.empty() ? name.toStdString() : NameKeyUtf8(name));
  if (!q->executeStep()) return false;
  return ColumnText(q->getColumn(0)) == QLatin1String("Expense");
}

// Names differing only in case compare as equal, so 0 does not mean identical texts.
int CompareNames(const QString& a, const QString& b) {
  const int c = a.compare(b, Qt::CaseInsensitive);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QStringList ItemNames(const QString& table, const QString& nameColumn) {
  const std::string col = SqlIdentifier(nameColumn);
  const std::string key = NameKeyColumn(nameColumn);
  TQuery q = DM().Query("SELECT " + col + ", Type FROM " + SqlIdentifier(table) +
                        " ORDER BY Type COLLATE NOCASE, " + (key.empty() ? col : key));
  std::vector<std::pair<QString, QString>> rows;  // type, name
  while (q->executeStep()) {
    const QString name = ColumnText(q->getColumn(0));
    if (!name.isEmpty()) rows.emplace_back(ColumnText(q->getColumn(1)), name);
  }
  // The sort is stable: rows whose type and name differ only in case keep the order the query gave
  // them.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) {
    const int c = CompareNames(x.first, y.first);
    return c != 0 ? c < 0 : CompareNames(x.second, y.second) < 0;
  });
  QStringList names;
  for (const auto& r : rows) names << r.second;
  return names;
}

void WaitWithMessages(int milliseconds) {
  const int ms = tw::ScaledMs(milliseconds);
  // Without an application object there is no event loop to run, so this merely sleeps.
  if (!QCoreApplication::instance()) {
    tw::SleepMs(milliseconds);
    return;
  }
  // One deadline and one reading of the clock per round: however long the
  // process stalls between rounds, the timer is never asked for a negative
  // interval (which Qt refuses, leaving the loop without an end).
  const long long deadline = tw::NowMs() + ms;
  // If a wait of 100 ms wakes after 98, left becomes 2 and another round follows; at zero or below
  // the loop ends.
  for (long long left = ms; left > 0; left = deadline - tw::NowMs()) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // Slots and user input are handled inside exec, so state the caller relies on may have changed
    // when the wait returns.
    loop.exec();
  }
  // Reached even for a wait of zero, so pending events get one pass in any case.
  QCoreApplication::processEvents();
}

// Removes each occurrence, matching case; `character` may be longer than one character.
QString RemoveCharacter(const QString& text, const QString& character) {
  QString out = text;
  if (!character.isEmpty()) out.remove(character);
  return out;
}

// Takes out carriage returns, line feeds and plain spaces wherever they stand; tabs and no-break
// spaces stay. "1 234" becomes "1234".
QString StripSpacing(const QString& text) {
  QString out = text;
  out.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
  return out;
}

// Drops inner minus signs as well as a leading one: "-12-3" becomes "123".
QString StripSpacingAndMinus(const QString& text) {
  return StripSpacing(text).remove(QLatin1Char('-'));
}
