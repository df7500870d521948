// Importing a generated 100,000-row OFX statement and a 100,000-row CSV file
// into the million-row book, reading and the duplicate check included,
// against the bare prepared-insert loop of the same rows, in the same run;
// then each import's peak memory against its file's size, measured in a
// fresh process.
//
// The rows go to "Account 1" over the book's last year, so the check
// against rows already in the book has work to do; 2,000 payees, half of
// them new to the book.
#include "bench_common.h"
#include "generate_book.h"

#include "engine/uofxhelper.h"
#include "engine/uofxreader.h"
#include "engine/ustatementimport.h"
#include "store/udatamodule.h"
#include "store/ustore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Times statement imports against a bare insert loop, then weighs their memory. The main function
// generates the two statement files if either is missing and runs each import once on a scratch
// copy of the book; the rows stored by the OFX run stay in a global list, which must be filled
// before the insert loop is timed. Every timed pass gets its own fresh copy of the book.
// Afterwards the program starts itself again with a memory flag, once per file, and reads two byte
// counts from the child's output. A second flag prints the time of each step for one file instead.
constexpr int kRows = 100000;
constexpr int kAccount = 1;

QString OfxPath() { return BenchDataPath("statement-100k.ofx"); }
QString CsvPath() { return BenchDataPath("statement-100k.csv"); }

// The connection is closed first because the open file may be the very copy about to be replaced.
// The old copy is removed because QFile::copy does not overwrite an existing file. Work goes to
// the copy, so the generated book stays as it was for the next caller.
void OpenFreshCopy(const char* name) {
  if (DM().Connected()) DM().CloseConnection();
  const QString work = BenchDataPath(name);
  QFile::remove(work);
  if (!QFile::copy(BenchBookPath(1000000), work)) throw std::runtime_error("cannot copy the book");
  if (!OpenDataFile(work)) throw std::runtime_error("cannot open the copy");
}

struct TGenRow {
  QDate day;
  Money amount;
  QByteArray payee;
};

// The fixed seed and the order of the three draws decide the rows, so changing either changes both
// files. A cent is 100 ticks, and about one row in ten is positive. Payee numbers up to 1000
// become names like "Payee 0042", higher ones like "Bank payee 1500".
std::vector<TGenRow> Rows() {
  std::mt19937 rng(17);
  std::uniform_int_distribution<int> payee(1, 2000), cents(1, 250000), sign(0, 9);
  std::vector<TGenRow> rows;
  for (int i = 0; i < kRows; ++i) {
    const int p = payee(rng);
    const std::int64_t c = cents(rng);
    // Integer division spreads the rows evenly over 365 days, about 274 to a day: row 0 falls on 1
    // July 2024 and row 99,999 on day 364, which is 30 June 2025, the end date written in the OFX
    // header.
    rows.push_back({QDate(2024, 7, 1).addDays(static_cast<qint64>(i) * 365 / kRows),
                    Money::FromTicks((sign(rng) == 0 ? c : -c) * 100),
                    (p <= 1000 ? QStringLiteral("Payee %1") : QStringLiteral("Bank payee %1"))
                        .arg(p, 4, 10, QLatin1Char('0'))
                        .toUtf8()});
  }
  return rows;
}

// A short write counts as a failure, and the flush brings out errors of buffered data here, where
// they can still be reported, rather than in the destructor.
void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
      !f.flush())
    throw std::runtime_error("cannot write the statement file");
}

void GenerateFiles() {
  const std::vector<TGenRow> rows = Rows();
  QByteArray ofx =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:1252\r\n\r\n<OFX><SIGNONMSGSRSV1><"
      "SONRS>"
      "<STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20250701<LANGUAGE>ENG</SONRS></"
      "SIGNONMSGSRSV1>"
      "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</"
      "STATUS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>12345678<ACCTTYPE>CHECKING</"
      "BANKACCTFROM>\r\n"
      "<BANKTRANLIST><DTSTART>20240701<DTEND>20250630\r\n";
  QByteArray csv = "Date;Payee;Note;Amount\r\n";
  for (int i = 0; i < kRows; ++i) {
    const TGenRow& r = rows[static_cast<size_t>(i)];
    const QByteArray amount = r.amount.FormatMask(2).toLatin1();
    // Noon at offset -5 is 17:00 UTC, so the posting day is the same in both. The row number makes
    // each FITID unique within the file. Rows 0, 3, 6 and so on carry a memo; the others leave the
    // tag out, while the CSV keeps an empty field in its place.
    ofx += "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>" +
           r.day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "120000[-5:EST]<TRNAMT>" +
           amount + "<FITID>T" + QByteArray::number(i) + "<NAME>" + r.payee +
           (i % 3 == 0 ? "<MEMO>Note " + QByteArray::number(i) : QByteArray()) + "</STMTTRN>\r\n";
    // The semicolon separates the fields, which leaves the comma free as decimal sign: -12.50 in
    // the OFX file is -12,50 here. The replacement works on a copy because it changes the array in
    // place.
    csv += r.day.toString(QStringLiteral("dd.MM.yyyy")).toLatin1() + ";" + r.payee + ";" +
           (i % 3 == 0 ? "Note " + QByteArray::number(i) : QByteArray()) + ";" +
           QByteArray(amount).replace('.', ',') + "\r\n";
  }
  ofx +=
      "</BANKTRANLIST><LEDGERBAL><BALAMT>0<DTASOF>20250630</LEDGERBAL></STMTRS></STMTTRNRS></"
      "BANKMSGSRSV1></OFX>\r\n";
  Write(OfxPath(), ofx);
  Write(CsvPath(), csv);
}

// The whole import as the window runs it: read, account, states, process.
// With `phases`, the time of each step is printed.
TStatementImportResult Import(const QString& path, bool phases = false) {
  TStatementImport imp;
  QElapsedTimer clock;
  clock.start();
  std::clock_t cpu = std::clock();
  // Each call returns the time since the previous one and restarts both clocks. The CPU figure
  // covers all threads of the process, so it can exceed the wall time when work runs in parallel.
  const auto lap = [&] {
    const double wall = static_cast<double>(clock.restart());
    const std::clock_t now = std::clock();
    const double used = 1000.0 * static_cast<double>(now - cpu) / CLOCKS_PER_SEC;
    cpu = now;
    return QStringLiteral("%1 ms (CPU %2 ms)").arg(wall).arg(used, 0, 'f', 0);
  };
  if (!imp.LoadFile(path)) throw std::runtime_error(imp.Error().toStdString());
  const QString read = lap();
  imp.SetAccount(0, kAccount);
  const QString states = lap();
  const TStatementImportResult r = imp.Process();
  if (!r.Ok()) throw std::runtime_error(r.message.toStdString());
  if (phases)
    std::printf("%s: read %s, account and states %s, store %s\n",
                qPrintable(QFileInfo(path).fileName()), qPrintable(read), qPrintable(states),
                qPrintable(lap()));
  return r;
}

// The rows the import wrote, for the floor.
struct TRow {
  // Payee and category are ids and the amount is the stored integer, so the floor binds them back
  // without lookups or conversion.
  std::int64_t payee, amount, category;
  std::string date, note;
};
std::vector<TRow> g_rows;

void CaptureImportedRows() {
  OpenFreshCopy("statement-scratch.tillwick");
  // The highest id before the import marks the border: rows above it are taken as the imported
  // ones.
  const auto maxT =
      DM().Db().execAndGet("SELECT max(TransactionId) FROM tbTransactions").getInt64();
  const TStatementImportResult r = Import(OfxPath(), true);
  std::printf("import: %d stored, %d payees made\n", r.imported, r.payeesCreated);
  {
    // The inner block destroys this statement before the connection is closed, as SQLite wants its
    // statements finalized first.
    SQLite::Statement q(
        DM().Db(),
        "SELECT PayeeId, Amount, CategoryId, TransactionDate, strNote FROM tbTransactions "
        "WHERE TransactionId>? ORDER BY TransactionId");
    q.bind(1, static_cast<int64_t>(maxT));
    while (q.executeStep())
      g_rows.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getInt64(),
                        q.getColumn(2).getInt64(), q.getColumn(3).getString(),
                        q.getColumn(4).getString()});
  }
  DM().CloseConnection();
  // The CSV holds the same rows as the OFX file, so on the first copy it would meet them already
  // stored. This run only prints its phases; both imports are measured against the rows captured
  // from the OFX run.
  OpenFreshCopy("statement-scratch.tillwick");
  Import(CsvPath(), true);
  DM().CloseConnection();
}

// Copying the book and closing it stay outside the timer. Without a new copy per pass, a later
// pass would find the rows of the earlier one and do different work.
void RunImport(benchmark::State& state, const QString& path) {
  for (auto _ : state) {
    state.PauseTiming();
    OpenFreshCopy("statement-work.tillwick");
    state.ResumeTiming();
    benchmark::DoNotOptimize(Import(path));
    state.PauseTiming();
    DM().CloseConnection();
    state.ResumeTiming();
  }
}
void BM_OfxImport100k(benchmark::State& state) { RunImport(state, OfxPath()); }
void BM_CsvImport100k(benchmark::State& state) { RunImport(state, CsvPath()); }

// The same rows with one prepared insert in a loop, payees already made.
void BM_BareInsertStatementRows(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    OpenFreshCopy("statement-bare.tillwick");
    // The optional lets the statement be prepared while the timer is paused and destroyed before
    // the connection closes, all within one pass.
    std::optional<SQLite::Statement> insert;
    insert.emplace(DM().Db(),
                   "INSERT INTO tbTransactions (CompanyId, TransactionDate, PayeeId, Amount, "
                   "strNote, CategoryId, "
                   "AccountId, LinkedTransactionID, InternalDescription, OtherAccountID, "
                   "CurrencyID, CurrencyRate, "
                   "Status) VALUES (1,?,?,?,?,?,?,0,'',-1,1,1,' ')");
    state.ResumeTiming();
    // One transaction spans all the rows; otherwise SQLite would commit after each insert and the
    // floor would mostly measure commits. The final commit is timed too.
    DM().Exec("BEGIN IMMEDIATE");
    SQLite::Statement& ins = *insert;
    for (const auto& r : g_rows) {
      ins.bind(1, r.date);
      ins.bind(2, static_cast<int64_t>(r.payee));
      ins.bind(3, static_cast<int64_t>(r.amount));
      ins.bind(4, r.note);
      ins.bind(5, static_cast<int64_t>(r.category));
      ins.bind(6, kAccount);
      ins.exec();
      // SQLite refuses new bindings on a statement that has been stepped and not reset.
      ins.reset();
    }
    DM().Exec("COMMIT");
    state.PauseTiming();
    // This is the reset of the optional, which destroys the statement, not the statement's own
    // reset used in the loop.
    insert.reset();
    DM().CloseConnection();
    state.ResumeTiming();
  }
}

// The field is matched at the start of a line, colon included. For "VmHWM:   20480 kB" stol skips
// the blanks, stops at the unit and gives 20480. A file that cannot be opened, or one without the
// field, gives -1.
long StatusKb(const char* field, const std::string& file = "/proc/self/status") {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return -1;
}

// The highest peak of this process's OFX checker programs, watched until
// `done`: their peak is read from their own status while they run, since a
// spawned child's resource usage starts from its parent's.
long CheckerPeakKb(const std::atomic<bool>& done) {
  long peak = 0;
  while (!done) {
    std::error_code ec;
    // Linux lists children under the thread that spawned them, so every thread's list is read.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
      std::ifstream children(task.path() / "children");
      for (std::string pid; children >> pid;) {
        const std::string proc = "/proc/" + pid;
        // Between fork and exec a child still shows the parent's program, so checking the name
        // keeps the parent's memory out of the figure. A process that has already gone yields an
        // empty name and is skipped.
        if (std::filesystem::read_symlink(proc + "/exe", ec).filename() != "tillwick-ofxcheck")
          continue;
        peak = std::max(peak, StatusKb("VmHWM:", proc + "/status"));
      }
    }
    // VmHWM is itself a high-water mark, so a peak between two looks is still seen at the next one
    // while the program runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return peak;
}

int MeasureMemory(const QString& path) {
  TMyDataModule dm;
  OpenFreshCopy("statement-memory.tillwick");
  {
    std::ofstream reset("/proc/self/clear_refs");
    // Writing 5 sets the process's peak back to its present resident size; otherwise the peak
    // could stem from copying and opening the book. The block closes the stream, and so delivers
    // the write, before the starting size is read.
    reset << "5";
  }
  const long before = StatusKb("VmRSS:");
  std::atomic<bool> done{false};
  long checker = 0;
  std::thread watch([&] { checker = CheckerPeakKb(done); });
  // The phases stay off because the parent process parses standard output and expects two numbers
  // at its start.
  Import(path);
  done = true;
  // The watcher writes a plain variable, so it must have ended before that value is read.
  watch.join();
  // The OFX checker program's peak counts whole, beside this process's growth.
  std::printf("%ld %ld\n", (StatusKb("VmHWM:") - before) * 1024L, checker * 1024L);
  DM().CloseConnection();
  return 0;
}

}  // namespace

// Five runs of each, in a random interleaved order, so that a spell of
// other work on the machine slows the floor and the imports alike.
TW_FASTEST_OF(BM_OfxImport100k, 1, 5);
TW_FASTEST_OF(BM_CsvImport100k, 1, 5);
TW_FASTEST_OF(BM_BareInsertStatementRows, 1, 5);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // As the program runs it: the OFX checker program beside it.
  SetOfxHelperProgram(TW_BIN_DIR "/tillwick-ofxcheck");
  // Both private flags are handled before the benchmark library sees the arguments, and both need
  // a file path after them.
  if (argc > 2 && std::string(argv[1]) == "--memory")
    return MeasureMemory(QString::fromLocal8Bit(argv[2]));
  if (argc > 2 && std::string(argv[1]) == "--phases") {
    // Each step's time for one import of the file, on a fresh copy of the book.
    TMyDataModule dm;
    if (QString::fromLocal8Bit(argv[2]).endsWith(QLatin1String(".ofx"))) {
      // libofx's check alone, as its thread runs it during an import.
      QFile f(QString::fromLocal8Bit(argv[2]));
      if (!f.open(QIODevice::ReadOnly)) return 1;
      const QByteArray bytes = f.readAll();
      // The view borrows the bytes, which stay in scope until the check has run.
      TOfxReading reading =
          ReadOfxStructure(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
      if (!reading.check) return 1;
      QElapsedTimer clock;
      clock.start();
      const std::clock_t cpu = std::clock();
      reading.check->Run();
      std::printf("libofx's check alone: %lld ms (CPU %.0f ms)\n", clock.elapsed(),
                  1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC);
    }
    OpenFreshCopy("statement-scratch.tillwick");
    Import(QString::fromLocal8Bit(argv[2]), true);
    DM().CloseConnection();
    QFile::remove(BenchDataPath("statement-scratch.tillwick"));
    return 0;
  }
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);  // a later flag of the caller's wins
  // The count is taken before the closing null pointer is added: two arguments become three, in a
  // vector of four. The vector must outlive the use of argv, which points into it.
  argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  const int prepared = RunOnDataModule(
      true,
      [] {
        EnsureBenchBook(1000000);
        // Existing files are reused, so a change to the generator takes effect only once one of
        // them is deleted.
        if (!QFile::exists(OfxPath()) || !QFile::exists(CsvPath())) GenerateFiles();
        CaptureImportedRows();
        return true;
      },
      [](const TRatioReporter& reporter) {
        reporter.PrintRatio("OFX statement import 100k rows / bare prepared inserts",
                            "BM_OfxImport100k", "BM_BareInsertStatementRows", 2.0);
        reporter.PrintRatio("CSV statement import 100k rows / bare prepared inserts",
                            "BM_CsvImport100k", "BM_BareInsertStatementRows", 2.0);
      });
  if (prepared != 0) return prepared;
  for (const QString& path : {OfxPath(), CsvPath()}) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), path});
    // No time limit: the default of 30 seconds could end the wait before the import is done.
    child.waitForFinished(-1);
    long long peak = 0, checker = 0;
    // A child that failed to start or died before printing leaves nothing to parse, so anything
    // but two numbers counts as failure. With 40 MB of growth and a 20 MB checker, a 10 MB file
    // gives 6.00.
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lld %lld", &peak, &checker) == 2) {
      const double size = static_cast<double>(QFile(path).size());
      std::printf("%-62s %6.2f  (goal <= 10.0)\n",
                  path.endsWith(QLatin1String(".ofx")) ? "OFX import peak memory added / file size"
                                                       : "CSV import peak memory added / file size",
                  static_cast<double>(peak + checker) / size);
      if (checker > 0)
        std::printf("  of which the OFX checker program, whole: %.2f\n",
                    static_cast<double>(checker) / size);
    } else {
      std::printf("memory: the measuring process failed: %s\n",
                  child.readAllStandardError().constData());
    }
  }
  // Only the working copies of the book go; the generated statements and the book itself remain
  // for the next run.
  for (const char* f : {"statement-work.tillwick", "statement-bare.tillwick",
                        "statement-scratch.tillwick", "statement-memory.tillwick"})
    QFile::remove(BenchDataPath(f));
  return 0;
}
