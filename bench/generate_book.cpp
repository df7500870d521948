/*
 * Fills SQLite books with made-up accounts, payees, categories and transactions for the
 * benchmarks, and keeps them on disk between runs. The current-format book goes through the shared
 * data module and InsertTransaction, while the version-1 book is written as raw rows on a
 * connection of its own. Both take their random numbers from the shape's seed in the same order
 * (account, payee, category, kind, cents), so changes to one loop usually belong in the other too.
 * The Ensure functions build a missing book under a temporary name and rename it when complete.
 */
#include "generate_book.h"

#include "bench_common.h"

#include "engine/utransaction.h"
#include "store/udatamodule.h"
#include "store/ustore.h"

#include <QDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <QFile>
#include <cstdio>
#include <random>
#include <stdexcept>

QString BookAccountName(int n) { return QStringLiteral("Account %1").arg(n); }

// The day span shrinks or grows with the row count, so a month holds about as many rows in a small
// book as in the full one: half the rows give half the days. Below 31 days the span is held at 31,
// and the density falls.
TBookShape ShapeWithSameDensity(long long rows) {
  TBookShape s;
  const TBookShape full;
  s.rows = rows;
  s.days = static_cast<int>(static_cast<long double>(full.days) * rows / full.rows);
  if (s.days < 31) s.days = 31;
  return s;
}

void GenerateBook(const QString& path, const TBookShape& shape) {
  CreateDatabaseFromSchema(path);
  TMyDataModule& dm = DM();
  dm.CloseConnection();
  dm.SetConnectionPath(path);
  dm.OpenConnection();
  dm.TrustConnectionPath();

  // A fixed seed repeats the same book, but the standard leaves the distributions' algorithm to
  // the library, so another standard library may produce different rows.
  std::mt19937 rng(shape.seed);
  // One transaction spans all the inserts; otherwise SQLite would commit each statement
  // separately.
  TStoreTransaction tx;
  // Clears the ids, so that numbering from 1 cannot collide with accounts the schema brought
  // along.
  dm.Exec("DELETE FROM tbAccount");
  dm.Exec(
      "INSERT INTO tbCurrency (CurrencySymbol, InternationalCurrencySymbol, CurrencyRate, "
      "IsBaseCurrency) "
      "VALUES ('E', 'EUR', 0.9, 0)");
  {
    // Account n has id n, so transfers can name their target by number.
    TQuery q = dm.Query(
        "INSERT INTO tbAccount (AccountId, AccountDescription, RecordDescription, CurrencyID) "
        "VALUES (?, ?, 'Bank', ?)");
    for (int a = 1; a <= shape.accounts; ++a) {
      q->bind(1, a);
      q->bind(2, BookAccountName(a).toStdString());
      // The lower half of the accounts uses currency 1 and the rest currency 2; with 5 accounts, 1
      // and 2 get the first and 3 to 5 the second.
      q->bind(3, a <= shape.accounts / 2 ? 1 : 2);
      q->exec();
      // SQLite refuses new bindings on a stepped statement until it is reset.
      q->reset();
    }
  }
  {
    TQuery q =
        dm.Query("INSERT INTO tbPayee (PayeeName, Type, Amt, Frequency) VALUES (?, ?, 0, ' ')");
    for (int p = 1; p <= shape.payees; ++p) {
      // Padded to four digits, so 1 gives "Payee 0001", the literal name the window benchmark
      // types in.
      q->bind(1, QStringLiteral("Payee %1").arg(p, 4, 10, QLatin1Char('0')).toStdString());
      q->bind(2, p % 10 ? "Expense" : "Income");
      q->exec();
      q->reset();
    }
  }
  {
    TQuery q = dm.Query(
        "INSERT INTO tbCategory (CategoryDescription, Type, Amt, Frequency) VALUES (?, ?, ?, ?)");
    for (int c = 1; c <= shape.categories; ++c) {
      q->bind(1, QStringLiteral("Category %1").arg(c, 3, 10, QLatin1Char('0')).toStdString());
      q->bind(2, c % 10 ? "Expense" : "Income");
      // Every fourth category has a monthly amount, independent of its type: 4 is a monthly
      // expense, 10 an income without an amount, 20 a monthly income.
      q->bind(3, static_cast<int64_t>(c % 4 ? 0 : 3000000));
      q->bind(4, c % 4 ? " " : "Monthly");
      q->exec();
      q->reset();
    }
  }

  std::uniform_int_distribution<int> account(1, shape.accounts);
  std::uniform_int_distribution<int> payee(1, shape.payees);
  std::uniform_int_distribution<int> category(1, shape.categories);
  std::uniform_int_distribution<int> cents(1, 50000);
  std::uniform_int_distribution<int> kind(0, 49);
  // Both ends count: 31 days ending on 31 December start on 1 December.
  const QDate first = shape.lastDay.addDays(-(shape.days - 1));
  long long written = 0;
  while (written < shape.rows) {
    // Dates rise with the rows, as a real book grows.
    const QDate day = first.addDays(static_cast<int>(written * shape.days / shape.rows));
    TTransaction t;
    const int acc = account(rng);
    t.AccountDescription = BookAccountName(acc);
    t.TransactionDate = day;
    t.PayeeName = QStringLiteral("Payee %1").arg(payee(rng), 4, 10, QLatin1Char('0'));
    t.CategoryDescription =
        QStringLiteral("Category %1").arg(category(rng), 3, 10, QLatin1Char('0'));
    const int k = kind(rng);
    t.Amount = Money::FromTicks(static_cast<std::int64_t>(cents(rng)) * 100);
    // One kind in 50 is a transfer, which counts as two rows. With a single row left it becomes an
    // ordinary entry, so the total never passes shape.rows.
    if (k == 0 && written + 2 <= shape.rows) {
      t.InternalDescription = kTransfer;
      // The next account, wrapping at the end: of 10 accounts, 9 pays into 10 and 10 into 1.
      t.OtherAccountID = acc % shape.accounts + 1;
      written += 2;
    } else {
      if (k > 6) t.Amount = -t.Amount;  // mostly payments
      written += 1;
    }
    // Kinds 3, 10, 17 and so on up to 45, 7 of the 50; kind 0 is not among them, so transfers stay
    // uncleared.
    if (k % 7 == 3) t.Status = TransactionStatus::Cleared;
    t.strNote = k % 5 == 0 ? QStringLiteral("note %1").arg(written) : QString();
    InsertTransaction(t);
  }
  WriteSettingNumber(SettingColumn::DefaultAccountId, 1);
  tx.Commit();
}

void GenerateVersion1Book(const QString& path, const TBookShape& shape) {
  if (QFile::exists(path)) throw std::runtime_error("the file exists already");
  QFile schemaFile(QStringLiteral(TW_SCHEMA_V1_PATH));
  if (!schemaFile.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read " TW_SCHEMA_V1_PATH);
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  // SQLite looks up custom collations per connection, so they must be registered before any
  // statement that uses one.
  RegisterCollations(db);
  // A negative size is in KiB, so this allows a 64 MiB page cache.
  db.exec("PRAGMA cache_size=-65536");
  // Schema, version number and rows are committed together. The schema script must not begin a
  // transaction itself, since SQLite does not nest them.
  db.exec("BEGIN");
  db.exec(schemaFile.readAll().toStdString());
  db.exec("PRAGMA user_version=1");
  db.exec("DELETE FROM tbAccount");
  db.exec(
      "INSERT INTO tbCurrency (CurrencySymbol, InternationalCurrencySymbol, CurrencyRate, "
      "IsBaseCurrency) "
      "VALUES ('E', 'EUR', 0.9, 0)");
  {
    SQLite::Statement q(db,
                        "INSERT INTO tbAccount (AccountId, AccountDescription, RecordDescription, "
                        "CurrencyID) VALUES (?, ?, 'Bank', ?)");
    for (int a = 1; a <= shape.accounts; ++a) {
      q.bind(1, a);
      q.bind(2, BookAccountName(a).toStdString());
      q.bind(3, a <= shape.accounts / 2 ? 1 : 2);
      q.exec();
      q.reset();
    }
  }
  {
    SQLite::Statement q(
        db,
        "INSERT INTO tbPayee (PayeeId, PayeeName, Type, Amt, Frequency) VALUES (?, ?, ?, 0, ' ')");
    for (int p = 1; p <= shape.payees; ++p) {
      q.bind(1, p + 1);  // id 1 is the template's empty row
      q.bind(2, QStringLiteral("Payee %1").arg(p, 4, 10, QLatin1Char('0')).toStdString());
      q.bind(3, p % 10 ? "Expense" : "Income");
      q.exec();
      q.reset();
    }
  }
  {
    SQLite::Statement q(db,
                        "INSERT INTO tbCategory (CategoryId, CategoryDescription, Type, Amt, "
                        "Frequency) VALUES (?, ?, ?, ?, ?)");
    for (int c = 1; c <= shape.categories; ++c) {
      q.bind(1, c + 1);
      q.bind(2, QStringLiteral("Category %1").arg(c, 3, 10, QLatin1Char('0')).toStdString());
      q.bind(3, c % 10 ? "Expense" : "Income");
      q.bind(4, static_cast<int64_t>(c % 4 ? 0 : 3000000));
      q.bind(5, c % 4 ? " " : "Monthly");
      q.exec();
      q.reset();
    }
  }
  SQLite::Statement ins(
      db,
      "INSERT INTO tbTransactions (TransactionId, CompanyId, TransactionDate, PayeeId, Amount, "
      "strNote, CategoryId, AccountId, LinkedTransactionID, InternalDescription, "
      "OtherAccountID, CurrencyID, CurrencyRate, Status) "
      "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // Must follow the same half-and-half split as the accounts' CurrencyID above and the currency
  // bound in write.
  auto rate = [&](int acc) { return acc <= shape.accounts / 2 ? 1.0 : 0.9; };
  auto write = [&](long long id, const std::string& date, int payee, std::int64_t amount,
                   const std::string& note, int category, int acc, long long linked, bool transfer,
                   int other, const char* status) {
    ins.bind(1, static_cast<int64_t>(id));
    ins.bind(2, date);
    ins.bind(3, payee);
    ins.bind(4, static_cast<int64_t>(amount));
    ins.bind(5, note);
    ins.bind(6, category);
    ins.bind(7, acc);
    ins.bind(8, static_cast<int64_t>(linked));
    ins.bind(9, transfer ? "Transfer" : "");
    ins.bind(10, other);
    ins.bind(11, acc <= shape.accounts / 2 ? 1 : 2);
    ins.bind(12, rate(acc));
    ins.bind(13, status);
    ins.exec();
    ins.reset();
  };
  std::mt19937 rng(shape.seed);
  std::uniform_int_distribution<int> account(1, shape.accounts);
  std::uniform_int_distribution<int> payee(1, shape.payees);
  std::uniform_int_distribution<int> category(1, shape.categories);
  std::uniform_int_distribution<int> cents(1, 50000);
  std::uniform_int_distribution<int> kind(0, 49);
  const QDate first = shape.lastDay.addDays(-(shape.days - 1));
  long long written = 0;
  while (written < shape.rows) {
    const std::string date = first.addDays(static_cast<int>(written * shape.days / shape.rows))
                                 .toString(Qt::ISODate)
                                 .toStdString();
    const int acc = account(rng);
    // Drawn numbers start at 1 but the stored payee and category ids start at 2, hence the + 1.
    const int p = payee(rng) + 1, c = category(rng) + 1, k = kind(rng);
    std::int64_t amount = static_cast<std::int64_t>(cents(rng)) * 100;
    const char* status = k % 7 == 3 ? "Cleared" : " ";
    const long long id = written + 1;
    if (k == 0 && written + 2 <= shape.rows) {
      const int other = acc % shape.accounts + 1;
      const std::string note = k % 5 == 0 ? "note " + std::to_string(written + 2) : "";
      // The paying side is negative and names id + 1 as its partner; the receiving row below
      // points back. Ids are assigned here, so the link can be written before its target exists.
      write(id, date, p, -amount, note, c, acc, id + 1, true, other, status);
      // The rates differ only where the transfer crosses the halves: with 10 accounts, from 5 to 6
      // and from 10 to 1.
      const Money converted = Money::FromTicks(amount).Converted(rate(acc), rate(other));
      write(id + 1, date, p, converted.Ticks(), note, c, other, id, true, acc, status);
      written += 2;
    } else {
      if (k > 6) amount = -amount;  // mostly payments
      written += 1;
      const std::string note = k % 5 == 0 ? "note " + std::to_string(written) : "";
      write(id, date, p, amount, note, c, acc, 0, false, 0, status);
    }
  }
  db.exec("UPDATE MySettings SET DefaultAccountId=1");
  db.exec("COMMIT");
}

// ------------------------------------------------------------- cached books

QString BenchBookPath(long long rows) {
  // The schema version in the name makes a new schema use a new file. A change to GenerateBook
  // alone does not, so an existing book would be reused with its old content.
  return QStringLiteral(TW_BENCH_DATA) +
         QStringLiteral("/book-s%1g2-%2.tillwick").arg(kSchemaVersion).arg(rows);
}

QString EnsureVersion1BenchBook(long long rows) {
  const QString path =
      QStringLiteral(TW_BENCH_DATA) + QStringLiteral("/book-v1-%1.tillwick").arg(rows);
  if (QFile::exists(path)) return path;
  QDir().mkpath(QStringLiteral(TW_BENCH_DATA));
  std::fprintf(stderr, "Generating %s ...\n", qPrintable(path));
  const QString tmp = path + QStringLiteral(".part");
  // Removes what an interrupted run left behind; GenerateVersion1Book throws if its target exists.
  QFile::remove(tmp);
  GenerateVersion1Book(tmp, ShapeWithSameDensity(rows));
  QFile::rename(tmp, path);
  return path;
}

void EnsureBenchBook(long long rows) {
  const QString path = BenchBookPath(rows);
  if (QFile::exists(path)) return;
  QDir().mkpath(QStringLiteral(TW_BENCH_DATA));
  std::fprintf(stderr, "Generating %s ...\n", qPrintable(path));
  const QString tmp = path + QStringLiteral(".part");
  QFile::remove(tmp);
  GenerateBook(tmp, ShapeWithSameDensity(rows));
  // GenerateBook leaves the data module connected to the temporary file, so the connection must
  // end before the rename.
  DM().CloseConnection();
  QFile::rename(tmp, path);
}

// Stops at the first book that fails and reports it as false instead of throwing; books finished
// before it stay cached.
bool PrepareBenchBooks(std::initializer_list<long long> rows) {
  try {
    for (const long long r : rows) EnsureBenchBook(r);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot make the book: %s\n", e.what());
    return false;
  }
}
