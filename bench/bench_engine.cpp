// Engine benchmarks on generated books, each paired with the bare SQLite work
// it stands on, measured in the same run; the ratios are printed at the end.
#include "bench_common.h"
#include "generate_book.h"

#include "engine/ulookups.h"
#include "engine/uregisterquery.h"
#include "engine/utransaction.h"
#include "store/udatamodule.h"
#include "store/ustore.h"
#include "store/usettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <optional>
#include <random>

namespace {

// Times four jobs on books: loading one account's month, opening a data file, and inserting
// 100,000 rows through the engine and through plain SQL. The benchmarks share the data module's
// single connection, which Open points at the wanted book. The read benchmarks leave it open for
// the next one, while the opening and insert benchmarks close it themselves. Main prepares the
// books before any timing and afterwards looks up the measured times by run name to print the
// ratios.
const QDate kFirst(2024, 12, 1);
const QDate kLast(2024, 12, 31);

// Keeps the connection when it is already on this path, so repeated calls for one book cost
// nothing. Only the path is compared: a file replaced under the same name goes unnoticed unless
// the connection was closed first.
void Open(const QString& path) {
  if (DM().Connected() && DM().ConnectionPath() == path) return;
  if (!OpenDataFile(path)) throw std::runtime_error("cannot open " + path.toStdString());
}

// ------------------------------------------------------------- month load

void BM_EngineMonthLoad(benchmark::State& state) {
  Open(BenchBookPath(state.range(0)));
  const QString name = BookAccountName(1);
  size_t rows = 0;
  for (auto _ : state) {
    TMonthLoad m = LoadAccountMonth(1, name, kFirst, kLast);
    rows = m.rows.size();
    benchmark::DoNotOptimize(m);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

// The same rows and sums with bare indexed statements: the month's rows with
// names, the plain sum of every earlier row, the sum of all rows.
void BM_BareMonthLoad(benchmark::State& state) {
  // The statements are prepared once, ahead of the loop, so an iteration pays only for binding,
  // stepping and reading.
  Open(BenchBookPath(state.range(0)));
  SQLite::Database& db = DM().Db();
  SQLite::Statement rowsQ(
      db,
      "SELECT t.TransactionId, t.TransactionDate, p.PayeeName, c.CategoryDescription, "
      "t.strNote, t.Amount, t.Status, t.InternalDescription FROM tbTransactions t "
      "JOIN tbPayee p ON t.PayeeId=p.PayeeId JOIN tbCategory c ON t.CategoryId=c.CategoryId "
      "WHERE t.AccountId=?1 AND t.TransactionDate>=?2 AND t.TransactionDate<=?3 "
      "ORDER BY t.TransactionDate, t.TransactionId");
  SQLite::Statement before(
      db, "SELECT SUM(Amount) FROM tbTransactions WHERE AccountId=?1 AND TransactionDate<?2");
  SQLite::Statement all(db, "SELECT SUM(Amount) FROM tbTransactions WHERE AccountId=?1");
  for (auto _ : state) {
    long long n = 0;
    rowsQ.bind(1, 1);
    // These texts must name the same month as kFirst and kLast, or the two sides would read
    // different rows. ISO dates sort as text in date order, so plain comparisons select the range.
    rowsQ.bind(2, "2024-12-01");
    rowsQ.bind(3, "2024-12-31");
    while (rowsQ.executeStep()) {
      n += rowsQ.getColumn(0).getInt() + rowsQ.getColumn(5).getInt64();
      benchmark::DoNotOptimize(rowsQ.getColumn(1).getText());
      benchmark::DoNotOptimize(rowsQ.getColumn(2).getText());
      benchmark::DoNotOptimize(rowsQ.getColumn(3).getText());
      benchmark::DoNotOptimize(rowsQ.getColumn(4).getText());
    }
    // A stepped statement must be reset before it can be bound again in the next iteration.
    rowsQ.reset();
    before.bind(1, 1);
    before.bind(2, "2024-12-01");
    // A SUM without GROUP BY yields one row even when nothing matches; its NULL then reads as 0,
    // so the step needs no check.
    before.executeStep();
    n += before.getColumn(0).getInt64();
    before.reset();
    all.bind(1, 1);
    all.executeStep();
    n += all.getColumn(0).getInt64();
    all.reset();
    benchmark::DoNotOptimize(n);
  }
}

// ------------------------------------------------------------- opening

void BM_OpenDataFile(benchmark::State& state) {
  const QString path = BenchBookPath(state.range(0));
  // Drops whatever an earlier benchmark left open, so the first iteration also starts unconnected.
  // The close inside the loop is part of the measured time.
  DM().CloseConnection();
  for (auto _ : state) {
    if (!OpenDataFile(path)) state.SkipWithError("open failed");
    DM().CloseConnection();
  }
}

// ------------------------------------------------------------- inserts

constexpr int kInsertRows = 100000;

// The fixed seed gives both insert benchmarks the same rows. They carry account, payee and
// category names but no ids.
std::vector<TTransaction> InsertRows() {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> account(1, 10), payee(1, 2000), category(1, 200),
      cents(1, 50000);
  std::vector<TTransaction> rows;
  rows.reserve(kInsertRows);
  for (int i = 0; i < kInsertRows; ++i) {
    TTransaction t;
    t.AccountDescription = BookAccountName(account(rng));
    // 300 rows share a day: row 299 is still 1 January 2025, row 300 is 2 January, and the last
    // row, 99999, falls 333 days after the first, on 30 November.
    t.TransactionDate = QDate(2025, 1, 1).addDays(i / 300);
    t.PayeeName = QStringLiteral("Payee %1").arg(payee(rng), 4, 10, QLatin1Char('0'));
    t.CategoryDescription =
        QStringLiteral("Category %1").arg(category(rng), 3, 10, QLatin1Char('0'));
    // Each amount is negative, from -100 to -5,000,000 ticks.
    t.Amount = Money::FromTicks(-static_cast<std::int64_t>(cents(rng)) * 100);
    rows.push_back(t);
  }
  return rows;
}

// A fresh copy of a book with the setup lists and no rows, for each run.
QString FreshSetupBook() {
  const QString seed =
      QStringLiteral(TW_BENCH_DATA) + QStringLiteral("/setup-s%1g2.tillwick").arg(kSchemaVersion);
  // The seed is generated once and then reused; its name holds the schema version, so a new
  // version gets a new seed.
  if (!QFile::exists(seed)) {
    TBookShape s;
    s.rows = 0;
    GenerateBook(seed, s);
    DM().CloseConnection();
  }
  const QString work = QStringLiteral(TW_BENCH_DATA) + QStringLiteral("/insert-work.tillwick");
  // QFile::copy refuses to overwrite, so the previous run's work file has to go first.
  QFile::remove(work);
  QFile::copy(seed, work);
  return work;
}

void BM_EngineInsert100k(benchmark::State& state) {
  const auto rows = InsertRows();
  for (auto _ : state) {
    state.PauseTiming();
    Open(FreshSetupBook());
    state.ResumeTiming();
    // One transaction spans all the inserts, and its commit is inside the timed part, as on the
    // bare side.
    TStoreTransaction tx;
    for (const auto& t : rows) InsertTransaction(t);
    tx.Commit();
    state.PauseTiming();
    // The work file has the same path every time, so without this close the next Open would return
    // early and keep the old connection.
    DM().CloseConnection();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kInsertRows);
}

// The same rows through one prepared insert with the ids already known.
void BM_BareInsert100k(benchmark::State& state) {
  auto rows = InsertRows();
  for (auto _ : state) {
    state.PauseTiming();
    Open(FreshSetupBook());
    // Looking up ids and formatting dates stay outside the timing, leaving only the inserts and
    // the commit to measure.
    for (auto& t : rows) ResolveTransactionIds(t);
    // Held in an optional so that the statement can be destroyed at a chosen point inside the
    // iteration.
    std::optional<SQLite::Statement> insert;
    insert.emplace(
        DM().Db(),
        "INSERT INTO tbTransactions (CompanyId, TransactionDate, PayeeId, Amount, strNote, "
        "CategoryId, AccountId, LinkedTransactionID, InternalDescription, OtherAccountID, "
        "CurrencyID, CurrencyRate, Status) VALUES (1,?,?,?,?,?,?,0,'',0,?,?,' ')");
    std::vector<std::string> dates;
    for (const auto& t : rows)
      dates.push_back(t.TransactionDate.toString(Qt::ISODate).toStdString());
    state.ResumeTiming();
    DM().Exec("BEGIN IMMEDIATE");
    SQLite::Statement& ins = *insert;
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto& t = rows[i];
      ins.bind(1, dates[i]);
      ins.bind(2, t.PayeeId);
      ins.bind(3, static_cast<int64_t>(t.Amount.Ticks()));
      ins.bind(4, "");
      ins.bind(5, t.CategoryId);
      ins.bind(6, t.AccountId);
      // Accounts 1 to 5 get currency 1 at rate 1.0 and the others currency 2 at 0.9, so account 7
      // is written with 2 and 0.9.
      ins.bind(7, t.AccountId <= 5 ? 1 : 2);
      ins.bind(8, t.AccountId <= 5 ? 1.0 : 0.9);
      ins.exec();
      ins.reset();
    }
    DM().Exec("COMMIT");
    state.PauseTiming();
    insert.reset();  // finalized before its connection closes
    DM().CloseConnection();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kInsertRows);
}

}  // namespace

BENCHMARK(BM_EngineMonthLoad)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareMonthLoad)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenDataFile)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
// A fixed iteration count becomes part of the run name, as in BM_EngineInsert100k/iterations:3.
// The names passed to PrintRatio must match it, because a ratio with an unknown name is silently
// left out.
BENCHMARK(BM_EngineInsert100k)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareInsert100k)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // With false, times are kept under full run names, which keeps the 10,000 and 1,000,000 row runs
  // of one function apart.
  return RunOnDataModule(
      false,
      [] {
        return PrepareBenchBooks({10000, 1000000});
      },
      [](const TRatioReporter& reporter) {
        reporter.PrintRatio("month load, 1M book: engine / bare SQLite",
                            "BM_EngineMonthLoad/1000000", "BM_BareMonthLoad/1000000", 2.0);
        // The larger book has 100 times the rows, yet the goal allows the month load only 1.5
        // times the time.
        reporter.PrintRatio("month load, engine: 1M book / 10k book", "BM_EngineMonthLoad/1000000",
                            "BM_EngineMonthLoad/10000", 1.5);
        reporter.PrintRatio("insert 100k: InsertTransaction / bare prepared insert",
                            "BM_EngineInsert100k/iterations:3", "BM_BareInsert100k/iterations:3",
                            3.0);
        reporter.PrintRatio("open: 1M book / 10k book", "BM_OpenDataFile/1000000",
                            "BM_OpenDataFile/10000", 1.5);
      });
}
