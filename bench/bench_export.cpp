// Exporting a register grid of 20,000 rows (about a report-centre year of a
// busy account) to each format, against the floor: reading every cell's
// text from the model once and writing the same bytes with one buffered write.
// The ratios compare the fastest of five repetitions of each side and are
// printed at the end.
#include "bench_common.h"

#include "engine/utransaction.h"
#include "ui/uregistermodel.h"
#include "store/uatomicfile.h"
#include "tools/ugridexport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

constexpr int kRows = 20000;

TRegisterModel* g_model = nullptr;
QString g_folder;
QByteArray g_xlsBytes, g_csvBytes;

// A year of one account: payees and categories from the book's ranges, a note
// on one row in three, one transfer in fifty, statuses mixed.
void FillModel(TRegisterModel& model) {
  std::mt19937 random(20240101);
  std::vector<TTransaction> rows;
  rows.reserve(kRows);
  const QDate first(2024, 1, 1);
  for (int i = 0; i < kRows; ++i) {
    TTransaction t;
    t.TransactionID = 400000 + i;
    t.TransactionDate = first.addDays(i * 366 / kRows);
    t.PayeeName = QStringLiteral("Payee %1").arg(random() % 2000 + 1, 4, 10, QLatin1Char('0'));
    t.CategoryDescription =
        QStringLiteral("Category %1").arg(random() % 200 + 1, 3, 10, QLatin1Char('0'));
    if (i % 3 == 0) t.strNote = QStringLiteral("Weekly shop, paid by card at the market");
    const qint64 cents = static_cast<qint64>(random() % 250000) + 1;
    t.Amount = Money::FromTicks((i % 7 == 0 ? cents : -cents) * 100);
    if (i % 50 == 0) t.InternalDescription = QStringLiteral("Transfer");
    t.Status = i % 4 == 0 ? QStringLiteral("Cleared") : QStringLiteral(" ");
    rows.push_back(std::move(t));
  }
  model.SetRows(std::move(rows));
  model.FillRunningBalances(Money::FromTicks(1000000000));
}

// What any export must do at least: every cell's text from the model once.
qsizetype ReadEveryCell(const QAbstractItemModel& m) {
  qsizetype length = 0;
  for (int c = 0; c < m.columnCount(); ++c) {
    length += m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().size();
    for (int r = 0; r < m.rowCount(); ++r)
      length += m.data(m.index(r, c), Qt::DisplayRole).toString().size();
  }
  return length;
}

void WriteOnce(const QString& path, const QByteArray& bytes) {
  std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
  if (!f) return;
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
  std::fclose(f);
}

void BM_ExportExcel(benchmark::State& state) {
  const QString path = g_folder + QStringLiteral("/grid.xls");
  for (auto _ : state)
    if (WriteGridAsExcel(*g_model, path) != TExportResult::Saved) state.SkipWithError("not saved");
  state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}

void BM_ExportCsv(benchmark::State& state) {
  const QString path = g_folder + QStringLiteral("/grid.csv");
  for (auto _ : state)
    if (!WriteGridAsCsv(*g_model, path)) state.SkipWithError("not saved");
  state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}

void BM_FloorExcel(benchmark::State& state) {
  const QString path = g_folder + QStringLiteral("/floor.xls");
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadEveryCell(*g_model));
    WriteOnce(path, g_xlsBytes);
  }
}

void BM_FloorCsv(benchmark::State& state) {
  const QString path = g_folder + QStringLiteral("/floor.csv");
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadEveryCell(*g_model));
    WriteOnce(path, g_csvBytes);
  }
}

// The two parts of the floor on their own, for the record.
void BM_ReadCells(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadEveryCell(*g_model));
}

void BM_WriteExcelBytes(benchmark::State& state) {
  const QString path = g_folder + QStringLiteral("/bytes.xls");
  for (auto _ : state) WriteOnce(path, g_xlsBytes);
}

// The safe replacement alone (temporary file, flush to disk, rename) with the CSV bytes.
void BM_SaveCsvBytesAtomically(benchmark::State& state) {
  const QString path = g_folder + QStringLiteral("/atomic.csv");
  for (auto _ : state)
    if (!WriteFileAtomically(path, g_csvBytes)) state.SkipWithError("not saved");
}

#define TW_EXPORT_BENCHMARK(name)     \
  BENCHMARK(name)                     \
      ->Unit(benchmark::kMillisecond) \
      ->Repetitions(5)                \
      ->ReportAggregatesOnly(true)    \
      ->ComputeStatistics("min", FastestRun)
TW_EXPORT_BENCHMARK(BM_ExportExcel);
TW_EXPORT_BENCHMARK(BM_FloorExcel);
TW_EXPORT_BENCHMARK(BM_ExportCsv);
TW_EXPORT_BENCHMARK(BM_FloorCsv);
TW_EXPORT_BENCHMARK(BM_ReadCells);
TW_EXPORT_BENCHMARK(BM_WriteExcelBytes);
TW_EXPORT_BENCHMARK(BM_SaveCsvBytesAtomically);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Beside the build, on the same disk as a user's documents.
  QDir().mkpath(QStringLiteral(TW_BENCH_DATA));
  QTemporaryDir folder(QStringLiteral(TW_BENCH_DATA "/export-XXXXXX"));
  if (!folder.isValid()) {
    std::fprintf(stderr, "no folder for the files\n");
    return 1;
  }
  g_folder = folder.path();
  TRegisterModel model;
  FillModel(model);
  g_model = &model;
  // The floor writes exactly the bytes the export writes.
  if (WriteGridAsExcel(model, g_folder + "/ref.xls") != TExportResult::Saved ||
      !WriteGridAsCsv(model, g_folder + "/ref.csv")) {
    std::fprintf(stderr, "the reference export failed\n");
    return 1;
  }
  QFile xls(g_folder + "/ref.xls"), csv(g_folder + "/ref.csv");
  xls.open(QIODevice::ReadOnly);
  csv.open(QIODevice::ReadOnly);
  g_xlsBytes = xls.readAll();
  g_csvBytes = csv.readAll();

  TRatioReporter reporter(true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios\n");
  reporter.PrintRatio("20,000-row grid to a spreadsheet file / floor", "BM_ExportExcel",
                      "BM_FloorExcel", 2.0);
  reporter.PrintRatio("20,000-row grid to a CSV file / floor", "BM_ExportCsv", "BM_FloorCsv", 2.0);
  g_model = nullptr;
  return 0;
}
