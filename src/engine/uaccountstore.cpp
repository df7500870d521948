/*
 * Reads, saves and deletes account rows with SQL on the open data module. Lists are sorted twice,
 * once by the database and once by CompareNames. A save checks its words first, turns the currency
 * symbol into an id and then runs one INSERT or UPDATE. A delete runs several statements that
 * depend on their order, so they share one transaction that is committed at the end.
 */
#include "engine/uaccountstore.h"

#include "engine/ulookups.h"
#include "store/udatamodule.h"
#include "store/uprompt.h"
#include "store/ustore.h"
#include "store/uschema.h"

#include <algorithm>

namespace {

std::string Utf8(const QString& s) { return s.toStdString(); }

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QStringList& AccountTypes() {
  static const QStringList types = {
      QStringLiteral("Asset"),       QStringLiteral("Bank"),
      QStringLiteral("Cash"),        QStringLiteral("Checking"),
      QStringLiteral("Credit Card"), QStringLiteral("Employee Stock Option"),
      QStringLiteral("Home"),        QStringLiteral("Investment"),
      QStringLiteral("Liability"),   QStringLiteral("Line of Credit"),
      QStringLiteral("Loan"),        QStringLiteral("Mortgage"),
      QStringLiteral("Other"),       QStringLiteral("Retirement"),
      QStringLiteral("Savings"),     QStringLiteral("Vehicle"),
      QStringLiteral("Watch")};
  return types;
}

std::vector<TAccountRow> AccountList() {
  TQuery q = DM().Query(
      "SELECT tbAccount.AccountId, tbAccount.AccountDescription, tbAccount.RecordDescription, "
      "tbCurrency.CurrencySymbol, tbAccount.Type FROM tbAccount "
      "LEFT JOIN tbCurrency ON tbAccount.CurrencyID=tbCurrency.CurrencyID "
      "ORDER BY tbAccount.AccountDescriptionKey, tbAccount.Type COLLATE NOCASE, "
      "tbAccount.RecordDescription COLLATE NOCASE");
  // Type is kept beside the row because TAccountRow has no field for it and the sort below still
  // needs it.
  std::vector<std::pair<QString, TAccountRow>> typed;  // Type, row
  while (q->executeStep()) {
    TAccountRow r;
    r.AccountId = q->getColumn(0).getInt();
    r.AccountDescription = ColumnText(q->getColumn(1));
    r.RecordDescription = ColumnText(q->getColumn(2));
    r.CurrencySymbol = ColumnText(q->getColumn(3));
    typed.emplace_back(ColumnText(q->getColumn(4)), r);
  }
  // SQLite's NOCASE folds only the letters A to Z, so the rows are put in order again with
  // CompareNames, by name, Type and RecordDescription. The sort is stable: rows that tie on these
  // three stay as the query gave them.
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

TSaveOutcome SaveAccount(TDetailsMode mode, const QString& oldName, const QString& currencySymbol,
                         const QString& typeWord, const QString& newName) {
  if (newName.isEmpty() || typeWord.isEmpty() || currencySymbol.isEmpty()) {
    return TSaveOutcome::Refused(QStringLiteral("You have not entered all account details."));
  }
  const std::int32_t currencyId =
      IdByName(QStringLiteral("tbCurrency"), QStringLiteral("CurrencyID"),
               QStringLiteral("CurrencySymbol"), currencySymbol);
  if (mode == TDetailsMode::New) {
    TQuery q = DM().Query(
        "INSERT INTO tbAccount (AccountDescription, RecordDescription, CurrencyID) "
        "VALUES (:AccountDescription, :RecordDescription, :CurrencyID)");
    q->bind(":AccountDescription", Utf8(newName));
    q->bind(":RecordDescription", Utf8(typeWord));
    q->bind(":CurrencyID", currencyId);
    q->exec();
  } else {
    // oldName counts only here and is matched through its key. SQLite ignores case in column names
    // but not in parameter names, so the binds below must spell :CurrencyId as this statement
    // does.
    TQuery q = DM().Query(
        "UPDATE tbAccount SET AccountDescription=:AccountDescription, "
        "RecordDescription=:RecordDescription, CurrencyId=:CurrencyId "
        "WHERE AccountDescriptionKey=:OldAccountDescription");
    q->bind(":AccountDescription", Utf8(newName));
    q->bind(":RecordDescription", Utf8(typeWord));
    q->bind(":CurrencyId", currencyId);
    q->bind(":OldAccountDescription", NameKeyUtf8(oldName));
    q->exec();
  }
  return {};
}

void DeleteAccount(std::int32_t accountId) {
  TStoreTransaction tx;
  {
    // The other half of each transfer lives in another account; a row without
    // a partner names 0, which is no transaction.
    TQuery q = DM().Query(
        "DELETE FROM tbTransactions WHERE TransactionId IN "
        "(SELECT LinkedTransactionID FROM tbTransactions "
        "WHERE AccountId=:AccountId AND LinkedTransactionID<>0)");
    // Must run while the account's own rows still exist, since the subquery finds the partners
    // through them. If row 10 of this account is linked to row 11 of another, this removes 11 and
    // the next statement removes 10.
    q->bind(":AccountId", accountId);
    q->exec();
  }
  {
    TQuery q = DM().Query("DELETE FROM tbTransactions WHERE AccountId=:AccountId");
    q->bind(":AccountId", accountId);
    q->exec();
  }
  // What statement imports kept for the account goes with it (a deleted
  // transaction keeps its row; a deleted account keeps nothing). A saved CSV
  // mapping stays, by its name, and no longer names the account.
  for (const char* sql : {"DELETE FROM tbImportedRow WHERE AccountId=:AccountId",
                          "DELETE FROM tbStatementLink WHERE AccountId=:AccountId",
                          "UPDATE tbCsvMapping SET AccountId=-1 WHERE AccountId=:AccountId"}) {
    TQuery q = DM().Query(sql);
    q->bind(":AccountId", accountId);
    q->exec();
  }
  {
    TQuery q = DM().Query("DELETE FROM tbAccount WHERE AccountId=:AccountId");
    q->bind(":AccountId", accountId);
    q->exec();
  }
  // The braces above end each query before this point. An exception from one of the statements
  // leaves without reaching the Commit.
  tx.Commit();
}
