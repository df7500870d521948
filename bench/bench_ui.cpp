// Main-window benchmarks on the generated million-row book, each paired with
// the engine work it stands on, measured in the same run on the same book; the
// ratios are printed at the end. The window runs on the offscreen platform.
//
// - Save: a payment saved through TfrmMain (Save click to the register and the
//   balance label updated), against InsertTransaction in its own store
//   transaction plus LoadAccountMonth.
// The ratios compare the fastest of five repetitions of each side.
// - Month change: a click on ">" (the register loaded), against LoadAccountMonth
//   of the same month after the previous month was read, as the window does.
#include "bench_common.h"
#include "generate_book.h"

#include "engine/ulookups.h"
#include "engine/uregisterquery.h"
#include "engine/utransaction.h"
#include "register/uentrypanel.h"
#include "register/umain.h"
#include "ui/uregistermodel.h"
#include "store/udatamodule.h"
#include "store/usettings.h"
#include "store/ustore.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <algorithm>
#include <map>
#include <memory>

namespace {

const QDate kFirst(2024, 12, 1);
const QDate kLast(2024, 12, 31);
const QDate kSaveDate(2024, 12, 15);

TfrmMain* g_main = nullptr;
std::int32_t g_accountId = -1;
QString g_account;

void ProcessEvents() {
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TTransaction Payment() {
  TTransaction t;
  t.TransactionDate = kSaveDate;
  t.AccountDescription = g_account;
  t.PayeeName = QStringLiteral("Payee 0001");
  t.CategoryDescription = QStringLiteral("Category 001");
  t.Amount = Money::Parse(QStringLiteral("-12.50"));
  return t;
}

// Every saved row is taken out again outside the timing, so each round works
// on the same book and month.
void Forget(std::int32_t id) {
  TTransaction t;
  if (!FetchTransaction(id, t)) return;
  TStoreTransaction tx;
  DeleteTransaction(t);
  tx.Commit();
}

// ------------------------------------------------------------- save

void BM_WindowSave(benchmark::State& state) {
  TfrmMain& w = *g_main;
  w.SetMonth(12, 2024);
  for (auto _ : state) {
    state.PauseTiming();
    w.tbNewClick();
    w.Entry()->TrnDate->setDate(kSaveDate);
    w.Entry()->cmbPayee->setEditText(QStringLiteral("Payee 0001"));
    w.Entry()->cmbCategory->setEditText(QStringLiteral("Category 001"));
    w.Entry()->txtAmt->setText(QStringLiteral("12.50"));
    state.ResumeTiming();
    // What a mouse release on the button does; click() would also repaint
    // the button at once, which a real click leaves to the event loop.
    Q_EMIT w.Entry()->btnSave->clicked();
    state.PauseTiming();
    const std::int32_t id = w.CurrentTransaction();
    if (w.EditMode() != TEditMode::Browse || id <= 0 || w.RegisterModel()->RowOf(id) < 0) {
      state.SkipWithError("the save did not reach the register");
      break;
    }
    Forget(id);
    ProcessEvents();
    state.ResumeTiming();
  }
}

void BM_EngineInsertAndMonthLoad(benchmark::State& state) {
  const TTransaction t = Payment();
  std::int32_t id = 0;
  size_t rows = 0;
  for (auto _ : state) {
    {
      TStoreTransaction tx;
      id = InsertTransaction(t);
      tx.Commit();
    }
    TMonthLoad m = LoadAccountMonth(g_accountId, g_account, kFirst, kLast);
    rows = m.rows.size();
    benchmark::DoNotOptimize(m);
    state.PauseTiming();
    Forget(id);
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
}

// ------------------------------------------------------------- month change

void BM_WindowMonthChange(benchmark::State& state) {
  TfrmMain& w = *g_main;
  for (auto _ : state) {
    state.PauseTiming();
    w.SetMonth(11, 2024);
    ProcessEvents();
    state.ResumeTiming();
    Q_EMIT w.findChild<QPushButton*>(QStringLiteral("btnMoreDate"))
        ->clicked();  // to December (as a mouse release): the register is loaded
    state.PauseTiming();
    if (w.ShownMonth() != 12) {
      state.SkipWithError("the month did not change");
      break;
    }
    ProcessEvents();
    state.ResumeTiming();
  }
  state.counters["rows"] = w.RegisterModel()->TransactionCount();
}

// The same reads in the same order as the window's month change: November
// outside the timing, then December.
void BM_EngineMonthLoad(benchmark::State& state) {
  size_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    benchmark::DoNotOptimize(
        LoadAccountMonth(g_accountId, g_account, kFirst.addMonths(-1), kFirst.addDays(-1)));
    state.ResumeTiming();
    TMonthLoad m = LoadAccountMonth(g_accountId, g_account, kFirst, kLast);
    rows = m.rows.size();
    benchmark::DoNotOptimize(m);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

// A working copy of the million-row book in a private installation whose
// settings.ini names it, so the window's first show opens it as at start-up.
bool PrepareInstallation(QString* work) {
  const QString install = QStringLiteral(TW_BENCH_DATA) + QStringLiteral("/ui-install");
  QDir().mkpath(install);
  *work = QStringLiteral(TW_BENCH_DATA) + QStringLiteral("/ui-work.tillwick");
  QFile::remove(*work);
  if (!QFile::copy(BenchBookPath(1000000), *work)) return false;
  SetInstallationFolder(install);
  QFile::remove(install + QStringLiteral("/settings.ini"));
  WriteIniValue(QStringLiteral("defaults"), QStringLiteral("last_opened_db"), *work, install);
  WriteIniValue(QStringLiteral("defaults"), QStringLiteral("digits"), QStringLiteral("2"), install);
  // No start-up backup of a hundred megabytes; no update check.
  if (!OpenDataFile(*work)) return false;
  WriteSettingText(SettingColumn::AutoBackup, QStringLiteral("N"));
  DM().CloseConnection();
  return true;
}

}  // namespace

#define TW_UI_BENCHMARK(name)         \
  BENCHMARK(name)                     \
      ->Unit(benchmark::kMicrosecond) \
      ->Repetitions(5)                \
      ->ReportAggregatesOnly(true)    \
      ->ComputeStatistics("min", FastestRun)
TW_UI_BENCHMARK(BM_WindowSave);
TW_UI_BENCHMARK(BM_EngineInsertAndMonthLoad);
TW_UI_BENCHMARK(BM_WindowMonthChange);
TW_UI_BENCHMARK(BM_EngineMonthLoad);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  QString work;
  std::unique_ptr<TfrmMain> w;  // ends before the data module
  return RunOnDataModule(
      true,
      [&] {
        EnsureBenchBook(1000000);
        if (!PrepareInstallation(&work)) {
          std::fprintf(stderr, "cannot prepare the working copy of the book\n");
          return false;
        }
        w = std::make_unique<TfrmMain>();
        w->resize(1000, 700);
        w->show();
        QElapsedTimer clock;
        clock.start();
        while (!w->FirstShowDone() && clock.elapsed() < 120000)
          QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!w->FirstShowDone() || w->EndRequested() || w->CurrentDataFile() != work) {
          std::fprintf(stderr, "the main window did not open the book\n");
          w.reset();
          return false;
        }
        g_main = w.get();
        g_account = BookAccountName(1);
        auto* accounts = w->findChild<QComboBox*>(QStringLiteral("cmbAccounts"));
        accounts->setCurrentIndex(accounts->findText(g_account));
        g_accountId = IdByName(QStringLiteral("tbAccount"), QStringLiteral("AccountId"),
                               QStringLiteral("AccountDescription"), g_account);
        return true;
      },
      [&](const TRatioReporter& reporter) {
        reporter.PrintRatio("save, 1M book: window / (insert + month load)", "BM_WindowSave",
                            "BM_EngineInsertAndMonthLoad", 2.0);
        reporter.PrintRatio("month change, 1M book: window / month load", "BM_WindowMonthChange",
                            "BM_EngineMonthLoad", 2.0);
        g_main = nullptr;
        // The working copy goes; the cached book stays for the next run.
        DM().CloseConnection();
        QFile::remove(work);
        w.reset();
      });
}
