/*
 * Writes and reads the rows of tbTransactions, keeping a transfer as two rows that name each
 * other. A full write resolves names to ids, takes the account's currency and rate, checks the
 * balance room, and packs everything into a TRowValues that BindRow binds for insert and update
 * alike. The second row of a transfer is derived from the first by OtherHalf, so the halves cannot
 * differ in date, payee, category, note or status. Status changes and deletions skip all this and
 * run one keyed statement on each half.
 */
#include "engine/utransaction.h"

#include "engine/ulookups.h"
#include "store/udatamodule.h"

namespace {

const QString kPayeeTable = QStringLiteral("tbPayee");
const QString kCategoryTable = QStringLiteral("tbCategory");
const QString kAccountTable = QStringLiteral("tbAccount");

constexpr const char* kInsertSql =
    "INSERT INTO tbTransactions (CompanyId, TransactionDate, PayeeId, Amount, strNote, "
    "CategoryId, AccountId, LinkedTransactionID, InternalDescription, OtherAccountID, "
    "CurrencyID, CurrencyRate, Status) VALUES (:CompanyId, :TransactionDate, :PayeeId, :Amount, "
    ":strNote, :CategoryId, :AccountId, :LinkedTransactionID, :InternalDescription, "
    ":OtherAccountID, :CurrencyID, :CurrencyRate, :Status)";

// Apart from :TransactionId, which UpdateRow binds itself, the parameter names must be those of
// the insert, since BindRow serves both. SQLiteCpp throws when a name is bound that the statement
// lacks, so a new column goes into both texts and into BindRow together.
constexpr const char* kUpdateSql =
    "UPDATE tbTransactions SET TransactionDate=:TransactionDate, PayeeId=:PayeeId, "
    "Amount=:Amount, strNote=:strNote, Status=:Status, CategoryId=:CategoryId, "
    "AccountId=:AccountId, LinkedTransactionID=:LinkedTransactionID, "
    "OtherAccountID=:OtherAccountID, InternalDescription=:InternalDescription, "
    "CurrencyID=:CurrencyID, CurrencyRate=:CurrencyRate "
    "WHERE CompanyId=:CompanyId AND TransactionId=:TransactionId";

// The rate is looked up at the time of the write. An update therefore replaces the rate stored in
// the row with the present one, while a mere status change keeps it.
TAccountCurrency CurrencyOf(std::int32_t accountId) {
  const std::int32_t id = AccountCurrencyId(accountId);
  return {id, CurrencyRateById(id)};
}

std::string IsoDate(const QDate& d) {
  // Qt turns an invalid date into an empty string, which would be stored without complaint and
  // could not be read back as a date.
  if (!d.isValid()) throw EConvertError("The transaction has no valid date.");
  return d.toString(Qt::ISODate).toStdString();
}

// The columns every row write binds, from one row's values.
struct TRowValues {
  // ValuesOf fills these fields by position. Six of them in a row share one type, so swapping two
  // would still compile and put ids into the wrong columns.
  std::string date;
  std::int32_t payeeId, categoryId, accountId, linkedId, otherAccountId, currencyId;
  double rate;
  Money amount;
  std::string note, internal, status;
};

void BindRow(SQLite::Statement& q, const TRowValues& v) {
  // Every row write passes here: the bound holds whatever route the amount took.
  CheckStoredAmount(v.amount);
  q.bind(":CompanyId", 1);
  q.bind(":TransactionDate", v.date);
  q.bind(":PayeeId", v.payeeId);
  // Stored as a whole number of ticks, so the amount never passes through floating point on its
  // way into the row.
  q.bind(":Amount", static_cast<int64_t>(v.amount.Ticks()));
  q.bind(":strNote", v.note);
  q.bind(":CategoryId", v.categoryId);
  q.bind(":AccountId", v.accountId);
  q.bind(":LinkedTransactionID", v.linkedId);
  q.bind(":InternalDescription", v.internal);
  q.bind(":OtherAccountID", v.otherAccountId);
  q.bind(":CurrencyID", v.currencyId);
  q.bind(":CurrencyRate", v.rate);
  q.bind(":Status", v.status);
}

TRowValues ValuesOf(const TTransaction& t, const TAccountCurrency& cur) {
  return {IsoDate(t.TransactionDate),
          t.PayeeId,
          t.CategoryId,
          t.AccountId,
          t.LinkedTransactionID,
          t.OtherAccountID,
          cur.id,
          cur.rate,
          t.Amount,
          t.strNote.toStdString(),
          t.InternalDescription.toStdString(),
          t.Status.toStdString()};
}

std::int32_t InsertRow(const TRowValues& v) {
  TMyDataModule& dm = DM();
  TQuery q = dm.Query(kInsertSql);
  BindRow(*q, v);
  // No other insert may come between this and the reading of the id, because SQLite remembers just
  // the latest one of the connection.
  q->exec();
  // The id of exactly the row just written.
  return static_cast<std::int32_t>(dm.Db().getLastInsertRowid());
}

void UpdateRow(std::int32_t id, const TRowValues& v) {
  TQuery q = DM().Query(kUpdateSql);
  BindRow(*q, v);
  q->bind(":TransactionId", id);
  q->exec();
}

// The other half of a transfer: the same entry seen from the other account.
TRowValues OtherHalf(const TRowValues& half, std::int32_t halfId, const TAccountCurrency& otherCur,
                     Money otherAmount) {
  // Starting from a copy keeps the shared columns equal. The accounts then change places: a half
  // in account 3 pointing to 7 yields a row in account 7 pointing to 3, linked to halfId and with
  // its own currency, rate and amount.
  TRowValues o = half;
  o.accountId = half.otherAccountId;
  o.otherAccountId = half.accountId;
  o.linkedId = halfId;
  o.currencyId = otherCur.id;
  o.rate = otherCur.rate;
  o.amount = otherAmount;
  return o;
}

}  // namespace

// Widens to 128 bits before negating, because -2^63 has no positive counterpart in 64 bits; its
// magnitude 2^63 fits the result.
unsigned __int128 Magnitude(Money m) {
  const std::int64_t t = m.Ticks();
  return t < 0 ? static_cast<unsigned __int128>(-static_cast<__int128>(t))
               : static_cast<unsigned __int128>(t);
}

// The names win: ids already in the record are overwritten, so changing an id without its name has
// no effect. OtherAccountID and LinkedTransactionID are not looked up and must be set by the
// caller.
void ResolveTransactionIds(TTransaction& t) {
  t.PayeeId =
      IdByName(kPayeeTable, QStringLiteral("PayeeId"), QStringLiteral("PayeeName"), t.PayeeName);
  t.CategoryId = IdByName(kCategoryTable, QStringLiteral("CategoryId"),
                          QStringLiteral("CategoryDescription"), t.CategoryDescription);
  t.AccountId = IdByName(kAccountTable, QStringLiteral("AccountId"),
                         QStringLiteral("AccountDescription"), t.AccountDescription);
}

TAccountCurrency AccountCurrencyOf(std::int32_t accountId) { return CurrencyOf(accountId); }

std::int32_t InsertTransaction(TTransaction t) {
  ResolveTransactionIds(t);
  const TAccountCurrency cur = CurrencyOf(t.AccountId);
  CheckBalanceRoom(t.AccountId, Magnitude(t.Amount));
  if (!t.IsTransfer()) return InsertResolvedTransaction(t, cur, cur, Money());
  // A transfer moves the magnitude from the record's account to the other,
  // whatever the sign handed over.
  const TAccountCurrency otherCur = CurrencyOf(t.OtherAccountID);
  const Money other = t.Amount.Abs().Converted(cur.rate, otherCur.rate);
  // Both accounts are checked before the first row is written, so a refusal here leaves no lone
  // half behind.
  CheckBalanceRoom(t.OtherAccountID, Magnitude(other));
  return InsertResolvedTransaction(t, cur, otherCur, other);
}

std::int32_t InsertResolvedTransaction(const TTransaction& t, const TAccountCurrency& cur,
                                       const TAccountCurrency& otherCur, Money otherAmount) {
  TRowValues source = ValuesOf(t, cur);
  if (!t.IsTransfer()) return InsertRow(source);
  // Both +50 and -50 become -50 here, and OtherHalf receives the positive side separately.
  source.amount = -t.Amount.Abs();
  const std::int32_t firstId = InsertRow(source);
  const std::int32_t secondId = InsertRow(OtherHalf(source, firstId, otherCur, otherAmount.Abs()));

  // The first row cannot know its partner's id until the second exists. With ids 41 and 42, row 42
  // is inserted already linked to 41, and this statement then links 41 to 42.
  TQuery link = DM().Query(
      "UPDATE tbTransactions SET LinkedTransactionID=:LinkedTransactionID "
      "WHERE CompanyId=:CompanyId AND TransactionId=:TransactionId");
  link->bind(":LinkedTransactionID", secondId);
  link->bind(":CompanyId", 1);
  link->bind(":TransactionId", firstId);
  link->exec();
  return firstId;
}

bool UpdateTransaction(TTransaction t) {
  ResolveTransactionIds(t);
  const TAccountCurrency cur = CurrencyOf(t.AccountId);
  CheckBalanceRoom(t.AccountId, Magnitude(t.Amount));
  const TRowValues row = ValuesOf(t, cur);
  UpdateRow(t.TransactionID, row);
  if (t.IsTransfer()) {
    const TAccountCurrency otherCur = CurrencyOf(t.OtherAccountID);
    // Unlike an insert, an update keeps the sign it is given, because the record may be either
    // half. Editing the receiving half, with a positive amount, thus writes a negative one to the
    // source row.
    const Money otherAmount = -t.Amount.Converted(cur.rate, otherCur.rate);
    CheckBalanceRoom(t.OtherAccountID, Magnitude(otherAmount));
    UpdateRow(t.LinkedTransactionID, OtherHalf(row, t.TransactionID, otherCur, otherAmount));
  }
  return true;
}

// Runs a statement keyed on :CompanyId and :TransactionId for the row and,
// for a transfer, again for its other half.
static void ExecOnBothHalves(TQuery& q, const TTransaction& t) {
  q->bind(":CompanyId", 1);
  q->bind(":TransactionId", t.TransactionID);
  q->exec();
  if (t.IsTransfer()) {
    // SQLite refuses new bindings on a statement that has run until it is reset. The reset keeps
    // the old bindings, so :CompanyId, and :Status where the statement has it, still apply to the
    // second run.
    q->reset();
    q->bind(":TransactionId", t.LinkedTransactionID);
    q->exec();
  }
}

bool SetTransactionStatus(const TTransaction& t, const QString& status) {
  TQuery q = DM().Query(
      "UPDATE tbTransactions SET Status=:Status "
      "WHERE CompanyId=:CompanyId AND TransactionId=:TransactionId");
  q->bind(":Status", status.toStdString());
  ExecOnBothHalves(q, t);
  return true;
}

// Both ids come from the record and not from the table, so the second half can still be found once
// the first is gone. The record must therefore carry its InternalDescription and
// LinkedTransactionID as stored.
bool DeleteTransaction(TTransaction t) {
  TQuery q = DM().Query(
      "DELETE FROM tbTransactions WHERE CompanyId=:CompanyId AND TransactionId=:TransactionId");
  ExecOnBothHalves(q, t);
  return true;
}

bool FetchTransaction(std::int32_t id, TTransaction& t) {
  // The left joins keep a row whose payee, category or account id matches nothing, such as -1; an
  // inner join would report it as not found.
  TQuery q = DM().Query(
      "SELECT t.TransactionId, t.TransactionDate, t.PayeeId, t.CategoryId, t.strNote, "
      "t.CurrencyID, t.CurrencyRate, t.Amount, t.AccountId, t.LinkedTransactionID, "
      "t.InternalDescription, t.OtherAccountID, t.Status, p.PayeeName, c.CategoryDescription, "
      "a.AccountDescription FROM tbTransactions t "
      "LEFT JOIN tbPayee p ON p.PayeeId=t.PayeeId "
      "LEFT JOIN tbCategory c ON c.CategoryId=t.CategoryId "
      "LEFT JOIN tbAccount a ON a.AccountId=t.AccountId "
      "WHERE t.CompanyId=:CompanyId AND t.TransactionId=:TransactionId");
  q->bind(":CompanyId", 1);
  q->bind(":TransactionId", id);
  if (!q->executeStep()) return false;
  TTransaction r;
  // Column numbers follow the order of the SELECT list, so a column inserted in its middle shifts
  // those after it.
  r.TransactionID = q->getColumn(0).getInt();
  r.TransactionDate = QDate::fromString(ColumnText(q->getColumn(1)), Qt::ISODate);
  r.PayeeId = q->getColumn(2).getInt();
  r.CategoryId = q->getColumn(3).getInt();
  r.strNote = ColumnText(q->getColumn(4));
  r.CurrencyID = q->getColumn(5).getInt();
  r.CurrencyRate = q->getColumn(6).getDouble();
  r.Amount = ColumnMoney(q->getColumn(7));
  r.AccountId = q->getColumn(8).getInt();
  r.LinkedTransactionID = q->getColumn(9).getInt();
  r.InternalDescription = ColumnText(q->getColumn(10));
  r.OtherAccountID = q->getColumn(11).getInt();
  r.Status = ColumnText(q->getColumn(12));
  r.PayeeName = ColumnText(q->getColumn(13));
  r.CategoryDescription = ColumnText(q->getColumn(14));
  r.AccountDescription = ColumnText(q->getColumn(15));
  // Copied only once every column has been read, so an exception on the way also leaves t as it
  // was.
  t = r;
  return true;
}

bool TransactionExists(std::int32_t id) {
  TQuery q = DM().Query("SELECT 1 FROM tbTransactions WHERE TransactionId=:TransactionId");
  q->bind(":TransactionId", id);
  return q->executeStep();
}
