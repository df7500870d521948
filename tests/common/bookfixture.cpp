/*
 * Gives each test a fresh book and small helpers to fill it. SetUp points the installation folder
 * at a temporary one, builds the template there, copies it and opens the copy. The Add helpers
 * then insert rows through that open data module and Count reads them back, so they need SetUp to
 * have succeeded. Entry and Transfer only fill records in memory.
 */
#include "common/bookfixture.h"

#include "store/ustore.h"
#include "store/usettings.h"

#include <QFile>

void TBookTest::SetUp() {
  SetInstallationFolder(folder.Path());
  prompt = std::make_unique<TScriptedPrompt>();
  dm = std::make_unique<TMyDataModule>();
  MakeTemplate();
  bookPath = NewBookFile(QStringLiteral("book.tillwick"));
  ASSERT_TRUE(OpenDataFile(bookPath));
  // Drops what opening the book showed, so a test sees only its own messages. Queued answers are
  // not touched.
  prompt->Clear();
}

void TBookTest::TearDown() {
  // The module goes first: the prompt was installed before it was made, and so also outlives it.
  dm.reset();
  prompt.reset();
}

void TBookTest::MakeTemplate() {
  const QString t = folder.File(QStringLiteral("tillbase.data"));
  if (!QFile::exists(t)) CreateDatabaseFromSchema(t);
}

QString TBookTest::NewBookFile(const QString& name) {
  const QString path = folder.File(name);
  // QFile::copy does not overwrite, so an older file of this name has to go first.
  QFile::remove(path);
  if (!QFile::copy(folder.File(QStringLiteral("tillbase.data")), path))
    throw std::runtime_error("cannot copy the template");
  return path;
}

std::int32_t TBookTest::AddCurrency(const QString& symbol, const QString& international,
                                    double rate, bool base) {
  // The flag is cleared on every row before the insert, which leaves the new currency as the only
  // base.
  if (base) DM().Exec("UPDATE tbCurrency SET IsBaseCurrency=0");
  TQuery q = DM().Query(
      "INSERT INTO tbCurrency (CurrencySymbol, InternationalCurrencySymbol, CurrencyRate, "
      "IsBaseCurrency) VALUES (?, ?, ?, ?)");
  q->bind(1, symbol.toStdString());
  q->bind(2, international.toStdString());
  q->bind(3, rate);
  q->bind(4, base ? 1 : 0);
  q->exec();
  return static_cast<std::int32_t>(DM().Db().getLastInsertRowid());
}

std::int32_t TBookTest::AddAccount(const QString& name, std::int32_t currencyId) {
  TQuery q = DM().Query(
      "INSERT INTO tbAccount (AccountDescription, RecordDescription, CurrencyID) VALUES (?, "
      "'Bank', ?)");
  q->bind(1, name.toStdString());
  q->bind(2, currencyId);
  q->exec();
  return static_cast<std::int32_t>(DM().Db().getLastInsertRowid());
}

TTransaction TBookTest::Entry(const QString& account, const QDate& date, const char* amount,
                              const QString& payee, const QString& category) {
  TTransaction t;
  t.AccountDescription = account;
  t.TransactionDate = date;
  t.Amount = Money::Parse(QString::fromLatin1(amount));
  t.PayeeName = payee;
  t.CategoryDescription = category;
  return t;
}

TTransaction TBookTest::Transfer(const QString& from, std::int32_t toAccountId, const QDate& date,
                                 const char* amount) {
  TTransaction t = Entry(from, date, amount);
  // Payee and category stay empty, and the amount keeps the sign the caller gave it.
  t.InternalDescription = kTransfer;
  t.OtherAccountID = toAccountId;
  return t;
}

void TBookTest::AddPayee(const QString& name, const QString& type) {
  TQuery q =
      DM().Query("INSERT INTO tbPayee (PayeeName, Type, Amt, Frequency) VALUES (?, ?, 0, ' ')");
  q->bind(1, name.toStdString());
  q->bind(2, type.toStdString());
  q->exec();
}

void TBookTest::AddCategory(const QString& name, const QString& type) {
  TQuery q = DM().Query(
      "INSERT INTO tbCategory (CategoryDescription, Type, Amt, Frequency) VALUES (?, ?, 0, ' ')");
  q->bind(1, name.toStdString());
  q->bind(2, type.toStdString());
  q->exec();
}

int TBookTest::Count(const char* table, const char* where) {
  std::string sql = std::string("SELECT count(*) FROM ") + table;
  // The condition is pasted in as it stands: "Type='Income'" on tbPayee runs SELECT count(*) FROM
  // tbPayee WHERE Type='Income'. With null all rows count.
  if (where) sql += std::string(" WHERE ") + where;
  return DM().Db().execAndGet(sql).getInt();
}
