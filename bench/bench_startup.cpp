// Start-up to the register on a large book: the main window is made, the
// last data file reopened and its default account's last full month loaded
// (the books end in December 2024), on the
// 1M book and on the 10k book of equal month density, in one run. The
// start-up backup and the update check that follow the register are not part
// of this path. The open now runs PRAGMA quick_check; it is measured alone
// too, with the integrity_check of every backup.
#include "bench_common.h"
#include "generate_book.h"

#include "register/umain.h"
#include "ui/uregistermodel.h"
#include "store/udatamodule.h"
#include "store/usettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

void BM_StartToRegister(benchmark::State& state) {
  const QString book = BenchBookPath(state.range(0));
  if (!QFile::exists(book)) {
    state.SkipWithError("run tillwick_bench first: it generates the books");
    return;
  }
  QTemporaryDir install;
  SetInstallationFolder(install.path());
  WriteIniValue("defaults", "last_opened_db", book, install.path());
  int rows = 0;
  for (auto _ : state) {
    TMyDataModule dm;
    TfrmMain main;
    if (!main.OpenLastDataFile()) state.SkipWithError("open failed");
    // The books end in December 2024: show that full month, not today's.
    main.SetMonth(12, 2024);
    rows = main.RegisterModel() ? main.RegisterModel()->rowCount() : 0;
    state.PauseTiming();
    dm.CloseConnection();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
}

// The checks a start and a backup now run, alone on the same books: PRAGMA
// quick_check (every open) and integrity_check (every backup, Validate).
void BM_BookCheck(benchmark::State& state, bool full) {
  const QString book = BenchBookPath(state.range(0));
  if (!QFile::exists(book)) {
    state.SkipWithError("run tillwick_bench first: it generates the books");
    return;
  }
  for (auto _ : state) {
    auto db = OpenRawDatabase(book, false);
    if (CheckIntegrity(*db, full) != QLatin1String("ok")) state.SkipWithError("damaged book");
  }
}
void BM_QuickCheck(benchmark::State& state) { BM_BookCheck(state, false); }
void BM_IntegrityCheck(benchmark::State& state) { BM_BookCheck(state, true); }

}  // namespace

BENCHMARK(BM_StartToRegister)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickCheck)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntegrityCheck)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios\n");
  reporter.PrintRatio("start to register: 1M book / 10k book", "BM_StartToRegister/1000000",
                      "BM_StartToRegister/10000", 1.5);
  // The open's quick_check is part of the start measured above.
  reporter.PrintRatio("quick_check / start to register, 1M book", "BM_QuickCheck/1000000",
                      "BM_StartToRegister/1000000", 0.9);
  reporter.PrintRatio("integrity_check / quick_check, 1M book", "BM_IntegrityCheck/1000000",
                      "BM_QuickCheck/1000000", 3.0);
  return 0;
}
