#include "generate_book.h"

#include "bench_common.h"

#include "engine/utransaction.h"
#include "store/udatamodule.h"
#include "store/ustore.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <random>
#include <stdexcept>

QString BookAccountName(int n) { return QStringLiteral("Account %1").arg(n); }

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

  std::mt19937 rng(shape.seed);
  TStoreTransaction tx;
  dm.Exec("DELETE FROM tbAccount");
  dm.Exec("INSERT INTO tbCurrency (CurrencySymbol, InternationalCurrencySymbol, CurrencyRate, IsBaseCurrency) "
          "VALUES ('E', 'EUR', 0.9, 0)");
  {
    // Account n has id n, so transfers can name their target by number.
    TQuery q = dm.Query("INSERT INTO tbAccount (AccountId, AccountDescription, RecordDescription, CurrencyID) VALUES (?, ?, 'Bank', ?)");
    for (int a = 1; a <= shape.accounts; ++a) {
      q->bind(1, a);
      q->bind(2, BookAccountName(a).toStdString());
      q->bind(3, a <= shape.accounts / 2 ? 1 : 2);
      q->exec();
      q->reset();
    }
  }
  {
    TQuery q = dm.Query("INSERT INTO tbPayee (PayeeName, Type, Amt, Frequency) VALUES (?, ?, 0, ' ')");
    for (int p = 1; p <= shape.payees; ++p) {
      q->bind(1, QStringLiteral("Payee %1").arg(p, 4, 10, QLatin1Char('0')).toStdString());
      q->bind(2, p % 10 ? "Expense" : "Income");
      q->exec();
      q->reset();
    }
  }
  {
    TQuery q = dm.Query("INSERT INTO tbCategory (CategoryDescription, Type, Amt, Frequency) VALUES (?, ?, ?, ?)");
    for (int c = 1; c <= shape.categories; ++c) {
      q->bind(1, QStringLiteral("Category %1").arg(c, 3, 10, QLatin1Char('0')).toStdString());
      q->bind(2, c % 10 ? "Expense" : "Income");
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
    t.CategoryDescription = QStringLiteral("Category %1").arg(category(rng), 3, 10, QLatin1Char('0'));
    const int k = kind(rng);
    t.Amount = Money::FromTicks(static_cast<std::int64_t>(cents(rng)) * 100);
    if (k == 0 && written + 2 <= shape.rows) {
      t.InternalDescription = kTransfer;
      t.OtherAccountID = acc % shape.accounts + 1;
      written += 2;
    } else {
      if (k > 6) t.Amount = -t.Amount;  // mostly payments
      written += 1;
    }
    if (k % 7 == 3) t.Status = TransactionStatus::Cleared;
    t.strNote = k % 5 == 0 ? QStringLiteral("note %1").arg(written) : QString();
    InsertTransaction(t);
  }
  WriteSettingNumber(SettingColumn::DefaultAccountId, 1);
  tx.Commit();
}

// ------------------------------------------------------------- cached books

QString BenchBookPath(long long rows) {
  return QStringLiteral(TW_BENCH_DATA) +
         QStringLiteral("/book-s%1g2-%2.tillwick").arg(kSchemaVersion).arg(rows);
}

void EnsureBenchBook(long long rows) {
  const QString path = BenchBookPath(rows);
  if (QFile::exists(path)) return;
  QDir().mkpath(QStringLiteral(TW_BENCH_DATA));
  std::fprintf(stderr, "Generating %s ...\n", qPrintable(path));
  const QString tmp = path + QStringLiteral(".part");
  QFile::remove(tmp);
  GenerateBook(tmp, ShapeWithSameDensity(rows));
  DM().CloseConnection();
  QFile::rename(tmp, path);
}
