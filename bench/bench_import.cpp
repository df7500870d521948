// Importing a generated 100,000-record QIF file into the million-row book,
// parse included, against the bare prepared-insert loop of the same rows, in
// the same run; then the import's peak memory against the file's size,
// measured in a fresh process.
//
// The file: three accounts of the book ("Account 1" and "Account 2" in one
// currency, "Account 6" in the other), one event in ten a transfer between
// two of them written in both sections (the second sight is recognised and
// stored once), 2,000 payees and 200 categories (half of each new to the
// book), a year of dates that overlaps the book's last half year, so the
// check against rows already in the book has work to do.
#include "bench_common.h"
#include "generate_book.h"

#include "engine/uqifimport.h"
#include "engine/utransaction.h"
#include "store/udatamodule.h"
#include "store/ustore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <string>

namespace {

constexpr int kRecords = 100000;
const int kAccounts[3] = {1, 2, 6};

QString QifPath() { return BenchDataPath("import-100k.qif"); }

// A fresh copy of the million-row book at `name`, opened.
void OpenFreshCopy(const char* name) {
  if (DM().Connected()) DM().CloseConnection();
  const QString work = BenchDataPath(name);
  QFile::remove(work);
  if (!QFile::copy(BenchBookPath(1000000), work)) throw std::runtime_error("cannot copy the book");
  if (!OpenDataFile(work)) throw std::runtime_error("cannot open the copy");
}

QByteArray QifDate(const QDate& d) {
  return QStringLiteral("D%1/%2'%3")
      .arg(d.month())
      .arg(d.day(), 2, 10, QLatin1Char(' '))
      .arg(d.year() % 100, 2, 10, QLatin1Char('0'))
      .toLatin1();
}

// Writes the QIF file (needs the book open, for the accounts' rates).
void GenerateQif(const QString& path) {
  double rate[3];
  for (int i = 0; i < 3; ++i) rate[i] = AccountCurrencyOf(kAccounts[i]).rate;
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> pick(0, 2), payee(1, 2000), category(1, 200), cents(1, 250000),
      tenth(0, 9);
  QByteArray section[3];
  int records = 0;
  const int events = kRecords * 10 / 11;  // a tenth of them transfers, written twice
  for (int e = 0; records < kRecords; ++e) {
    const QDate day = QDate(2024, 7, 1).addDays(static_cast<qint64>(e) * 365 / events);
    const int a = pick(rng);
    const Money amount = Money::FromTicks(-static_cast<std::int64_t>(cents(rng)) * 100);
    const int p = payee(rng), c = category(rng);
    const QByteArray payeeName =
        (p <= 1000 ? QStringLiteral("Payee %1") : QStringLiteral("QIF payee %1"))
            .arg(p, 4, 10, QLatin1Char('0'))
            .toUtf8();
    const QByteArray categoryName =
        (c <= 100 ? QStringLiteral("Category %1") : QStringLiteral("QIF category %1"))
            .arg(c, 3, 10, QLatin1Char('0'))
            .toUtf8();
    const bool transfer = tenth(rng) == 0 && records + 2 <= kRecords;
    QByteArray& s = section[a];
    s += QifDate(day) + "\nT" + amount.Format(2).toLatin1() + "\nP" + payeeName;
    if (e % 3 == 0) s += "\nMNote " + QByteArray::number(e);
    if (e % 2 == 0) s += "\nCX";
    if (transfer) {
      const int b = (a + 1 + tenth(rng) % 2) % 3;
      s += "\nL[" + BookAccountName(kAccounts[b]).toUtf8() + "]\n^\n";
      const Money other = amount.Abs().Converted(rate[a], rate[b]);
      section[b] += QifDate(day) + "\nT" + other.Format(2).toLatin1() + "\nP" + payeeName + "\nL[" +
                    BookAccountName(kAccounts[a]).toUtf8() + "]\n^\n";
      records += 2;
    } else {
      s += "\nL" + categoryName + "\n^\n";
      records += 1;
    }
  }
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error("cannot write the QIF file");
  for (int i = 0; i < 3; ++i) {
    f.write("!Account\nN" + BookAccountName(kAccounts[i]).toUtf8() + "\nTBank\n^\n!Type:Bank\n");
    f.write(section[i]);
  }
}

// The whole import as the window runs it: read, link, process.
TQifImportResult Import() {
  TQifImport imp;
  if (!imp.LoadFile(QifPath())) throw std::runtime_error(imp.Error().toStdString());
  for (size_t i = 0; i < imp.Links().size(); ++i) {
    QString name = imp.Links()[i].fileAccount;
    if (name.startsWith(QLatin1Char('['))) name = name.mid(1, name.size() - 2);
    imp.SetLink(static_cast<int>(i), name);
  }
  TQifImportOptions o;
  o.dateOrder = imp.GuessedDateOrder();
  const TQifImportResult r = imp.Process(o);
  if (!r.Ok()) throw std::runtime_error(r.message.toStdString());
  return r;
}

// The rows (and new payees and categories) the import wrote, for the floor.
struct TRow {
  std::int64_t id, payee, amount, category, account, linked, other, currency;
  double rate;
  std::string date, note, internal, status;
};
struct TItem {
  std::int64_t id;
  std::string name, type;
};
std::vector<TRow> g_rows;
std::vector<TItem> g_payees, g_categories;

std::int64_t MaxId(const char* sql) { return DM().Db().execAndGet(sql).getInt64(); }

void CaptureImportedRows() {
  OpenFreshCopy("import-scratch.tillwick");
  const auto maxT = MaxId("SELECT max(TransactionId) FROM tbTransactions");
  const auto maxP = MaxId("SELECT max(PayeeId) FROM tbPayee");
  const auto maxC = MaxId("SELECT max(CategoryId) FROM tbCategory");
  const TQifImportResult r = Import();
  std::printf(
      "import: %d stored, %d skipped as in the book, %d transfers seen twice, %d payees and %d "
      "categories made\n",
      r.imported, r.skippedDuplicates, r.transfersSeenTwice, r.payeesCreated, r.categoriesCreated);
  {
    SQLite::Statement q(
        DM().Db(),
        "SELECT TransactionId, PayeeId, Amount, CategoryId, AccountId, LinkedTransactionID, "
        "OtherAccountID, CurrencyID, CurrencyRate, TransactionDate, strNote, InternalDescription, "
        "Status FROM tbTransactions WHERE TransactionId>? ORDER BY TransactionId");
    q.bind(1, static_cast<int64_t>(maxT));
    while (q.executeStep())
      g_rows.push_back(
          {q.getColumn(0).getInt64(), q.getColumn(1).getInt64(), q.getColumn(2).getInt64(),
           q.getColumn(3).getInt64(), q.getColumn(4).getInt64(), q.getColumn(5).getInt64(),
           q.getColumn(6).getInt64(), q.getColumn(7).getInt64(), q.getColumn(8).getDouble(),
           q.getColumn(9).getString(), q.getColumn(10).getString(), q.getColumn(11).getString(),
           q.getColumn(12).getString()});
  }
  auto items = [](const char* sql, std::int64_t after, std::vector<TItem>& out) {
    SQLite::Statement q(DM().Db(), sql);
    q.bind(1, static_cast<int64_t>(after));
    while (q.executeStep())
      out.push_back(
          {q.getColumn(0).getInt64(), q.getColumn(1).getString(), q.getColumn(2).getString()});
  };
  items("SELECT PayeeId, PayeeName, Type FROM tbPayee WHERE PayeeId>?", maxP, g_payees);
  items("SELECT CategoryId, CategoryDescription, Type FROM tbCategory WHERE CategoryId>?", maxC,
        g_categories);
  DM().CloseConnection();
}

void BM_QifImport100k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    OpenFreshCopy("import-work.tillwick");
    state.ResumeTiming();
    benchmark::DoNotOptimize(Import());
    state.PauseTiming();
    DM().CloseConnection();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(g_rows.size());
}

// The same rows with one prepared insert in a loop, every id already known
// (both halves of a transfer written with their links, no update), the new
// payees and categories made beforehand.
void BM_BareInsertImportRows(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    OpenFreshCopy("import-bare.tillwick");
    {
      TStoreTransaction tx;
      SQLite::Statement p(DM().Db(),
                          "INSERT INTO tbPayee (PayeeId, PayeeName, Type) VALUES (?, ?, ?)");
      for (const auto& i : g_payees) {
        p.bind(1, static_cast<int64_t>(i.id));
        p.bind(2, i.name);
        p.bind(3, i.type);
        p.exec();
        p.reset();
      }
      SQLite::Statement c(
          DM().Db(),
          "INSERT INTO tbCategory (CategoryId, CategoryDescription, Type) VALUES (?, ?, ?)");
      for (const auto& i : g_categories) {
        c.bind(1, static_cast<int64_t>(i.id));
        c.bind(2, i.name);
        c.bind(3, i.type);
        c.exec();
        c.reset();
      }
      tx.Commit();
    }
    std::optional<SQLite::Statement> insert;
    insert.emplace(DM().Db(),
                   "INSERT INTO tbTransactions (TransactionId, CompanyId, TransactionDate, "
                   "PayeeId, Amount, strNote, "
                   "CategoryId, AccountId, LinkedTransactionID, InternalDescription, "
                   "OtherAccountID, CurrencyID, "
                   "CurrencyRate, Status) VALUES (?,1,?,?,?,?,?,?,?,?,?,?,?,?)");
    state.ResumeTiming();
    DM().Exec("BEGIN IMMEDIATE");
    SQLite::Statement& ins = *insert;
    for (const auto& r : g_rows) {
      ins.bind(1, static_cast<int64_t>(r.id));
      ins.bind(2, r.date);
      ins.bind(3, static_cast<int64_t>(r.payee));
      ins.bind(4, static_cast<int64_t>(r.amount));
      ins.bind(5, r.note);
      ins.bind(6, static_cast<int64_t>(r.category));
      ins.bind(7, static_cast<int64_t>(r.account));
      ins.bind(8, static_cast<int64_t>(r.linked));
      ins.bind(9, r.internal);
      ins.bind(10, static_cast<int64_t>(r.other));
      ins.bind(11, static_cast<int64_t>(r.currency));
      ins.bind(12, r.rate);
      ins.bind(13, r.status);
      ins.exec();
      ins.reset();
    }
    DM().Exec("COMMIT");
    state.PauseTiming();
    insert.reset();
    DM().CloseConnection();
    state.ResumeTiming();
  }
}

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return -1;
}

// Run in a process of its own: the peak resident memory the import adds,
// from reading the file to the commit, and SQLite's share of it.
int MeasureMemory() {
  TMyDataModule dm;
  OpenFreshCopy("import-memory.tillwick");
  {
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";  // the peak starts again from the present size
  }
  const long before = StatusKb("VmRSS:");
  sqlite3_int64 sqliteBefore = sqlite3_memory_used();
  sqlite3_memory_highwater(1);
  Import();
  const long peak = StatusKb("VmHWM:");
  const sqlite3_int64 sqlitePeak = sqlite3_memory_highwater(0);
  std::printf("%ld %lld\n", (peak - before) * 1024L,
              static_cast<long long>(sqlitePeak - sqliteBefore));
  DM().CloseConnection();
  return 0;
}

}  // namespace

// Each side three times; the ratio uses the fastest.
TW_FASTEST_OF(BM_QifImport100k, 1, 3);
TW_FASTEST_OF(BM_BareInsertImportRows, 1, 3);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--memory") return MeasureMemory();
  benchmark::Initialize(&argc, argv);
  const int prepared = RunOnDataModule(
      true,
      [] {
        EnsureBenchBook(1000000);
        if (!QFile::exists(QifPath())) {
          OpenFreshCopy("import-scratch.tillwick");
          GenerateQif(QifPath());
          DM().CloseConnection();
        }
        CaptureImportedRows();
        return true;
      },
      [](const TRatioReporter& reporter) {
        reporter.PrintRatio("QIF import 100k records (parse included) / bare prepared inserts",
                            "BM_QifImport100k", "BM_BareInsertImportRows", 2.0);
      });
  if (prepared != 0) return prepared;
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory")});
  child.waitForFinished(-1);
  long long peak = 0, sqlitePeak = 0;
  if (std::sscanf(child.readAllStandardOutput().constData(), "%lld %lld", &peak, &sqlitePeak) ==
      2) {
    const double size = static_cast<double>(QFile(QifPath()).size());
    std::printf("%-62s %6.2f  (goal <= 10.0)\n", "QIF import peak memory added / file size",
                peak / size);
    std::printf(
        "  file %.1f MB, peak added %.1f MB, of it SQLite (page cache and statements) %.1f MB\n",
        size / 1e6, peak / 1e6, sqlitePeak / 1e6);
  } else {
    std::printf("memory: the measuring process failed: %s\n",
                child.readAllStandardError().constData());
  }
  for (const char* f : {"import-work.tillwick", "import-bare.tillwick", "import-scratch.tillwick",
                        "import-memory.tillwick"})
    QFile::remove(BenchDataPath(f));
  return 0;
}
