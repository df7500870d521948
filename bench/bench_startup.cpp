// Start-up to the register on a large book: the main window is made, the
// last data file reopened and its default account's last full month loaded
// (the books end in December 2024), on the
// 1M book and on the 10k book of equal month density, in one run. The
// start-up backup and the update check that follow the register are not part
// of this path.
#include "generate_book.h"

#include "register/umain.h"
#include "register/uregistermodel.h"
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

QString BookPath(long long rows) {
  return QStringLiteral(TW_BENCH_DATA) + QStringLiteral("/book-s%1g2-%2.tillwick").arg(kSchemaVersion).arg(rows);
}

void BM_StartToRegister(benchmark::State& state) {
  const QString book = BookPath(state.range(0));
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

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_StartToRegister)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double big = reporter.ns["BM_StartToRegister/1000000"], small = reporter.ns["BM_StartToRegister/10000"];
  if (big > 0 && small > 0)
    std::printf("\nRatios\n%-62s %6.2f  (goal <= 1.5)\n", "start to register: 1M book / 10k book", big / small);
  return 0;
}
